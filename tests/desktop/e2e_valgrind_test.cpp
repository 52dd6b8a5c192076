// The game as players get it (the Release build, without sanitizers) under
// valgrind in a real window, with a sound server to play on (a PulseAudio
// of the test's own, where it is installed): start-up, a move, the exit
// screen and YES. Valgrind must report no memory error and nothing
// definitely lost, apart from what the system libraries keep
// (tests/valgrind.supp). Skipped unless TICTACTOE_PLAIN_GAME names that
// build, as `tools/setup test` does.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/keys.h"
#include "tests/e2e/e2e_fixture.h"

namespace {

// Valgrind slows the game down some twenty times; it needs tens of seconds
// to open its window.
constexpr double kValgrindPatience = 180;
constexpr int kValgrindFound = 99;

std::string Contents(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A PulseAudio in a folder of its own with one null sink, for the game
// alone; the user's own sound server is never touched.
class SoundServer {
 public:
  SoundServer() {
    char pattern[] = "/tmp/tictactoe-valgrind-pulse-XXXXXX";
    if (!mkdtemp(pattern)) return;
    folder_ = pattern;
    std::filesystem::create_directories(folder_ + "/run");
    chmod((folder_ + "/run").c_str(), 0700);
    std::vector<std::string> env = Client();
    env.pop_back();  // the server finds its own socket
    server_ = std::make_unique<e2e::Program>(
        std::vector<std::string>{"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                                 "--load=module-native-protocol-unix auth-anonymous=1",
                                 "--load=module-null-sink sink_name=game"},
        env, "/dev/null");
    ok_ = server_->Started() && e2e::WaitUntil([&] { return !Pactl("info").empty(); }, 20);
  }
  ~SoundServer() {
    server_.reset();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  bool Ok() const { return ok_; }
  // Whether the game plays into the sink (its sound device is open).
  bool HasPlayback() const { return !Pactl("list short sink-inputs").empty(); }
  // Whether the game has let go of its sound after the silence: its stream
  // closed (SDL's device) or corked (the server's own stream).
  bool LetGo() const {
    const std::string inputs = Pactl("list sink-inputs");
    return inputs.find("Corked: no") == std::string::npos;
  }
  // What a client of this server needs; SDL chooses its sound driver
  // itself, as on any desktop.
  std::vector<std::string> Client() const {
    return {"XDG_RUNTIME_DIR=" + folder_ + "/run", "HOME=" + folder_, "XDG_CONFIG_HOME=" + folder_ + "/config",
            "SDL_AUDIODRIVER=", "PULSE_SERVER=unix:" + folder_ + "/run/pulse/native"};
  }

 private:
  // What `pactl <args>` printed; empty when it failed.
  std::string Pactl(const std::string& args) const {
    std::string command = "env";
    for (const std::string& e : Client()) command += " '" + e + "'";
    FILE* p = popen((command + " pactl " + args + " 2>/dev/null").c_str(), "r");
    if (!p) return "";
    std::string out;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    return pclose(p) == 0 ? out : "";
  }

  std::string folder_;
  std::unique_ptr<e2e::Program> server_;
  bool ok_ = false;
};

TEST_F(EndToEndTest, PlainGameUnderValgrindHasNoMemoryErrorsOrLeaks) {
  const char* game = std::getenv("TICTACTOE_PLAIN_GAME");
  if (!game || !*game) GTEST_SKIP() << "TICTACTOE_PLAIN_GAME does not name the Release game";
  if (!e2e::HaveTool("valgrind")) GTEST_SKIP() << "valgrind is not installed";

  const struct Log {
    std::string path = ::testing::TempDir() + "tictactoe-valgrind-" + std::to_string(getpid()) + ".log";
    ~Log() { std::remove(path.c_str()); }
  } valgrindLog;
  const std::string& log = valgrindLog.path;
  std::unique_ptr<SoundServer> sound;
  if (e2e::HaveTool("pulseaudio") && e2e::HaveTool("pactl")) {
    sound = std::make_unique<SoundServer>();
    ASSERT_TRUE(sound->Ok()) << "the sound server did not start";
  }
  ASSERT_NO_FATAL_FAILURE(StartDisplay(1024, 768));
  ASSERT_NO_FATAL_FAILURE(StartGame(
      {"valgrind", "--error-exitcode=" + std::to_string(kValgrindFound), "--leak-check=full",
       "--show-leak-kinds=definite", "--errors-for-leak-kinds=definite", "--child-silent-after-fork=yes",
       "--num-callers=30", "--suppressions=" TICTACTOE_SOURCE_DIR "/tests/valgrind.supp", "--log-file=" + log, game},
      sound ? sound->Client() : std::vector<std::string>{}));
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp(kValgrindPatience)) << Contents(log);
  ASSERT_NO_FATAL_FAILURE(Click(Main().ImgAnnTool(1)));
  ASSERT_TRUE(ShowsFrontScreen({}, kValgrindPatience)) << "the cross in cell 1\n" << Contents(log);
  // The game's stream opens for the move's sound and is let go after the
  // silence that follows: corked, or closed where SDL's device plays (the
  // sink changes each time, and SDL asks libpulse about it).
  if (sound) {
    EXPECT_TRUE(e2e::WaitUntil([&] { return sound->HasPlayback(); }, kValgrindPatience)) << "no sound played";
    EXPECT_TRUE(e2e::WaitUntil([&] { return sound->LetGo(); }, kValgrindPatience))
        << "the sound stream kept playing after the silence";
  }
  ASSERT_NO_FATAL_FAILURE(Key("Escape", ui::keys::kEscape));
  auto& exit = model_->forms.form3.E();
  ASSERT_TRUE(ShowsFrontScreen({{&exit.Image6, {exit.Image6.Picture, exit.Image2.Picture, exit.Image3.Picture}}},
                               kValgrindPatience))
      << "the exit screen\n"
      << Contents(log);
  ASSERT_TRUE(display_->Xdo("key Return"));
  const int status = game_->WaitForExit(kValgrindPatience);
  EXPECT_EQ(status, 0) << (status == kValgrindFound ? "valgrind found errors" : "") << "\n" << Contents(log);
}

}  // namespace
