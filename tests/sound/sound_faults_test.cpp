// What a player's machine may do to the sound server under the running game,
// each on a server of the test's own (tests/sound/sound_server_fixture.h):
// the only output unloaded and another loaded, the server killed under a
// clip and started again, a socket the game may not open at first, a server
// that starts after the game, a game that cannot start a thread, and one
// that finds no SDL it can use. None of it ends the game; every clip asked
// for once the server can be reached and has an output is heard.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/keys.h"
#include "tests/sound/sound_server_fixture.h"
#include "tests/support/lanes.h"

namespace sound_test {

namespace {

// Whether anything was heard from sample `from` to the recording's end.
bool SoundSince(const Recording& recording, std::size_t from) { return Onset(recording.Samples(), from).has_value(); }

}  // namespace

// The only output unloaded while the game holds its stream (playing, then
// corked): the game lives and goes silent; a clip asked for meanwhile is
// lost, and once an output is loaded again the next clip is heard there.
void SoundServerTest::TheOnlyOutputGoneLeavesTheGameSilentUntilAnotherComes() {
  ASSERT_TRUE(server_->Start(kPatience));
  ASSERT_TRUE(Record());
  ASSERT_NO_FATAL_FAILURE(LaunchHeard(""));
  ASSERT_TRUE(Heard(0, 150)) << "the WAIT screen's chime was not heard";
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
  ASSERT_NO_FATAL_FAILURE(ExpectClip(1, 410, "clip 61 before the output went"));

  const struct {
    bool playing;
    int digit;
    double hz;
  } rounds[] = {{true, 6, 690}, {false, 1, 410}};
  for (const auto& round : rounds) {
    SCOPED_TRACE(round.playing ? "unloaded under a clip" : "unloaded while the stream rests");
    if (round.playing) {
      ASSERT_TRUE(recording_->WaitFor([&] { return recording_->QuietFor(200); }, kPatience));
      const std::size_t from = recording_->Size();
      ASSERT_NO_FATAL_FAILURE(SoundKey(4));  // clip 70: 2 s
      ASSERT_TRUE(Heard(from, 60)) << "clip 70 was not heard";
    } else {
      ASSERT_TRUE(e2e::WaitUntil([&] { return !server_->HasPlayback(); }, kPatience)) << "the stream stays uncorked";
    }
    recording_.reset();
    ASSERT_TRUE(server_->RemoveSinks()) << "the output is still there";
    ASSERT_NO_FATAL_FAILURE(SoundKey(2));           // a click with no output at all
    ASSERT_NO_FATAL_FAILURE(Key("F2", keys::kF2));  // the game goes on: two players
    ASSERT_TRUE(ShowsFrontScreen()) << "two-player mode while there is no output";
    ASSERT_NO_FATAL_FAILURE(Key("F3", keys::kF3));
    ASSERT_TRUE(ShowsFrontScreen()) << "one-player mode while there is no output";
    ASSERT_TRUE(server_->AddDefaultSink("game", kPatience)) << "no output loaded again";
    ASSERT_TRUE(Record());
    ASSERT_NO_FATAL_FAILURE(ExpectClip(round.digit, round.hz, "the first clip on the output loaded again"));
  }
  ASSERT_NO_FATAL_FAILURE(Key("Escape", keys::kEscape));
  ASSERT_NO_FATAL_FAILURE(Key("Return", keys::kEnter));
  EXPECT_EQ(game_->WaitForExit(kPatience), 0);
}

// The server killed 0.1 s into a clip and started again once the game has
// let go of its connection and run 0.8 s without it, as a desktop's sound
// restarts: the first clip a second of the game's time after the restart,
// and one three seconds after, are heard, each within a second of its key.
// The events are placed by what the test sees of the game: its recording,
// its sockets and its timers' ticks.
void SoundServerTest::AServerKilledUnderAClipHearsTheClipsAfterItsRestart() {
  ASSERT_TRUE(server_->Start(kPatience));
  ASSERT_TRUE(Record());
  ASSERT_NO_FATAL_FAILURE(LaunchHeard(""));
  ASSERT_TRUE(Heard(0, 150)) << "the WAIT screen's chime was not heard";
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
  ASSERT_NO_FATAL_FAILURE(ExpectClip(1, 410, "clip 61 before the kill"));

  const struct {
    int afterMs;  // from the restart to the clip's key, on the game's timers
    int digit;
    double hz;
  } rounds[] = {{1000, 6, 690}, {3000, 1, 410}};
  for (const auto& round : rounds) {
    SCOPED_TRACE("a clip " + std::to_string(round.afterMs) + " ms after the restart");
    ASSERT_TRUE(recording_->WaitFor([&] { return recording_->QuietFor(200); }, kPatience));
    const std::size_t from = recording_->Size();
    ASSERT_NO_FATAL_FAILURE(SoundKey(4));  // clip 70: 2 s
    const auto clip = Heard(from, 60);
    ASSERT_TRUE(clip) << "clip 70 was not heard";
    ASSERT_TRUE(recording_->WaitFor([&] { return recording_->Size() > *clip + Ms(100); }, kPatience));
    const pid_t pid = game_->Pid();
    const std::size_t sockets = OpenSockets(pid);
    server_->Kill();
    const auto killed = Clock::now();
    recording_.reset();
    // Looked at on each of the game's timer ticks.
    ASSERT_TRUE(trace_->WaitFor([&](const std::vector<e2e::Tick>&) { return OpenSockets(pid) < sockets; }, kPatience))
        << "the game holds on to its connection to the killed server";
    ASSERT_TRUE(GameRanFor(800, killed));
    ASSERT_TRUE(server_->Start(kPatience)) << "the server did not start again";
    const auto restarted = Clock::now();
    ASSERT_TRUE(Record());
    ASSERT_TRUE(GameRanFor(round.afterMs, restarted));
    ASSERT_TRUE(recording_->WaitFor([&] { return recording_->QuietFor(200); }, kPatience));
    const std::size_t before = recording_->Size();
    const auto sent = Clock::now();
    ASSERT_NO_FATAL_FAILURE(SoundKey(round.digit));
    const auto onset = Heard(before, 120);
    ASSERT_TRUE(onset) << "the clip after the restart was not heard (the game's stream: "
                       << server_->Pactl("list sink-inputs") << ")";
    EXPECT_NEAR(Pitch(recording_->Samples(), *onset + Ms(30), Ms(60)), round.hz, round.hz * 0.03);
    const double ms = (recording_->HeardAt(*onset) - Seconds(sent)) * 1000;
    std::printf("[ measured ] %d ms after the restart: key to sound %.1f ms\n", round.afterMs, ms);
    if (kLatencyBands) {
      EXPECT_LT(ms, 1000) << "the clip after the restart was held back";
    }
  }
}

// The server's socket closed to the game when it starts (mode 000, as for
// another user's), then opened to it: the game is silent until then, and
// hears the next clip once it can reach the server. Root may open any
// socket, so a game started by root runs without that power.
void SoundServerTest::ASocketTheGameCannotOpenIsHeardOnceItCan() {
  ASSERT_TRUE(server_->Start(kPatience));
  std::vector<std::pair<std::string, mode_t>> sockets;
  for (const std::string& socket : server_->Sockets()) {
    struct stat st {};
    ASSERT_EQ(stat(socket.c_str(), &st), 0) << socket;
    sockets.emplace_back(socket, st.st_mode & 07777);
    ASSERT_EQ(chmod(socket.c_str(), 0), 0) << socket;
  }
  ASSERT_TRUE(Record());
  std::vector<std::string> command{TICTACTOE_GAME_BINARY};
  if (geteuid() == 0) command.insert(command.begin(), {"setpriv", "--bounding-set=-dac_override,-dac_read_search"});
  const std::string output = e2e::OwnFile("tictactoe-closed-socket.txt");
  ASSERT_NO_FATAL_FAILURE(StartDisplay(1024, 768));
  ASSERT_NO_FATAL_FAILURE(StartGame(command, GameEnvironment(), output));
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
  const std::size_t from = recording_->Size();
  ASSERT_NO_FATAL_FAILURE(SoundKey(1));
  ASSERT_TRUE(recording_->WaitFor([&] { return recording_->Size() > from + Ms(1000); }, kPatience));
  ASSERT_FALSE(SoundSince(*recording_, 0)) << "the game reached the server through a socket closed to it";

  for (const auto& [socket, mode] : sockets) ASSERT_EQ(chmod(socket.c_str(), mode), 0) << socket;
  ASSERT_NO_FATAL_FAILURE(ExpectClip(6, 690, "the first clip once the socket is open"));
  ASSERT_NO_FATAL_FAILURE(ExpectClip(1, 410, "the clip after it"));
  ASSERT_NO_FATAL_FAILURE(Key("Escape", keys::kEscape));
  ASSERT_NO_FATAL_FAILURE(Key("Return", keys::kEnter));
  EXPECT_EQ(game_->WaitForExit(kPatience), 0);
  EXPECT_TRUE(WroteNothing(output));
}

// The desktop's sound comes up after the game: no server at first, then one
// started in the runtime folder the game was given. The clip asked for
// before it is lost; the next clips are heard.
void SoundServerTest::AServerStartedAfterTheGameIsHeard() {
  const std::string output = e2e::OwnFile("tictactoe-late-server.txt");
  ASSERT_NO_FATAL_FAILURE(LaunchHeard(output));
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
  ASSERT_NO_FATAL_FAILURE(SoundKey(1));  // no server yet
  ASSERT_TRUE(GameRanFor(500));
  ASSERT_TRUE(server_->Start(kPatience)) << "the private " << server_->Name() << " did not start";
  ASSERT_TRUE(Record());
  ASSERT_NO_FATAL_FAILURE(ExpectClip(6, 690, "the first clip once the server is there"));
  ASSERT_NO_FATAL_FAILURE(ExpectClip(1, 410, "the clip after it"));
  ASSERT_NO_FATAL_FAILURE(Key("Escape", keys::kEscape));
  ASSERT_NO_FATAL_FAILURE(Key("Return", keys::kEnter));
  EXPECT_EQ(game_->WaitForExit(kPatience), 0);
  EXPECT_TRUE(WroteNothing(output));
}

#define SOUND_FAULT_TESTS(Fixture)                                                                          \
  TEST_F(Fixture, TheOnlyOutputGoneLeavesTheGameSilentUntilAnotherComes) {                                  \
    TheOnlyOutputGoneLeavesTheGameSilentUntilAnotherComes();                                                \
  }                                                                                                         \
  TEST_LANE_OF(Fixture, AServerKilledUnderAClipHearsTheClipsAfterItsRestart, lanes::Timing());              \
  TEST_F(Fixture, AServerKilledUnderAClipHearsTheClipsAfterItsRestart) {                                    \
    AServerKilledUnderAClipHearsTheClipsAfterItsRestart();                                                  \
  }                                                                                                         \
  TEST_F(Fixture, ASocketTheGameCannotOpenIsHeardOnceItCan) { ASocketTheGameCannotOpenIsHeardOnceItCan(); } \
  TEST_F(Fixture, AServerStartedAfterTheGameIsHeard) { AServerStartedAfterTheGameIsHeard(); }

SOUND_FAULT_TESTS(SoundServerTest)
SOUND_FAULT_TESTS(PipeWireServerTest)

// A machine where no thread can be started (every thread's stack is larger
// than the address space left to the program): the game, with a server to
// play to, plays on in silence, says nothing, and ends as it should. The
// sanitizers' shadow memory cannot fit under such a limit: the plain game is
// run, as `tools/setup test` builds it.
TEST_F(SoundServerTest, AGameThatCannotStartAThreadPlaysOnSilent) {
  const char* plain = std::getenv("TICTACTOE_PLAIN_GAME");
  if (!plain || !*plain) GTEST_SKIP() << "needs TICTACTOE_PLAIN_GAME, the game built without the sanitizers";
  ASSERT_TRUE(server_->Start(kPatience));
  ASSERT_TRUE(Record());
  const std::string output = e2e::OwnFile("tictactoe-no-threads.txt");
  ASSERT_NO_FATAL_FAILURE(StartDisplay(1024, 768));
  ASSERT_NO_FATAL_FAILURE(
      StartGame({"prlimit", "--stack=4294967296", "--as=1073741824", plain}, GameEnvironment(), output));
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
  ASSERT_NO_FATAL_FAILURE(SoundKey(1));
  ASSERT_NO_FATAL_FAILURE(Click(Main().ImgAnnTool(5)));
  model_->backend.Advance(500);  // the computer's answer
  ASSERT_TRUE(ShowsFrontScreen()) << "the cross in cell 5 and the answer";
  ASSERT_NO_FATAL_FAILURE(Key("Escape", keys::kEscape));
  ASSERT_NO_FATAL_FAILURE(Key("Return", keys::kEnter));
  EXPECT_EQ(game_->WaitForExit(kPatience), 0);
  EXPECT_TRUE(WroteNothing(output));
  const std::size_t recorded = recording_->Size();
  ASSERT_TRUE(recording_->WaitFor([&] { return recording_->Size() > recorded + Ms(200); }, kPatience));
  EXPECT_FALSE(SoundSince(*recording_, 0)) << "a sound with no thread to play it";
}

// A machine whose SDL lacks a function the game calls (an SDL older than
// the game's, or a broken one): with a server to play to, the game says so
// in one line, plays on in silence (the clips are SDL's to decode) and ends
// as it should.
TEST_F(SoundServerTest, AGameWithoutAnSdlItCanUsePlaysOnSilentSayingSoOnce) {
  ASSERT_TRUE(server_->Start(kPatience));
  ASSERT_TRUE(Record());
  const std::string library = std::string(TICTACTOE_SDL_STAND_INS) + "/sdl_lacking_SDL_InitSubSystem.so";
  std::vector<std::string> environment = GameEnvironment();
  environment.push_back("TICTACTOE_SDL_LIBRARY=" + library);
  const std::string output = e2e::OwnFile("tictactoe-without-sdl.txt");
  ASSERT_NO_FATAL_FAILURE(LaunchWith(environment, output));
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
  ASSERT_NO_FATAL_FAILURE(SoundKey(1));
  ASSERT_NO_FATAL_FAILURE(Click(Main().ImgAnnTool(5)));
  model_->backend.Advance(500);  // the computer's answer
  ASSERT_TRUE(ShowsFrontScreen()) << "the cross in cell 5 and the answer";
  ASSERT_NO_FATAL_FAILURE(Key("Escape", keys::kEscape));
  ASSERT_NO_FATAL_FAILURE(Key("Return", keys::kEnter));
  EXPECT_EQ(game_->WaitForExit(kPatience), 0);
  std::ifstream in(output);
  std::stringstream wrote;
  wrote << in.rdbuf();
  EXPECT_EQ(wrote.str(), "tictactoe: playing without sound and gamepads: " + library + " has no SDL_InitSubSystem\n");
  const std::size_t recorded = recording_->Size();
  ASSERT_TRUE(recording_->WaitFor([&] { return recording_->Size() > recorded + Ms(200); }, kPatience));
  EXPECT_FALSE(SoundSince(*recording_, 0)) << "a sound without SDL to decode it";
}

}  // namespace sound_test
