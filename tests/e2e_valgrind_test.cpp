// The game as players get it (the Release build, without sanitizers) under
// valgrind in a real window: start-up, a move, the exit screen and YES.
// Valgrind must report no memory error and nothing definitely lost, apart
// from what the system libraries keep (tests/valgrind.supp). Skipped unless
// TICTACTOE_PLAIN_GAME names that build, as `tools/setup test` does.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/keys.h"
#include "tests/e2e_fixture.h"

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

TEST_F(EndToEndTest, PlainGameUnderValgrindHasNoMemoryErrorsOrLeaks) {
  const char* game = std::getenv("TICTACTOE_PLAIN_GAME");
  if (!game || !*game) GTEST_SKIP() << "TICTACTOE_PLAIN_GAME does not name the Release game";
  if (!e2e::HaveTool("valgrind")) GTEST_SKIP() << "valgrind is not installed";

  const struct Log {
    std::string path = ::testing::TempDir() + "tictactoe-valgrind-" + std::to_string(getpid()) + ".log";
    ~Log() { std::remove(path.c_str()); }
  } valgrindLog;
  const std::string& log = valgrindLog.path;
  ASSERT_NO_FATAL_FAILURE(Launch(
      1024, 768,
      {"valgrind", "--error-exitcode=" + std::to_string(kValgrindFound), "--leak-check=full",
       "--show-leak-kinds=definite", "--errors-for-leak-kinds=definite", "--child-silent-after-fork=yes",
       "--num-callers=30", "--suppressions=" TICTACTOE_SOURCE_DIR "/tests/valgrind.supp", "--log-file=" + log, game}));
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp(kValgrindPatience)) << Contents(log);
  ASSERT_NO_FATAL_FAILURE(Click(Main().ImgAnnTool(1)));
  ASSERT_TRUE(ShowsFrontScreen({}, kValgrindPatience)) << "the cross in cell 1\n" << Contents(log);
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
