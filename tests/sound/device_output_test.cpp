// The sound device's life, on a fake audio system and a virtual clock: held
// until the first frame, closed after 5 s of silence, reopened by the next
// clip, following devices and a sound server that go and come, silent and
// patient when nothing opens; what the device's thread plays: the clip
// last started, from its start, at its own rate, the one it cut fading out;
// the choice between a sound server and the device; and the sound thread,
// which the game's thread never waits for.

#include "platform/audio/device_output.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "media/resources.h"
#include "platform/audio/output_chooser.h"
#include "platform/audio/pulse_player.h"
#include "platform/audio/sdl_audio.h"
#include "platform/audio/sound_thread.h"
#include "platform/audio/wave.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The machine's audio as the test plays it: opening can be made to fail,
// the sound setup changed, and the device's thread run one buffer at a time.
class FakeAudio : public ui::AudioSystem {
 public:
  ~FakeAudio() override {
    if (gone) gone->set_value();
  }
  bool Open(ui::AudioFeed& feed, ui::AudioFormat& format) override {
    if (entered) std::exchange(entered, nullptr)->set_value();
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
  std::shared_future<void> gate;          // when set, opening waits until it is ready
  std::promise<void>* entered = nullptr;  // told when an open begins
  std::promise<void>* gone = nullptr;     // told when the fake goes
  std::atomic<std::int64_t> nowUs = 0;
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
::testing::AssertionResult PlaysWhole(ui::DeviceOutput& output, FakeAudio& audio, int id) {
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

class DeviceOutputTest : public ::testing::Test {
 protected:
  ::testing::AssertionResult PlaysWhole(int id) { return ::PlaysWhole(output, audio, id); }
  FakeAudio audio;
  ui::DeviceOutput output{audio};
};

// --- the device's life ---------------------------------------------------------

TEST_F(DeviceOutputTest, ASilentDeviceClosesAfterFiveSecondsAndTheNextClipOpensItAgain) {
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

TEST_F(DeviceOutputTest, EachClipKeepsTheDeviceOpenUntilFiveSecondsAfterItsEnd) {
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
  void (*change)(ui::DeviceOutput&, FakeAudio&);
  bool closes;  // at once
  Log log;      // after the change and one clip
};

void PrintTo(const DeviceChange& c, std::ostream* os) { *os << c.what; }

class DeviceOutputDevices : public DeviceOutputTest, public ::testing::WithParamInterface<DeviceChange> {};

TEST_P(DeviceOutputDevices, TheNextClipPlaysOnTheDefaultDevice) {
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
    , DeviceOutputDevices,
    ::testing::Values(
        DeviceChange{"OursRemoved",
                     [](ui::DeviceOutput& o, FakeAudio&) { o.OutputRemoved(true); },
                     true,
                     {"open", "close", "open"}},
        DeviceChange{
            "AnotherRemoved", [](ui::DeviceOutput& o, FakeAudio&) { o.OutputRemoved(false); }, false, {"open"}},
        DeviceChange{
            "OneListedFromTheStart", [](ui::DeviceOutput& o, FakeAudio&) { o.OutputAdded(1); }, false, {"open"}},
        DeviceChange{"ANewOneAdded",
                     [](ui::DeviceOutput& o, FakeAudio&) { o.OutputAdded(2); },
                     true,
                     {"open", "close", "open"}}),
    [](const ::testing::TestParamInfo<DeviceChange>& info) { return std::string(info.param.what); });

TEST_F(DeviceOutputTest, WhenNothingOpensTheGameIsSilentAndTriesAgainOnlyAfterAChange) {
  ui::OutputChooser sound{{&output}, audio};
  sound.FirstFrameShown(0);
  audio.willOpen = false;
  for (int i = 0; i < 5; ++i) sound.Play(Clip(64), 100 * i);
  EXPECT_EQ(audio.log, Log{"open failed"}) << "each clip would otherwise pay for a failed open";
  EXPECT_EQ(sound.Tick(1000), -1);

  audio.setup = "card 1, server";  // a sound server came
  sound.Play(Clip(64), 1000);
  sound.Play(Clip(64), 1100);
  EXPECT_EQ(audio.log, (Log{"open failed", "open failed"}));

  if (output.OutputAdded(0)) sound.DevicesChanged();  // so did a device
  audio.willOpen = true;
  sound.Play(Clip(61), 1200);
  EXPECT_EQ(audio.log, (Log{"open failed", "open failed", "open"}));
  EXPECT_TRUE(PlaysWhole(61));
}

// The sound server killed and started again while the game runs: SDL
// reports our device gone; a clip while there is no server fails to open
// one, and the server's return (its socket made anew) is a change that
// makes the next clip try again.
TEST_F(DeviceOutputTest, ASoundServerThatGoesAndComesBackIsHeardAgain) {
  ui::OutputChooser sound{{&output}, audio};
  sound.FirstFrameShown(0);
  sound.Play(Clip(61), 0);
  output.OutputRemoved(true);  // the server is gone
  sound.DevicesChanged();
  audio.willOpen = false;
  audio.setup = "socket gone";
  sound.Play(Clip(64), 500);
  sound.Play(Clip(64), 600);
  EXPECT_FALSE(output.IsOpen());
  audio.willOpen = true;
  audio.setup = "socket made anew";  // the server is back
  sound.Play(Clip(75), 700);
  EXPECT_EQ(audio.log, (Log{"open", "close", "open failed", "open"}));
  EXPECT_TRUE(PlaysWhole(75));
}

// A sound server killed outright leaves its socket behind; started again, it
// makes a new one at the same path. A socket closed to the game (its mode,
// another user's) may be opened to it later. Only that tells the game to try
// again.
TEST(SdlAudioSetup, ASocketMadeAnewOrOpenedToTheGameIsAChange) {
  const std::string socket = ::testing::TempDir() + "tictactoe-setup-native";
  const char* before = std::getenv("PULSE_SERVER");
  const std::string saved = before ? before : "";
  setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
  ui::SdlAudio audio;
  std::filesystem::remove(socket);
  const std::string none = audio.Setup();
  std::ofstream(socket).put('x');
  ASSERT_EQ(chmod(socket.c_str(), 0), 0);
  const std::string closed = audio.Setup();
  EXPECT_EQ(audio.Setup(), closed) << "nothing changed";
  ASSERT_EQ(chmod(socket.c_str(), 0666), 0);
  const std::string opened = audio.Setup();
  std::filesystem::path moved = socket + ".old";
  std::filesystem::rename(socket, moved);  // keeps the old one's inode taken
  std::ofstream(socket).put('x');
  ASSERT_EQ(chmod(socket.c_str(), 0666), 0);
  const std::string anew = audio.Setup();
  EXPECT_NE(none, closed);
  EXPECT_NE(closed, opened) << "a socket opened to the game looks as it was when closed";
  EXPECT_NE(opened, anew) << "a socket made anew looks like the old one";
  std::filesystem::remove(socket);
  std::filesystem::remove(moved);
  if (before) {
    setenv("PULSE_SERVER", saved.c_str(), 1);
  } else {
    unsetenv("PULSE_SERVER");
  }
}

// --- what the device plays -------------------------------------------------------

// The bytes from `from` on.
Bytes After(const Bytes& b, std::size_t from) { return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.end()); }

constexpr std::size_t kFadeBytes = 44100 * ui::kFadeMs / 1000 * 4;

TEST_F(DeviceOutputTest, ANewClipCutsTheOneThatPlaysAndTheSameClipStartsOver) {
  output.Play(Clip(74), 0);
  audio.Pull(44100);
  output.Play(Clip(70), 250);  // F8: the tune is cut by the ABOUT sound
  EXPECT_EQ(After(audio.Pull(8192), kFadeBytes), After(Start(70, 8192), kFadeBytes))
      << "the tune is gone once it has faded out";
  output.Play(Clip(70), 300);
  audio.Pull(kFadeBytes);
  output.Play(Clip(70), 310);
  output.Play(Clip(70), 320);  // asked for twice before the device's next request: the first never started
  EXPECT_TRUE(PlaysWhole(70)) << "from its start, to its end, with nothing under it";

  output.Play(Clip(61), 3000);
  const std::uint8_t garbage[] = {'R', 'I', 'F', 'F', 1, 2, 3};
  output.Play(garbage, 3100);
  EXPECT_TRUE(Silent(After(audio.Pull(4096), kFadeBytes))) << "a clip that cannot play still cuts the last one";
}

// A cut is not a click: the cut clip goes on from where it was, exactly, and
// fades to nothing over 5 ms while the next one starts at once, unchanged
// beneath it. A clip that had ended leaves nothing to fade.
TEST_F(DeviceOutputTest, AClipCutByTheNextFadesOutOverAFewMillisecondsUnderItsStart) {
  const Bytes tone = Decoded(61);  // steady, constant loudness
  const auto sample = [](const Bytes& b, std::size_t frame) {
    return static_cast<std::int16_t>(b[frame * 4] | b[frame * 4 + 1] << 8);
  };
  constexpr std::size_t kBuffer = 512 * 4;
  output.Play(Clip(61), 0);
  for (int i = 0; i < 4; ++i) audio.Pull(kBuffer);
  const std::uint8_t garbage[] = {'R', 'I', 'F', 'F'};  // the next clip is silence
  output.Play(garbage, 100);
  const Bytes cut = audio.Pull(kBuffer);
  const std::size_t fade = kFadeBytes / 4, at = 4 * 512;
  std::int16_t loudest = 0;
  for (std::size_t f = 0; f < fade; ++f) {
    const int expected = sample(tone, at + f) * static_cast<int>(fade - f) / static_cast<int>(fade);
    ASSERT_EQ(sample(cut, f), expected) << "frame " << f << " of the fade";
    loudest = std::max<std::int16_t>(loudest, static_cast<std::int16_t>(std::abs(sample(tone, at + f))));
  }
  EXPECT_GT(loudest, 8000) << "the tone was cut while loud";
  EXPECT_TRUE(Silent(After(cut, kFadeBytes))) << "faded out after 5 ms";

  output.Play(Clip(61), 200);
  audio.Pull(kBuffer);
  output.Play(Clip(64), 300);
  const Bytes both = audio.Pull(kBuffer);
  const Bytes click = Start(64, kBuffer);
  EXPECT_NE(Bytes(both.begin(), both.begin() + kFadeBytes), Bytes(click.begin(), click.begin() + kFadeBytes))
      << "the cut tone sounds under the click's start";
  EXPECT_EQ(After(both, kFadeBytes), After(click, kFadeBytes)) << "the click from its start, not held back";

  while (output.Playing()) audio.Pull(kBuffer);
  output.Play(Clip(75), 1000);
  EXPECT_EQ(audio.Pull(kBuffer), Start(75, kBuffer)) << "after a clip that had ended, nothing under the next";
}

// The device asks for a buffer of 512 frames every 11.6 ms; a clip started
// between two requests begins as far into the next buffer as it came after
// the first, so its sound follows the call by one buffer wherever the call
// fell (a computer's reply is heard 500 ms after the cross it answers).
TEST_F(DeviceOutputTest, AClipStartsAsFarIntoItsBufferAsItCameAfterTheDevicesLastRequest) {
  constexpr std::size_t kBuffer = 512 * 4;
  output.Play(Clip(64), 0);
  EXPECT_EQ(audio.Pull(kBuffer), Start(64, kBuffer)) << "the first buffer of a newly opened device starts at once";
  for (const std::int64_t afterUs : {0, 2500, 7000, 11000}) {
    while (output.Playing()) {  // the last click has ended: nothing fades under the next
      audio.nowUs += 11610;
      audio.Pull(kBuffer);
    }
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
TEST_F(DeviceOutputTest, EveryClipPlaysWholeAtItsOwnRate) {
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

// --- the mixer, as a server's player uses it -----------------------------------------

// PulseAudio's player renders each clip whole from where the server is in
// the clip it plays (Seek): the cut clip fades out from exactly there under
// the new one's start; a stream at rest (Stop) leaves nothing to fade.
TEST(MixerTest, AClipRenderedWholeFadesTheCutOneFromWhereTheServerIs) {
  constexpr int kFade = 48000 * ui::kFadeMs / 1000;
  ui::Mixer mixer(48000, 1);
  ui::Mixer::Samples tone(4800), click(600, 1000);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::int16_t>(i * 37 % 16000) - 8000;
  const ui::Mixer::Samples toneCopy = tone, clickCopy = click;
  std::vector<std::int16_t> out(4800);
  mixer.Start(tone);
  mixer.Render(out.data(), 4800);
  mixer.Seek(1000);  // the server has played 1000 frames of the tone
  mixer.Start(click);
  std::vector<std::int16_t> written(600);
  mixer.Render(written.data(), 600);
  for (int f = 0; f < kFade; ++f) {
    ASSERT_EQ(written[f], clickCopy[f] + toneCopy[1000 + f] * (kFade - f) / kFade) << "frame " << f;
  }
  EXPECT_EQ(std::vector<std::int16_t>(written.begin() + kFade, written.end()),
            std::vector<std::int16_t>(clickCopy.begin() + kFade, clickCopy.end()))
      << "the click alone after the fade";

  ui::Mixer::Samples again = clickCopy;
  mixer.Stop();
  EXPECT_FALSE(mixer.Playing()) << "a stopped mixer plays nothing";
  mixer.Start(again);
  mixer.Render(written.data(), 600);
  EXPECT_EQ(written, clickCopy) << "nothing under a clip after a stop";
  EXPECT_FALSE(mixer.Playing());
}

// --- a sound server, or else the device -------------------------------------------

// A sound server's client as the test plays it: it answers, refuses or
// stays silent when asked, and can go away.
class FakeServer : public ui::Output {
 public:
  void Play(std::span<const std::uint8_t> wave, std::int64_t) override {
    if (reach == Reach::Off || reach == Reach::Failed) {
      reach = Reach::Connecting;
      log.push_back("connect");
    }
    clips.emplace_back(wave.begin(), wave.end());
  }
  std::int64_t Tick(std::int64_t) override { return -1; }
  void Close() override {
    if (reach != Reach::Off) log.push_back("close");
    reach = Reach::Off;
  }
  bool MayBeThere() override { return socket; }
  Reach State() override { return reach; }

  Reach reach = Reach::Off;
  bool socket = true;
  std::vector<Bytes> clips;
  Log log;
};

class OutputChooserTest : public ::testing::Test {
 protected:
  OutputChooserTest() { sound.FirstFrameShown(0); }
  Bytes Wave(int id) {
    const auto c = Clip(id);
    return Bytes(c.begin(), c.end());
  }
  FakeAudio audio;
  FakeServer server;
  ui::DeviceOutput device{audio};
  ui::OutputChooser sound{{&server, &device}, audio};
};

using Reach = ui::Output::Reach;

TEST_F(OutputChooserTest, AServerThatAnswersPlaysEveryClipAndTheDeviceIsNeverOpened) {
  sound.Play(Clip(73), 100);
  EXPECT_EQ(sound.Tick(101), 101 + ui::OutputChooser::kLookInMs) << "the loop looks in while the server is reached";
  sound.Play(Clip(64), 103);
  server.reach = Reach::Ready;
  EXPECT_EQ(sound.Tick(104), -1) << "and stops looking once it answered";
  EXPECT_EQ(sound.Current(), &server);
  sound.Play(Clip(61), 200);
  EXPECT_EQ(server.clips, (std::vector<Bytes>{Wave(73), Wave(64), Wave(61)}));
  EXPECT_EQ(audio.log, Log{});
}

TEST_F(OutputChooserTest, WithNoServerTheClipsGoToTheDeviceAndTheFirstIsNotLost) {
  // A socket but nobody behind it: the clip asked for meanwhile plays on
  // the device once the server has failed.
  sound.Play(Clip(73), 100);
  server.reach = Reach::Failed;
  sound.Tick(102);
  EXPECT_EQ(audio.log, Log{"open"});
  EXPECT_EQ(audio.Pull(4096), Start(73, 4096));
  sound.Play(Clip(64), 200);
  sound.Play(Clip(61), 300);
  EXPECT_EQ(server.log, (Log{"connect", "close"})) << "asked once for the same setup, and let go";
  EXPECT_TRUE(PlaysWhole(device, audio, 61));

  // No socket at all: the server is not even asked.
  FakeServer none;
  none.socket = false;
  FakeAudio other;
  ui::DeviceOutput otherDevice{other};
  ui::OutputChooser withoutServer{{&none, &otherDevice}, other};
  withoutServer.FirstFrameShown(0);
  withoutServer.Play(Clip(64), 10);
  EXPECT_EQ(none.log, Log{});
  EXPECT_EQ(other.log, Log{"open"});

  // SDL_AUDIODRIVER naming another sound system keeps the servers out; a
  // server's driver, or none, has PulseAudio's protocol tried first.
  for (const char* other : {"dummy", "alsa", "disk"}) EXPECT_TRUE(ui::SoundServers(other, {}).empty()) << other;
  for (const char* server : {static_cast<const char*>(nullptr), "", "pulseaudio", "pipewire"}) {
    const auto servers = ui::SoundServers(server, {});
    ASSERT_EQ(servers.size(), 1u) << (server ? server : "unset");
    EXPECT_NE(dynamic_cast<ui::PulsePlayer*>(servers.front().get()), nullptr);
  }
}

// A server that accepts and never answers (stopped, or hung) is given up on
// after 3 s without SDL's device, which would go to the same server and
// wait on it the same way. The game is silent meanwhile; the connection is
// kept, and when the server answers after all the clips go to it.
TEST_F(OutputChooserTest, AServerThatNeverAnswersIsGivenUpWithoutTheDeviceAndTakenWhenItAnswers) {
  sound.Play(Clip(64), 100);
  EXPECT_EQ(sound.Tick(100 + ui::OutputChooser::kGiveUpMs - 1), 100 + ui::OutputChooser::kGiveUpMs + 4);
  EXPECT_EQ(sound.Tick(100 + ui::OutputChooser::kGiveUpMs), -1) << "no looking in once given up";
  EXPECT_EQ(server.clips.back(), Bytes{}) << "a click 3 s late is worse than none";
  sound.Play(Clip(61), 5000);
  sound.Play(Clip(75), 6000);
  EXPECT_EQ(audio.log, Log{}) << "the device would wait on the same server";
  EXPECT_EQ(server.log, Log{"connect"}) << "one connection, kept";
  EXPECT_EQ(server.clips.size(), 2u);

  server.reach = Reach::Ready;  // it answers after all
  sound.Play(Clip(76), 7000);
  EXPECT_EQ(server.clips.back(), Wave(76));
  EXPECT_EQ(server.log, Log{"connect"});
  EXPECT_EQ(audio.log, Log{});
}

// One that fails in the end is like any server that failed; one whose
// setup changes meanwhile (a server started anew) is asked afresh.
TEST_F(OutputChooserTest, AServerGivenUpOnThatFailsOrIsReplacedIsLikeAnyOther) {
  sound.Play(Clip(64), 0);
  sound.Tick(ui::OutputChooser::kGiveUpMs);
  server.reach = Reach::Failed;
  sound.Play(Clip(61), 4000);
  EXPECT_EQ(audio.log, Log{"open"}) << "a server that refused lets the device be tried";
  EXPECT_TRUE(PlaysWhole(device, audio, 61));

  FakeServer hung;
  FakeAudio a;
  ui::DeviceOutput d{a};
  ui::OutputChooser s{{&hung, &d}, a};
  s.FirstFrameShown(0);
  s.Play(Clip(64), 0);
  s.Tick(ui::OutputChooser::kGiveUpMs);
  a.setup = "socket made anew";
  s.Play(Clip(61), 4000);
  EXPECT_EQ(hung.log, (Log{"connect", "close", "connect"}));
  EXPECT_EQ(hung.clips.back(), Wave(61));
  EXPECT_EQ(a.log, Log{});
}

// The server killed and started again while the game runs: the next clip
// asks it once more (it may have been a hiccup); while it is gone the clips
// go to the device, and once its socket is made anew the server is asked
// again and the device let go.
TEST_F(OutputChooserTest, AServerThatGoesIsAskedAgainAndTakesOverWhenItComesBack) {
  sound.Play(Clip(61), 0);
  server.reach = Reach::Ready;
  sound.Tick(1);
  server.reach = Reach::Failed;  // killed
  sound.Play(Clip(64), 500);
  EXPECT_EQ(server.log, (Log{"connect", "connect"}));
  server.reach = Reach::Failed;  // it stays gone
  sound.Tick(502);
  EXPECT_EQ(audio.log, Log{"open"});
  EXPECT_TRUE(PlaysWhole(device, audio, 64));
  sound.Play(Clip(75), 600);
  EXPECT_EQ(server.log, (Log{"connect", "connect", "close"}));
  EXPECT_TRUE(PlaysWhole(device, audio, 75));

  audio.setup = "socket made anew";
  sound.Play(Clip(76), 700);
  server.reach = Reach::Ready;
  sound.Tick(702);
  EXPECT_EQ(server.log, (Log{"connect", "connect", "close", "connect"}));
  EXPECT_EQ(audio.log, (Log{"open", "close"})) << "the device is let go";
  EXPECT_EQ(server.clips.back(), Wave(76));
}

// Before the first frame nothing is reached, server or device; the last
// clip asked for plays once the frame is up.
TEST_F(OutputChooserTest, AClipBeforeTheFirstFrameWaitsForIt) {
  for (const bool socket : {true, false}) {
    SCOPED_TRACE(socket ? "to a server" : "to the device");
    FakeServer s;
    s.socket = socket;
    FakeAudio a;
    ui::DeviceOutput d{a};
    ui::OutputChooser early{{&s, &d}, a};
    early.Play(Clip(61), 0);
    early.Play(Clip(73), 10);
    EXPECT_EQ(s.log, Log{}) << "nothing may hold back the first frame";
    EXPECT_EQ(a.log, Log{});
    early.FirstFrameShown(40);
    if (socket) {
      EXPECT_EQ(s.clips, std::vector<Bytes>{Wave(73)});
    } else {
      EXPECT_EQ(a.log, Log{"open"});
      EXPECT_EQ(a.Pull(4096), Start(73, 4096));
    }
  }
}

// --- the sound thread -------------------------------------------------------------

// Whether `call` returns within 10 s: one that waited for an open the test
// holds shut would not return at all.
::testing::AssertionResult ReturnsAtOnce(const std::function<void()>& call) {
  auto done = std::async(std::launch::async, call);
  if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "it waited for the sound system";
}

class SoundThreadTest : public ::testing::Test {
 protected:
  SoundThreadTest() {
    auto fake = std::make_unique<FakeAudio>();
    audio = fake.get();
    audio->gate = letOpen.get_future().share();
    audio->entered = &entered;
    audio->gone = &gone;
    auto none = std::make_unique<FakeServer>();
    none->socket = false;
    std::vector<std::unique_ptr<ui::Output>> servers;
    servers.push_back(std::move(none));
    thread = std::make_unique<ui::SoundThread>(std::move(fake), std::move(servers));
    thread->FirstFrameShown();
  }
  ~SoundThreadTest() override {
    if (!opened) letOpen.set_value();
    thread.reset();
    gone.get_future().wait();
  }
  // Lets the held open finish.
  void Open() {
    opened = true;
    letOpen.set_value();
  }

  std::promise<void> letOpen, entered, gone;
  bool opened = false;
  FakeAudio* audio;  // the thread's, looked at once it has taken everything up
  std::unique_ptr<ui::SoundThread> thread;
};

// Clips handed over while the device is being opened: the last one is the
// one that plays, from its start, once the device is open.
TEST_F(SoundThreadTest, ClipsHandedOverDuringAnOpenNeverWaitAndTheLastPlays) {
  thread->Play(Clip(61));
  entered.get_future().wait();
  EXPECT_TRUE(ReturnsAtOnce([&] {
    thread->Play(Clip(73));
    thread->Play(Clip(64));
  }));
  Open();
  ASSERT_TRUE(thread->DeviceOpen(10));
  EXPECT_EQ(audio->log, Log{"open"});
  std::vector<std::uint8_t> played = audio->Pull(Decoded(64).size());
  EXPECT_EQ(played, Decoded(64));
}

// A device plugged in or unplugged while the device is being opened: the
// news waits its turn, and changes nothing it need not.
TEST_F(SoundThreadTest, ADevicesNewsDuringAnOpenReturnsAtOnceAndChangesNothing) {
  thread->Play(Clip(61));
  entered.get_future().wait();
  EXPECT_TRUE(ReturnsAtOnce([&] {
    thread->OutputAdded(0);    // listed from the start
    thread->OutputRemoved(9);  // not ours
  }));
  Open();
  ASSERT_TRUE(thread->DeviceOpen(10));
  EXPECT_EQ(audio->log, Log{"open"});
}

// The game ends while an open cannot finish: the end returns, the thread
// goes on alone, and when the open does finish late its device is let go
// and everything the thread held goes with it (the sanitizers see it).
TEST_F(SoundThreadTest, AnEndDuringAnOpenThatCannotFinishReturnsAndTheLateOpenIsLetGo) {
  thread->Play(Clip(61));
  entered.get_future().wait();
  bool down = true;
  EXPECT_TRUE(ReturnsAtOnce([&] { down = thread->End(true); }));
  EXPECT_FALSE(down) << "the thread is still inside the sound system";
  thread.reset();
  Open();  // the fixture waits for the fake to go
}

// Whether SDL's device is open, as tests ask it, and the end of a thread
// that opened one.
TEST_F(SoundThreadTest, TheEndClosesTheDeviceOrLeavesItAtTheProgramsEnd) {
  Open();
  thread->Play(Clip(61));
  ASSERT_TRUE(thread->DeviceOpen(10));
  EXPECT_TRUE(thread->End(false)) << "closed, and the machinery down";
  EXPECT_EQ(audio->log, (Log{"open", "close"}));

  FakeAudio* other = nullptr;
  std::promise<void> otherGone;
  {
    auto fake = std::make_unique<FakeAudio>();
    other = fake.get();
    fake->gone = &otherGone;
    ui::SoundThread leaving(std::move(fake), {});
    leaving.FirstFrameShown();
    leaving.Play(Clip(61));
    ASSERT_TRUE(leaving.DeviceOpen(10));
    EXPECT_FALSE(leaving.End(true)) << "the device is left to go with the process";
    EXPECT_EQ(other->log, (Log{"open", "close"})) << "the fake leaves by closing";
  }
  otherGone.get_future().wait();
}

}  // namespace
