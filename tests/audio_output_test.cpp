// The sound device's life, on a fake audio system and a virtual clock: held
// until the first frame, closed after 5 s of silence, reopened by the next
// clip, following devices and a sound server that go and come, silent and
// patient when nothing opens; and what the device's thread plays: the clip
// last started, from its start, at its own rate.

#include "platform/audio_output.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <span>
#include <string>
#include <vector>

#include "media/resources.h"
#include "platform/sdl_audio.h"
#include "platform/wave.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The machine's audio as the test plays it: opening can be made to fail,
// the sound setup changed, and the device's thread run one buffer at a time.
class FakeAudio : public ui::AudioSystem {
 public:
  bool Open(ui::AudioFeed& feed, ui::AudioFormat& format) override {
    if (gate.valid()) gate.wait();
    log.push_back(willOpen ? "open" : "open failed");
    if (!willOpen) return false;
    feed_ = &feed;
    format = kFormat;
    return true;
  }
  void Close() override {
    feed_ = nullptr;
    log.push_back("close");
  }
  int OutputCount() override { return outputs; }
  std::string Setup() override { return setup; }
  std::int64_t NowUs() override { return nowUs; }

  bool Playing() const { return feed_ != nullptr; }
  // What the device plays next: `bytes` pulled on its thread.
  Bytes Pull(std::size_t bytes) {
    Bytes out(bytes, 0xAA);
    if (feed_) feed_->Fill(out.data(), static_cast<int>(out.size()));
    return out;
  }
  static constexpr ui::AudioFormat kFormat{44100, AUDIO_S16LSB, 2};
  bool willOpen = true;
  std::shared_future<void> gate;  // when set, opening waits until it is ready
  std::int64_t nowUs = 0;
  std::string setup = "card 1";
  int outputs = 1;
  std::vector<std::string> log;

 private:
  ui::AudioFeed* feed_ = nullptr;
};

std::span<const std::uint8_t> Clip(int id) { return media::FindResource(id, "ATM_SOUND"); }

Bytes Decoded(int id) {
  Bytes out;
  EXPECT_TRUE(ui::DecodeWave(Clip(id), FakeAudio::kFormat, out));
  return out;
}

// The first `bytes` of the decoded clip.
Bytes Start(int id, std::size_t bytes) {
  Bytes b = Decoded(id);
  b.resize(std::min(bytes, b.size()));
  return b;
}

bool Silent(const Bytes& b) {
  return std::all_of(b.begin(), b.end(), [](std::uint8_t v) { return v == 0; });
}

using Log = std::vector<std::string>;

// Runs the device's thread until the clip has ended: it played clip `id`
// from its start, whole, then silence.
::testing::AssertionResult PlaysWhole(ui::AudioOutput& output, FakeAudio& audio, int id) {
  constexpr std::size_t kBuffer = 512 * 4;
  Bytes played;
  for (int i = 0; i < 2000 && output.Playing(); ++i) {
    const Bytes b = audio.Pull(kBuffer);
    played.insert(played.end(), b.begin(), b.end());
  }
  const Bytes whole = Decoded(id);
  if (played.size() < whole.size() || played.size() >= whole.size() + kBuffer) {
    return ::testing::AssertionFailure() << "clip " << id << ": " << played.size() << " bytes played of "
                                         << whole.size();
  }
  if (!std::equal(whole.begin(), whole.end(), played.begin())) {
    return ::testing::AssertionFailure() << "clip " << id << " played other samples";
  }
  if (!Silent(Bytes(played.begin() + static_cast<std::ptrdiff_t>(whole.size()), played.end()))) {
    return ::testing::AssertionFailure() << "clip " << id << " is not followed by silence";
  }
  return ::testing::AssertionSuccess();
}

class AudioOutputTest : public ::testing::Test {
 protected:
  AudioOutputTest() { output.FirstFrameShown(0); }
  ::testing::AssertionResult PlaysWhole(int id) { return ::PlaysWhole(output, audio, id); }
  FakeAudio audio;
  ui::AudioOutput output{audio, ui::AudioOutput::Opening::InPlace};
};

// --- the device's life ---------------------------------------------------------

TEST(AudioOutputStartUp, AClipBeforeTheFirstFrameIsHeldAndPlaysOnceTheFrameIsUp) {
  FakeAudio audio;
  ui::AudioOutput output(audio, ui::AudioOutput::Opening::InPlace);
  output.Play(Clip(61), 0);
  output.Play(Clip(73), 10);  // the last one asked for is the one that plays
  EXPECT_EQ(audio.log, Log{}) << "nothing may hold back the first frame";
  output.FirstFrameShown(40);
  EXPECT_EQ(audio.log, Log{"open"});
  EXPECT_EQ(audio.Pull(4096), Start(73, 4096));
}

// In the game the device is opened on a thread of its own: starting a clip
// never waits for the sound system. The clip that asked for the device, or
// the last one asked for while it opened, starts once it is open; a failed
// open is not tried again until the sound setup changes.
TEST(AudioOutputInBackground, StartingAClipNeverWaitsForTheDeviceToOpen) {
  FakeAudio audio;
  std::promise<void> letOpen;
  audio.gate = letOpen.get_future().share();
  ui::AudioOutput output(audio);
  output.FirstFrameShown(0);
  output.Play(Clip(61), 0);  // returns although the device cannot open yet
  output.Play(Clip(64), 10);
  EXPECT_EQ(output.Tick(20), 5010) << "asked again later, not polled";
  letOpen.set_value();
  EXPECT_TRUE(output.IsOpen());
  EXPECT_EQ(audio.log, Log{"open"});
  EXPECT_TRUE(PlaysWhole(output, audio, 64));

  output.Close();
  audio.willOpen = false;
  output.Play(Clip(61), 100);
  EXPECT_FALSE(output.IsOpen());
  output.Play(Clip(61), 200);
  EXPECT_FALSE(output.IsOpen());
  EXPECT_EQ(audio.log, (Log{"open", "close", "open failed"})) << "tried once for the same setup";
}

TEST_F(AudioOutputTest, ASilentDeviceClosesAfterFiveSecondsAndTheNextClipOpensItAgain) {
  output.Play(Clip(64), 1000);  // 74 ms
  EXPECT_TRUE(PlaysWhole(64));
  const std::int64_t end = 1000 + 74;
  EXPECT_EQ(output.Tick(end + 4990), end + 5000) << "the loop is asked to wake when the device is let go";
  EXPECT_TRUE(output.IsOpen());
  EXPECT_EQ(output.Tick(end + 5000), -1);
  EXPECT_FALSE(output.IsOpen());
  EXPECT_EQ(audio.log, (Log{"open", "close"}));

  output.Play(Clip(61), 20000);
  EXPECT_EQ(audio.log, (Log{"open", "close", "open"}));
  EXPECT_TRUE(PlaysWhole(61));
}

TEST_F(AudioOutputTest, EachClipKeepsTheDeviceOpenUntilFiveSecondsAfterItsEnd) {
  output.Play(Clip(74), 0);                   // 7.789 s
  EXPECT_EQ(output.Tick(7000), 7788 + 5000);  // 7.78875 s
  output.Play(Clip(64), 9000);
  EXPECT_EQ(output.Tick(12800), 9074 + 5000);
  // A device that has fallen behind is not closed under its clip.
  output.Play(Clip(61), 20000);
  EXPECT_EQ(output.Tick(20333 + 5000), 20333 + 10000);
  EXPECT_TRUE(output.IsOpen());
  EXPECT_TRUE(PlaysWhole(61));
  EXPECT_EQ(output.Tick(20333 + 10000), -1);
}

struct DeviceChange {
  const char* what;
  void (*change)(ui::AudioOutput&, FakeAudio&);
  bool closes;  // at once
  Log log;      // after the change and one clip
};

void PrintTo(const DeviceChange& c, std::ostream* os) { *os << c.what; }

class AudioOutputDevices : public AudioOutputTest, public ::testing::WithParamInterface<DeviceChange> {};

TEST_P(AudioOutputDevices, TheNextClipPlaysOnTheDefaultDevice) {
  const DeviceChange& c = GetParam();
  audio.outputs = 2;
  output.Play(Clip(61), 0);
  c.change(output, audio);
  EXPECT_EQ(output.IsOpen(), !c.closes);
  output.Play(Clip(64), 100);
  EXPECT_EQ(audio.log, c.log);
  EXPECT_TRUE(PlaysWhole(64)) << "the next clip is heard";
}

INSTANTIATE_TEST_SUITE_P(
    , AudioOutputDevices,
    ::testing::Values(
        DeviceChange{"OursRemoved",
                     [](ui::AudioOutput& o, FakeAudio&) { o.OutputRemoved(true); },
                     true,
                     {"open", "close", "open"}},
        DeviceChange{"AnotherRemoved", [](ui::AudioOutput& o, FakeAudio&) { o.OutputRemoved(false); }, false, {"open"}},
        DeviceChange{
            "OneListedFromTheStart", [](ui::AudioOutput& o, FakeAudio&) { o.OutputAdded(1); }, false, {"open"}},
        DeviceChange{
            "ANewOneAdded", [](ui::AudioOutput& o, FakeAudio&) { o.OutputAdded(2); }, true, {"open", "close", "open"}}),
    [](const ::testing::TestParamInfo<DeviceChange>& info) { return std::string(info.param.what); });

TEST_F(AudioOutputTest, WhenNothingOpensTheGameIsSilentAndTriesAgainOnlyAfterAChange) {
  audio.willOpen = false;
  for (int i = 0; i < 5; ++i) output.Play(Clip(64), 100 * i);
  EXPECT_EQ(audio.log, Log{"open failed"}) << "each clip would otherwise pay for a failed open";
  EXPECT_EQ(output.Tick(1000), -1);

  audio.setup = "card 1, server";  // a sound server came
  output.Play(Clip(64), 1000);
  output.Play(Clip(64), 1100);
  EXPECT_EQ(audio.log, (Log{"open failed", "open failed"}));

  output.OutputAdded(0);  // so did a device
  audio.willOpen = true;
  output.Play(Clip(61), 1200);
  EXPECT_EQ(audio.log, (Log{"open failed", "open failed", "open"}));
  EXPECT_TRUE(PlaysWhole(61));
}

// The sound server killed and started again while the game runs: SDL
// reports our device gone; a clip while there is no server fails to open
// one, and the server's return (its socket made anew) is a change that
// makes the next clip try again.
TEST_F(AudioOutputTest, ASoundServerThatGoesAndComesBackIsHeardAgain) {
  output.Play(Clip(61), 0);
  output.OutputRemoved(true);  // the server is gone
  audio.willOpen = false;
  audio.setup = "socket gone";
  output.Play(Clip(64), 500);
  output.Play(Clip(64), 600);
  EXPECT_FALSE(output.IsOpen());
  audio.willOpen = true;
  audio.setup = "socket made anew";  // the server is back
  output.Play(Clip(75), 700);
  EXPECT_EQ(audio.log, (Log{"open", "close", "open failed", "open"}));
  EXPECT_TRUE(PlaysWhole(75));
}

// A sound server killed outright leaves its socket behind; started again, it
// makes a new one at the same path. Only that tells the game to try again.
TEST(SdlAudioSetup, ASocketMadeAnewAtTheSamePathIsAChange) {
  const std::string socket = ::testing::TempDir() + "tictactoe-setup-native";
  const char* before = std::getenv("PULSE_SERVER");
  const std::string saved = before ? before : "";
  setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
  ui::SdlAudio audio;
  std::filesystem::remove(socket);
  const std::string none = audio.Setup();
  std::ofstream(socket).put('x');
  const std::string first = audio.Setup();
  EXPECT_EQ(audio.Setup(), first) << "nothing changed";
  std::filesystem::path moved = socket + ".old";
  std::filesystem::rename(socket, moved);  // keeps the old one's inode taken
  std::ofstream(socket).put('x');
  const std::string second = audio.Setup();
  EXPECT_NE(none, first);
  EXPECT_NE(first, second) << "a socket made anew looks like the old one";
  std::filesystem::remove(socket);
  std::filesystem::remove(moved);
  if (before) {
    setenv("PULSE_SERVER", saved.c_str(), 1);
  } else {
    unsetenv("PULSE_SERVER");
  }
}

// --- what the device plays -------------------------------------------------------

TEST_F(AudioOutputTest, ANewClipCutsTheOneThatPlaysAndTheSameClipStartsOver) {
  output.Play(Clip(74), 0);
  audio.Pull(44100);
  output.Play(Clip(70), 250);  // F8: the tune is cut by the ABOUT sound
  EXPECT_EQ(audio.Pull(8192), Start(70, 8192));
  output.Play(Clip(70), 300);
  EXPECT_TRUE(PlaysWhole(70)) << "from its start, to its end";

  output.Play(Clip(61), 3000);
  const std::uint8_t garbage[] = {'R', 'I', 'F', 'F', 1, 2, 3};
  output.Play(garbage, 3100);
  EXPECT_TRUE(Silent(audio.Pull(4096))) << "a clip that cannot play still cuts the last one";
}

// The device asks for a buffer of 512 frames every 11.6 ms; a clip started
// between two requests begins as far into the next buffer as it came after
// the first, so its sound follows the call by one buffer wherever the call
// fell (a computer's reply is heard 500 ms after the cross it answers).
TEST_F(AudioOutputTest, AClipStartsAsFarIntoItsBufferAsItCameAfterTheDevicesLastRequest) {
  constexpr std::size_t kBuffer = 512 * 4;
  output.Play(Clip(64), 0);
  EXPECT_EQ(audio.Pull(kBuffer), Start(64, kBuffer)) << "the first buffer of a newly opened device starts at once";
  for (const std::int64_t afterUs : {0, 2500, 7000, 11000}) {
    audio.nowUs += 11610;
    audio.Pull(kBuffer);
    const std::int64_t requested = audio.nowUs;
    audio.nowUs = requested + afterUs;
    output.Play(Clip(64), audio.nowUs / 1000);
    audio.nowUs = requested + 11610;
    const Bytes buffer = audio.Pull(kBuffer);
    const std::size_t silent = static_cast<std::size_t>(afterUs * 44100 / 1000000) * 4;
    EXPECT_TRUE(Silent(Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(silent)))) << afterUs;
    EXPECT_EQ(Bytes(buffer.begin() + static_cast<std::ptrdiff_t>(silent), buffer.end()), Start(64, kBuffer - silent))
        << "a clip asked for " << afterUs << " us after the request";
  }
}

// Clip 72 is stereo at 22050 Hz, 74 mono at 8000 Hz, the rest mono at
// 11025 Hz: each lasts as long on the device as in the sound table.
TEST_F(AudioOutputTest, EveryClipPlaysWholeAtItsOwnRate) {
  const struct {
    int id;
    double seconds;
  } clips[] = {{61, 0.333}, {64, 0.074}, {67, 0.662}, {70, 2.033}, {72, 0.180},
               {73, 2.995}, {74, 7.789}, {75, 0.516}, {76, 0.750}};
  for (const auto& c : clips) {
    output.Play(Clip(c.id), 0);
    EXPECT_NEAR(static_cast<double>(Decoded(c.id).size()) / 4 / 44100, c.seconds, 0.001) << c.id;
    EXPECT_TRUE(PlaysWhole(c.id));
  }
}

}  // namespace
