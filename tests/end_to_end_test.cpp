// The real program in a real window: started under the test's X display,
// driven with xdotool, looked at through screenshots of the display.
// Skipped when there is no display or no xdotool.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

bool HaveTool(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The whole display as RGB bytes, through ImageMagick's import.
bool Screenshot(int& width, int& height, std::vector<unsigned char>& rgb) {
  FILE* p = popen("import -silent -window root -depth 8 ppm:- 2>/dev/null", "r");
  if (!p) return false;
  int maxval = 0;
  const bool header = std::fscanf(p, "P6 %d %d %d", &width, &height, &maxval) == 3;
  std::fgetc(p);
  rgb.assign(static_cast<size_t>(width) * height * 3, 0);
  const size_t got = header ? std::fread(rgb.data(), 1, rgb.size(), p) : 0;
  pclose(p);
  return header && got == rgb.size();
}

// Average colour of the square of side 2r+1 around (x, y).
Rgb AverageAt(int x, int y, int r = 6) {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  Rgb sum;
  if (!Screenshot(w, h, rgb)) return sum;
  int n = 0;
  for (int yy = y - r; yy <= y + r; ++yy) {
    for (int xx = x - r; xx <= x + r; ++xx) {
      if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
      const unsigned char* px = &rgb[(static_cast<size_t>(yy) * w + xx) * 3];
      sum.r += px[0];
      sum.g += px[1];
      sum.b += px[2];
      ++n;
    }
  }
  if (n) sum = {sum.r / n, sum.g / n, sum.b / n};
  return sum;
}

// Looks at the display again and again until `seen` holds, for at most
// `seconds`; each look takes a screenshot, which paces the loop.
bool WaitFor(const std::function<bool()>& seen, double seconds = 15) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (seen()) return true;
  }
  return false;
}

void Xdo(const std::string& args) { ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args; }

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    if (!HaveTool("xdotool") || !HaveTool("import")) GTEST_SKIP() << "xdotool or ImageMagick missing";
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    if (!Screenshot(w, h, rgb) || w != 1024 || h != 768) GTEST_SKIP() << "needs a 1024x768 display";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    char* argv[] = {const_cast<char*>(TICTACTOE_GAME_BINARY), nullptr};
    ASSERT_EQ(posix_spawn(&pid_, TICTACTOE_GAME_BINARY, nullptr, nullptr, argv, environ), 0);
  }
  void TearDown() override {
    if (pid_ > 0) kill(pid_, SIGKILL);
    if (!exit_.valid()) exit_ = std::async(std::launch::async, [pid = pid_] { return Reap(pid); });
    exit_.wait();
  }
  // Waits for the program to end by itself; its exit status, or -1.
  int WaitForExit(double seconds = 10) {
    exit_ = std::async(std::launch::async, [pid = pid_] { return Reap(pid); });
    if (exit_.wait_for(std::chrono::duration<double>(seconds)) != std::future_status::ready) return -1;
    pid_ = 0;
    return exit_.get();
  }
  static int Reap(pid_t pid) {
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  pid_t pid_ = 0;
  std::future<int> exit_;
};

// On a 1024 x 768 display the crosses board's cell 1 is centred near
// (602, 376) and the REALLY? question near (512, 350).
TEST_F(EndToEndTest, PlayAMoveThenLeaveThroughTheExitScreen) {
  ASSERT_TRUE(WaitFor([] {
    const Rgb c = AverageAt(602, 376);
    return c.b > 120 && c.b > c.r + 40;  // the blue cell button of a fresh board
  })) << "the main screen did not appear";

  Xdo("mousemove 602 376 click 1");
  ASSERT_TRUE(WaitFor([] {
    const Rgb c = AverageAt(602, 376);
    return c.r > 80 && c.r > c.b + 40;  // the cross on its red tile
  })) << "the cross was not placed";

  Xdo("key Escape");
  ASSERT_TRUE(WaitFor([] {
    const Rgb c = AverageAt(602, 376);
    return c.r < 20 && c.g < 20 && c.b < 20;  // the board is gone: the exit screen is in front
  })) << "the exit screen did not appear";

  Xdo("key Return");  // YES is chosen when the screen opens
  EXPECT_EQ(WaitForExit(), 0);
}

}  // namespace
