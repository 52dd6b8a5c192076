// The real program heard through a real sound server of the test's own
// (tests/sound/sound_server_fixture.h): order, pitch and latency, a server
// killed and started again, a new default output, no server, a hung server,
// a PipeWire restart; and the server players in this process.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "media/resources.h"
#include "platform/audio/pulse_player.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "tests/sound/sound_server_fixture.h"
#include "tests/support/lanes.h"

// In the fixture's namespace: the scenarios played on both servers are its
// members.
namespace sound_test {

// The clips in their order, each with its own pitch; a cross's click and the
// computer's reply half a second later; and how long a click on a cell takes
// to be heard.
void SoundServerTest::ClipsAreHeardInTheirOrderWithTheirPitchAndTheReplyHalfASecondLater() {
  ASSERT_TRUE(server_->Start(kPatience)) << "the private " << server_->Name() << " did not start";
  ASSERT_TRUE(Record());
  const std::string output = e2e::OwnFile("tictactoe-heard.txt");
  ASSERT_NO_FATAL_FAILURE(LaunchHeard(output));

  // The WAIT screen's chime: 0.6 s of silence, then a note near 650 Hz.
  const auto chime = Heard(0, 150);
  ASSERT_TRUE(chime) << "the WAIT screen's chime was not heard";
  EXPECT_NEAR(Pitch(recording_->Samples(), *chime + Ms(30), Ms(60)), 650, 20);
  // The desktop's mixer shows the game by name and icon, and what it plays.
  const std::string inputs = server_->Pactl("list sink-inputs");
  for (const char* property : {"application.name = \"Tic-Tac-Toe\"", "application.icon_name = \"tictactoe\"",
                               "media.role = \"game\"", "media.name = \"Sound effects\""}) {
    EXPECT_NE(inputs.find(property), std::string::npos) << property << " in\n" << inputs;
  }
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp());

  ASSERT_NO_FATAL_FAILURE(ExpectClip(1, 410, "clip 61 (Shift+1)"));
  ASSERT_NO_FATAL_FAILURE(ExpectClip(6, 690, "clip 75 (Shift+6)"));

  // A cross in cell 5: its click, then the computer's reply 500 ms later.
  ASSERT_TRUE(recording_->WaitFor([&] { return recording_->QuietFor(200); }, kPatience));
  const ui::Element& cell = Main().ImgAnnTool(5);
  const int x = ui::TwipsToPixels(cell.ScreenLeft() + cell.Width / 2);
  const int y = ui::TwipsToPixels(cell.ScreenTop() + cell.Height / 2);
  Pointer pointer(display_->Name());
  ASSERT_TRUE(pointer.Ok());
  const std::size_t from = recording_->Size();
  const double clicked = pointer.Click(x, y);
  const auto cross = Heard(from, 60);
  ASSERT_TRUE(cross) << "the cross's click was not heard";
  const auto reply = Heard(*cross + Ms(200), 60);
  ASSERT_TRUE(reply) << "the computer's reply was not heard";
  // Both from the click the test sent. The reply's exact 500 ms is the
  // game's timer, held to the millisecond on the virtual clock; here the
  // bands catch a clip held back or a reply that comes at once.
  const double delayMs = (recording_->HeardAt(*cross) - clicked) * 1000;
  const double replyMs = (recording_->HeardAt(*reply) - clicked) * 1000;
  std::printf("[ measured ] click to sound %.1f ms; click to the reply's sound %.1f ms\n", delayMs, replyMs);
  RecordProperty("click_to_sound_ms", std::to_string(delayMs));
  RecordProperty("click_to_reply_ms", std::to_string(replyMs));
  // The arrivals place a sample to within a few milliseconds: a sound
  // "heard" well before its click means the recording's clock is off.
  EXPECT_GT(delayMs, -10) << "heard before it was clicked: the recording's clock is off";
  if (!kLatencyBands) {
    std::printf("[ measured ] (no bands under the thread sanitizer, which slows the game many times)\n");
  } else {
    EXPECT_LT(delayMs, 250) << "from the click to its sound";
    EXPECT_GT(replyMs, 450) << "the reply came at once";
    EXPECT_LT(replyMs, 1000) << "the reply was held back";
  }

  // Only the click: short, and silence until the reply.
  const auto& s = recording_->Samples();
  const auto loud = std::find_if(s.begin() + static_cast<std::ptrdiff_t>(*cross + Ms(80)),
                                 s.begin() + static_cast<std::ptrdiff_t>(*reply - Ms(5)),
                                 [](std::int16_t v) { return std::abs(v) >= 100; });
  EXPECT_EQ(loud, s.begin() + static_cast<std::ptrdiff_t>(*reply - Ms(5)))
      << "more than a click between the two moves: " << *loud << " at "
      << static_cast<double>(loud - s.begin() - static_cast<std::ptrdiff_t>(*cross)) * 1000 / kRate
      << " ms after the cross's click";
  // One reply: the reply's timer does not tick again. The game's trace
  // shows a tick of another timer that fell due after the reply's second
  // tick would have.
  std::vector<e2e::Tick> replies;
  ASSERT_TRUE(trace_->WaitFor(
      [&](const std::vector<e2e::Tick>& ticks) {
        replies.clear();
        for (const e2e::Tick& t : ticks) {
          if (t.timer == "Form111.Timer5") replies.push_back(t);
          if (!replies.empty() && t.dueUs > replies.front().dueUs + 500'000) return true;
        }
        return false;
      },
      kPatience))
      << "no tick in the trace after the reply";
  EXPECT_EQ(replies.size(), 1u) << "the computer's timer ticked again";

  ASSERT_NO_FATAL_FAILURE(Key("Escape", keys::kEscape));
  ASSERT_NO_FATAL_FAILURE(Key("Return", keys::kEnter));
  EXPECT_EQ(game_->WaitForExit(kPatience), 0);
  EXPECT_TRUE(WroteNothing(output));
}

// The server killed while the game runs, a clip played while it is gone,
// and the server started again: the next clip is heard, both when the
// game's device was open at the kill and when it had been let go.
void SoundServerTest::AServerKilledAndStartedAgainIsHeardByTheRunningGame() {
  ASSERT_TRUE(server_->Start(kPatience));
  ASSERT_TRUE(Record());
  ASSERT_NO_FATAL_FAILURE(LaunchHeard(""));
  ASSERT_TRUE(Heard(0, 150)) << "the WAIT screen's chime was not heard";
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
  ASSERT_NO_FATAL_FAILURE(ExpectClip(1, 410, "clip 61 before the server was killed"));

  const struct {
    bool deviceOpen;
    int digit;
    double hz;
  } rounds[] = {{true, 6, 690}, {false, 1, 410}};
  for (const auto& round : rounds) {
    SCOPED_TRACE(round.deviceOpen ? "killed with the game's device open" : "killed after the device was let go");
    if (!round.deviceOpen) {
      ASSERT_TRUE(e2e::WaitUntil([&] { return !server_->HasPlayback(); }, kPatience)) << "the silent device stays open";
    }
    ASSERT_EQ(server_->HasPlayback(), round.deviceOpen);
    server_->Kill();
    recording_.reset();
    ASSERT_NO_FATAL_FAILURE(SoundKey(2));           // a click into no server at all
    ASSERT_NO_FATAL_FAILURE(Key("F2", keys::kF2));  // the game goes on: two players
    ASSERT_TRUE(ShowsFrontScreen()) << "two-player mode while the server is gone";
    ASSERT_NO_FATAL_FAILURE(Key("F3", keys::kF3));
    ASSERT_TRUE(ShowsFrontScreen()) << "one-player mode while the server is gone";
    ASSERT_TRUE(server_->Start(kPatience)) << "the server did not start again";
    ASSERT_TRUE(Record());
    ASSERT_NO_FATAL_FAILURE(ExpectClip(round.digit, round.hz, "the first clip after the server came back"));
  }
}

// No server where the game is sent: it plays on in silence, prints nothing
// and does not wait for the sound system. A server runs where a game that
// looked past the one it was named would find it (its runtime folder's
// socket), and hears nothing from it.
void SoundServerTest::WithoutASoundServerTheGameIsSilentQuietAndQuick() {
  ASSERT_TRUE(server_->Start(kPatience)) << "the private " << server_->Name() << " did not start";
  ASSERT_TRUE(Record());
  std::vector<std::string> environment = GameEnvironment();
  for (std::string& entry : environment) {
    if (entry.starts_with("PULSE_SERVER=")) entry = "PULSE_SERVER=unix:" + server_->Dir() + "/nowhere";
  }
  const std::string output = e2e::OwnFile("tictactoe-no-server.txt");
  ASSERT_NO_FATAL_FAILURE(LaunchWith(environment, output));
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
  // How long a change takes to show: the game never waits for the sound
  // system, which gives up on a server after 3 s.
  auto expectSoon = [&](const std::vector<e2e::Look>& animated, const char* what) {
    const auto sent = Clock::now();
    ASSERT_TRUE(ShowsFrontScreen(animated)) << what;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
    std::printf("[ measured ] %s shown %.0f ms after the input\n", what, ms);
    if (kLatencyBands) {
      EXPECT_LT(ms, 2500) << what << " waited for the sound system";
    }
  };
  ASSERT_NO_FATAL_FAILURE(SoundKey(1));
  ASSERT_NO_FATAL_FAILURE(Click(Main().ImgAnnTool(5)));
  model_->backend.Advance(500);  // the computer's answer
  ASSERT_NO_FATAL_FAILURE(expectSoon({}, "the cross in cell 5 and the answer"));
  ASSERT_NO_FATAL_FAILURE(SoundKey(6));
  ASSERT_NO_FATAL_FAILURE(Key("Escape", keys::kEscape));
  auto& exit = model_->forms.form3.E();
  ASSERT_NO_FATAL_FAILURE(
      expectSoon({{&exit.Image6, {exit.Image6.Picture, exit.Image2.Picture, exit.Image3.Picture}}}, "the exit screen"));
  // Nothing reached the server the game was not sent to: the game is not
  // its client, and its sink stays silent to the end.
  const std::string clients = server_->Pactl("list clients");
  EXPECT_EQ(clients.find("application.process.id = \"" + std::to_string(game_->Pid()) + "\""), std::string::npos)
      << clients;
  ASSERT_NO_FATAL_FAILURE(Key("Return", keys::kEnter));
  EXPECT_EQ(game_->WaitForExit(kPatience), 0);
  EXPECT_TRUE(WroteNothing(output));
  const std::size_t recorded = recording_->Size();
  ASSERT_TRUE(recording_->WaitFor([&] { return recording_->Size() > recorded + Ms(200); }, kPatience));
  const auto& samples = recording_->Samples();
  const auto loud = std::find_if(samples.begin(), samples.end(), [](std::int16_t v) { return std::abs(v) >= 100; });
  EXPECT_EQ(loud, samples.end()) << "a sound " << static_cast<double>(loud - samples.begin()) * 1000 / kRate
                                 << " ms into the recording";
}

// A port on 127.0.0.1 whose connections the kernel takes and nobody
// answers: a sound server that hangs as soon as it is reached.
class SilentPort {
 public:
  SilentPort() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(fd_, 16) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
      return;
    }
    port_ = ntohs(at.sin_port);
  }
  ~SilentPort() {
    if (fd_ >= 0) close(fd_);
  }
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;
  int Port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

// The desktop's sound server hung before the game's first clip: stopped
// (SIGSTOP: it takes connections and answers nothing), or, with `stopped`
// false, a PULSE_SERVER naming a port that never answers. The game plays on
// in silence past the 3 s it waits for a server, and YES on REALLY? ends it
// at once: nothing on its thread waits for the sound system.
void SoundServerTest::AHungServerNeverHoldsTheGame(bool stopped) {
  std::vector<std::string> environment = GameEnvironment();
  SilentPort port;
  if (stopped) {
    ASSERT_TRUE(server_->Start(kPatience)) << "the private " << server_->Name() << " did not start";
    server_->Signal(SIGSTOP);
  } else {
    ASSERT_NE(port.Port(), 0) << "no port to listen on";
    for (std::string& entry : environment) {
      if (entry.starts_with("PULSE_SERVER=")) entry = "PULSE_SERVER=tcp:127.0.0.1:" + std::to_string(port.Port());
    }
  }
  const std::string output = e2e::OwnFile("tictactoe-hung-server.txt");
  ASSERT_NO_FATAL_FAILURE(LaunchWith(environment, output));
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
  ASSERT_NO_FATAL_FAILURE(SoundKey(1));
  ASSERT_TRUE(GameRanFor(4000)) << "past the wait for the server";
  ASSERT_NO_FATAL_FAILURE(SoundKey(6));
  ASSERT_NO_FATAL_FAILURE(Click(Main().ImgAnnTool(5)));
  model_->backend.Advance(500);  // the computer's answer
  ASSERT_TRUE(ShowsFrontScreen()) << "the cross in cell 5 and the answer";
  ASSERT_NO_FATAL_FAILURE(Key("Escape", keys::kEscape));
  auto& exit = model_->forms.form3.E();
  ASSERT_TRUE(ShowsFrontScreen({{&exit.Image6, {exit.Image6.Picture, exit.Image2.Picture, exit.Image3.Picture}}}))
      << "REALLY?";
  // From before the key is sent: xdotool's own start counts against the game.
  const auto sent = Clock::now();
  ASSERT_TRUE(display_->Xdo("key Return"));  // YES
  const int status = game_->WaitForExit(kPatience);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
  if (stopped) server_->Signal(SIGCONT);
  ASSERT_EQ(status, 0) << "still running " << ms << " ms after YES";
  std::printf("[ measured ] ended %.0f ms after YES\n", ms);
  // The game leaves within 200 ms; the band leaves the sanitizers' slow
  // exit its time, and catches a game that waits for the server.
  if (kLatencyBands) {
    EXPECT_LT(ms, 1000) << "the exit waited for the sound system";
  }
  EXPECT_TRUE(WroteNothing(output));
}

TEST_LANE_OF(SoundServerTest, AStoppedServerNeverHoldsTheGame, lanes::Timing());
TEST_F(SoundServerTest, AStoppedServerNeverHoldsTheGame) { AHungServerNeverHoldsTheGame(true); }
TEST_LANE_OF(PipeWireServerTest, AStoppedServerNeverHoldsTheGame, lanes::Timing());
TEST_F(PipeWireServerTest, AStoppedServerNeverHoldsTheGame) { AHungServerNeverHoldsTheGame(true); }
TEST_LANE_OF(SoundServerTest, AServerThatNeverAnswersNeverHoldsTheGame, lanes::Timing());
TEST_F(SoundServerTest, AServerThatNeverAnswersNeverHoldsTheGame) { AHungServerNeverHoldsTheGame(false); }

// PipeWire restarted under the running game, as a desktop's default sound
// system (SDL_AUDIODRIVER unset), with a clip asked for while it is gone
// (SDL's device is tried then): once the server is back and the next clip
// heard, the game is its client once, with one stream, and has the threads
// it had. Twice, and each reconnect keeps the game's own memory within
// 1 MiB of what it was (the plain game; the sanitizers' heap is not held to
// it): a stream's buffers kept after a reconnect would be megabytes.
TEST_F(PipeWireServerTest, ARestartLeavesOneConnectionAndTheMemoryItHad) {
  ASSERT_TRUE(server_->Start(kPatience));
  ASSERT_TRUE(Record());
  std::vector<std::string> environment = GameEnvironment();
  environment.push_back("SDL_AUDIODRIVER=");
  const char* plain = std::getenv("TICTACTOE_PLAIN_GAME");
  const bool measured = plain && *plain;
  ASSERT_NO_FATAL_FAILURE(StartDisplay(1024, 768));
  ASSERT_NO_FATAL_FAILURE(StartGame({measured ? plain : TICTACTOE_GAME_BINARY}, environment));
  ASSERT_TRUE(Heard(0, 150)) << "the WAIT screen's chime was not heard";
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
  ASSERT_NO_FATAL_FAILURE(ExpectClip(1, 410, "clip 61 before the restart"));
  const pid_t pid = game_->Pid();
  // A client is known by its process, a stream (the game's own or SDL's
  // device) by the game's name.
  const std::string client = "application.process.id = \"" + std::to_string(pid) + "\"";
  const std::string stream = "application.name = \"Tic-Tac-Toe\"";
  ASSERT_EQ(Occurrences(server_->Pactl("list sink-inputs"), stream), 1u);
  ASSERT_TRUE(recording_->WaitFor([&] { return recording_->QuietFor(200); }, kPatience));
  const std::size_t threads = Threads(pid);
  // The game's own memory (anonymous pages); the libraries' code mapped
  // for the outputs tried while the server was away (libpulse, ALSA) is
  // counted in the resident figure only.
  std::vector<long> resident{StatusKiB(pid, "VmRSS")}, own{StatusKiB(pid, "RssAnon")};
  for (int restart = 1; restart <= 2; ++restart) {
    SCOPED_TRACE("restart " + std::to_string(restart));
    server_->Kill();
    recording_.reset();
    ASSERT_NO_FATAL_FAILURE(SoundKey(2));  // while the server is gone
    ASSERT_TRUE(server_->Start(kPatience)) << "the server did not start again";
    ASSERT_TRUE(Record());
    // Heard (their pitch is another test's): SDL's device, opened meanwhile
    // for the clip above, may still be let go under the first.
    for (const int digit : {6, 1}) {
      ASSERT_TRUE(recording_->WaitFor([&] { return recording_->QuietFor(200); }, kPatience));
      const std::size_t from = recording_->Size();
      ASSERT_NO_FATAL_FAILURE(SoundKey(digit));
      ASSERT_TRUE(Heard(from, 120)) << "Shift+" << digit << " after the restart was not heard";
    }
    ASSERT_TRUE(recording_->WaitFor([&] { return recording_->QuietFor(200); }, kPatience));
    EXPECT_EQ(Occurrences(server_->Pactl("list sink-inputs"), stream), 1u) << "the game's streams";
    EXPECT_EQ(Occurrences(server_->Pactl("list clients"), client), 1u) << "the game's connections";
    EXPECT_EQ(Threads(pid), threads) << "threads left behind";
    resident.push_back(StatusKiB(pid, "VmRSS"));
    own.push_back(StatusKiB(pid, "RssAnon"));
  }
  std::printf(
      "[ measured ] resident %.1f MiB before the restarts, %.1f MiB after the first, %.1f MiB after the second; "
      "the game's own %.1f, %.1f, %.1f MiB%s\n",
      resident[0] / 1024.0, resident[1] / 1024.0, resident[2] / 1024.0, own[0] / 1024.0, own[1] / 1024.0,
      own[2] / 1024.0, measured ? "" : " (under the sanitizers: not held to a band)");
  if (measured) {
    EXPECT_LT(own[1] - own[0], 1024) << "KiB of the game's own more after the first restart than before";
    EXPECT_LT(own[2] - own[1], 1024) << "KiB of the game's own more after the second restart than after the first";
    EXPECT_LT(resident[2] - resident[1], 1024) << "KiB more after the second restart than after the first";
  }
}

#define SOUND_SERVER_TESTS(Fixture)                                                                           \
  TEST_LANE_OF(Fixture, ClipsAreHeardInTheirOrderWithTheirPitchAndTheReplyHalfASecondLater, lanes::Timing()); \
  TEST_F(Fixture, ClipsAreHeardInTheirOrderWithTheirPitchAndTheReplyHalfASecondLater) {                       \
    ClipsAreHeardInTheirOrderWithTheirPitchAndTheReplyHalfASecondLater();                                     \
  }                                                                                                           \
  TEST_F(Fixture, AServerKilledAndStartedAgainIsHeardByTheRunningGame) {                                      \
    AServerKilledAndStartedAgainIsHeardByTheRunningGame();                                                    \
  }                                                                                                           \
  TEST_F(Fixture, ANewDefaultOutputHearsTheNextClip) { ANewDefaultOutputHearsTheNextClip(); }

// Another output made the default while the game runs (headphones plugged
// in): the server moves the game's stream, and the next clip is heard there.
void SoundServerTest::ANewDefaultOutputHearsTheNextClip() {
  ASSERT_TRUE(server_->Start(kPatience));
  ASSERT_TRUE(Record());
  ASSERT_NO_FATAL_FAILURE(LaunchHeard(""));
  ASSERT_TRUE(Heard(0, 150)) << "the WAIT screen's chime was not heard";
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
  ASSERT_NO_FATAL_FAILURE(ExpectClip(1, 410, "clip 61 on the first output"));
  ASSERT_TRUE(server_->AddDefaultSink("headphones", kPatience));
  ASSERT_TRUE(Record("headphones"));
  ASSERT_NO_FATAL_FAILURE(ExpectClip(6, 690, "clip 75 on the new default output"));
}

SOUND_SERVER_TESTS(SoundServerTest)
SOUND_SERVER_TESTS(PipeWireServerTest)

TEST_LANE_OF(SoundServerTest, WithoutASoundServerTheGameIsSilentQuietAndQuick, lanes::Timing());
TEST_F(SoundServerTest, WithoutASoundServerTheGameIsSilentQuietAndQuick) {
  WithoutASoundServerTheGameIsSilentQuietAndQuick();
}

// The server player itself, in this process, on a PulseAudio or PipeWire's
// pulse server of the test's own: a burst of clips, each cutting the one
// before (the last one is heard), a close while a clip plays and one while
// the player still connects, and the clip after each heard. Under the
// thread sanitizer this is the hand-over between the test's thread and
// libpulse's own, under libpulse's lock.
void PrintTo(SoundServer::Kind kind, std::ostream* out) {
  *out << (kind == SoundServer::Kind::PulseAudio ? "PulseAudio" : "PipeWire");
}

class ServerPlayerTest : public ::testing::TestWithParam<SoundServer::Kind> {
 protected:
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }
  }
  // The players find the server as the game would: through the environment.
  void UseServer(const SoundServer& server) {
    for (const auto& [name, value] : server.Client()) {
      const char* before = std::getenv(name.c_str());
      saved_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
      setenv(name.c_str(), value.c_str(), 1);
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_P(ServerPlayerTest, ClipsHandedOverFastAndAcrossACloseAreHeard) {
  SoundServer server(GetParam());
  for (const char* tool : server.Tools()) {
    if (!e2e::HaveTool(tool)) GTEST_SKIP() << "needs " << tool;
  }
  constexpr double kPatience = 20;
  ASSERT_TRUE(server.Start(kPatience)) << "the private " << server.Name() << " did not start";
  UseServer(server);
  Recording recording(server);
  ASSERT_TRUE(recording.Started());
  ASSERT_TRUE(recording.WaitFor([&] { return recording.Size() > Ms(50); }, kPatience)) << "nothing recorded";

  const ui::StreamLabel label{"Tic-Tac-Toe test", "tictactoe", "Sound effects"};
  auto servers = ui::SoundServers(nullptr, label);
  ASSERT_EQ(servers.size(), 1u);
  ui::Output& player = *servers.front();
  ASSERT_TRUE(player.MayBeThere());
  const auto low = media::FindResource(61, "ATM_SOUND");   // near 410 Hz
  const auto high = media::FindResource(75, "ATM_SOUND");  // near 690 Hz
  ASSERT_FALSE(low.empty() || high.empty());

  // Whether a stretch of the recording after `from` holds `hz`, within 3 %.
  auto heardPitch = [&](std::size_t from, double hz) {
    std::size_t at = from;  // each stretch is looked at once
    return recording.WaitFor(
        [&] {
          const auto& s = recording.Samples();
          for (; at + Ms(70) < s.size(); at += Ms(10)) {
            const auto loud = std::find_if(s.begin() + static_cast<std::ptrdiff_t>(at),
                                           s.begin() + static_cast<std::ptrdiff_t>(at + Ms(60)),
                                           [](std::int16_t v) { return std::abs(v) > 2000; });
            if (loud == s.begin() + static_cast<std::ptrdiff_t>(at + Ms(60))) continue;
            if (std::abs(Pitch(s, at, Ms(60)) - hz) < hz * 0.03) return true;
          }
          return false;
        },
        kPatience);
  };
  auto silence = [&] { return recording.WaitFor([&] { return recording.QuietFor(200); }, kPatience); };

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(silence());
    const std::size_t from = recording.Size();
    for (int i = 0; i < 200; ++i) player.Play(low, 0);
    player.Play(high, 0);
    EXPECT_TRUE(heardPitch(from, 690)) << "the last clip of the burst was not heard";
    player.Close();  // while it plays, or just after
  }
  player.Play(high, 0);
  player.Close();  // while the player still connects
  ASSERT_TRUE(silence());
  const std::size_t from = recording.Size();
  player.Play(low, 0);
  EXPECT_TRUE(heardPitch(from, 410)) << "the clip after a close was not heard";
  player.Close();
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerPlayerTest,
                         ::testing::Values(SoundServer::Kind::PulseAudio, SoundServer::Kind::PipeWire),
                         [](const ::testing::TestParamInfo<SoundServer::Kind>& info) {
                           return info.param == SoundServer::Kind::PulseAudio ? std::string("PulseAudio")
                                                                              : std::string("PipeWire");
                         });

}  // namespace sound_test
