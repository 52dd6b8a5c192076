// The window's black background is the X server's: at 3840 x 2160 the WAIT
// and main screens show exactly the game's own frames while the game has
// written only a fraction of its window's pixels (the surface's pages it
// never wrote are not resident), with and without shared memory; and a
// window moved across the game and closed, with no compositor to keep the
// game's pixels, leaves exactly the game's frame behind.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_desktop.h"
#include "tests/e2e/e2e_fixture.h"

namespace {

class ServerBackgroundTest : public EndToEndTest {
 protected:
  void TearDown() override {
    game_.reset();
    watch_.reset();
    session_.reset();
  }

  // The screenshot is the model's front screen composed afresh, pixel for
  // pixel; on failure, where the first difference is and how many there are.
  ::testing::AssertionResult ShowsFrameExactly(double seconds = kPatience) {
    const ui::Bitmap frame = model_->app.RenderAfresh();
    return EventuallyShot([&](const e2e::Screenshot& shot) { return SameAsFrame(shot, frame); }, seconds);
  }

  static ::testing::AssertionResult SameAsFrame(const e2e::Screenshot& shot, const ui::Bitmap& frame) {
    if (shot.width != frame.physicalWidth || shot.height != frame.physicalHeight) {
      return ::testing::AssertionFailure() << "screenshot " << shot.width << "x" << shot.height << ", frame "
                                           << frame.physicalWidth << "x" << frame.physicalHeight;
    }
    long long wrong = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        if (shot.At(x, y) == (frame.PhysicalAt(x, y) & 0xFFFFFFu)) continue;
        if (wrong++ == 0) firstX = x, firstY = y;
      }
    }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ from the game's frame, the first at " << firstX
                                         << "," << firstY << ": " << std::hex << shot.At(firstX, firstY)
                                         << " instead of " << (frame.PhysicalAt(firstX, firstY) & 0xFFFFFFu);
  }

  // Of the game's shared memory segments of at least `bytes` (the window
  // surface SDL shares with the X server), the resident bytes and the size;
  // zero when there is none.
  struct Segment {
    long long size = 0, resident = 0;
  };
  Segment SharedSurface(long long bytes) const {
    std::ifstream smaps("/proc/" + std::to_string(game_->Pid()) + "/smaps");
    Segment found;
    bool inSegment = false;
    for (std::string line; std::getline(smaps, line);) {
      std::istringstream words(line);
      std::string first;
      words >> first;
      if (first.find('-') != std::string::npos && first.find(':') == std::string::npos) {
        // A mapping's first line: its address range, then its name last.
        const auto from = std::stoull(first.substr(0, first.find('-')), nullptr, 16);
        const auto to = std::stoull(first.substr(first.find('-') + 1), nullptr, 16);
        inSegment = line.find("/SYSV") != std::string::npos && to - from >= static_cast<unsigned long long>(bytes);
        if (inSegment) found.size += static_cast<long long>(to - from);
      } else if (inSegment && first == "Rss:") {
        long long kb = 0;
        words >> kb;
        found.resident += kb * 1024;
      }
    }
    return found;
  }

  void ShowsScreensAt3840x2160(bool sharedMemory);

  std::unique_ptr<e2e::DesktopSession> session_;
  std::unique_ptr<e2e::DesktopWatch> watch_;
};

// 3840 x 2160 at 4x: the WAIT screen, then the main screen, each pixel for
// pixel; through shared memory the surface's resident pages stay under a
// third of the window.
void ServerBackgroundTest::ShowsScreensAt3840x2160(bool sharedMemory) {
  constexpr int kWidth = 3840, kHeight = 2160;
  scale_ = 4;
  model_ = std::make_unique<e2e::Model>(kWidth / scale_, kHeight / scale_, scale_);
  std::vector<std::string> options;
  if (!sharedMemory) options = {"-extension", "MIT-SHM"};
  display_ = std::make_unique<e2e::VirtualDisplay>(kWidth, kHeight, 24, options);
  ASSERT_TRUE(display_->Ok()) << "Xvfb did not start";
  ASSERT_NO_FATAL_FAILURE(StartGame({TICTACTOE_GAME_BINARY}, {}));

  const long long window = 4LL * kWidth * kHeight;
  auto expectFewPagesWritten = [&](const char* screen) {
    if (!sharedMemory) return;
    const Segment surface = SharedSurface(window);
    ASSERT_GE(surface.size, window) << "no shared window surface in the game";
    std::printf("%s: %.1f MiB of the %.1f MiB window surface resident (%.0f %%)\n", screen,
                static_cast<double>(surface.resident) / (1 << 20), static_cast<double>(surface.size) / (1 << 20),
                100.0 * static_cast<double>(surface.resident) / static_cast<double>(surface.size));
    EXPECT_LT(surface.resident, window / 3) << screen;
  };

  model_->forms.Start();
  ASSERT_TRUE(ShowsFrameExactly()) << "the WAIT screen";
  ASSERT_NO_FATAL_FAILURE(expectFewPagesWritten("WAIT screen"));
  model_->backend.Advance(2500);
  ASSERT_TRUE(ShowsFrameExactly()) << "the main screen";
  ASSERT_NO_FATAL_FAILURE(expectFewPagesWritten("main screen"));
}

TEST_F(ServerBackgroundTest, ScreensAt3840x2160WriteOnlyWhatTheyDraw) { ShowsScreensAt3840x2160(true); }

// A remote display has no shared memory: every pixel goes along the connection.
TEST_F(ServerBackgroundTest, ScreensAt3840x2160WithoutSharedMemory) { ShowsScreensAt3840x2160(false); }

// Under xfwm4 with no compositor, the server keeps no copy of a covered
// window: an xlogo moved across the main screen in steps and then closed
// uncovers the game again and again, and the game puts back what it drew.
TEST_F(ServerBackgroundTest, AWindowMovedAcrossAndClosedUnderXfwm4LeavesTheFrame) {
  if (!e2e::HaveTool("xfwm4") || !e2e::HaveTool("xlogo") || !e2e::HaveTool("dbus-daemon")) {
    GTEST_SKIP() << "needs xfwm4, xlogo and dbus-daemon";
  }
  ASSERT_NO_FATAL_FAILURE(StartDisplay(1024, 768));
  session_ = std::make_unique<e2e::DesktopSession>(std::vector<std::string>{"DISPLAY=" + display_->Name()});
  ASSERT_TRUE(session_->Ok()) << "the session bus did not start";
  watch_ = std::make_unique<e2e::DesktopWatch>(display_->Name());
  ASSERT_TRUE(watch_->Ok());
  session_->Start({"xfwm4", "--compositor=off"}, "manager.log");
  ASSERT_TRUE(watch_->WaitFor([&] { return watch_->WindowManagerRunning(); }, kPatience)) << "xfwm4 did not start";

  ASSERT_NO_FATAL_FAILURE(StartGame({TICTACTOE_GAME_BINARY}, session_->Environment()));
  unsigned long game = 0;
  ASSERT_TRUE(watch_->WaitFor([&] { return (game = watch_->ClientNamed("Tic-Tac-Toe")) != 0; }, kPatience));
  model_->forms.Start();
  model_->backend.Advance(2500);
  ASSERT_TRUE(ShowsFrameExactly()) << "the main screen";

  session_->Start({"xlogo", "-geometry", "300x300+40+40"}, "xlogo.log");
  unsigned long logo = 0;
  ASSERT_TRUE(watch_->WaitFor([&] { return (logo = watch_->ClientNamed("xlogo")) != 0; }, kPatience))
      << "no xlogo window";
  ASSERT_TRUE(display_->Xdo("windowraise " + std::to_string(logo)));
  // The logo shows over the game: the screen is not the game's frame.
  const ui::Bitmap frame = model_->app.RenderAfresh();
  ASSERT_TRUE(e2e::WaitUntil([&] { return !SameAsFrame(display_->Take(), frame); }, kPatience))
      << "xlogo never showed over the game";

  for (int step = 1; step <= 6; ++step) {
    const e2e::Placement before = watch_->PlaceOf(logo);
    const int x = 40 + step * 110, y = 40 + step * 60;
    ASSERT_TRUE(
        display_->Xdo("windowmove " + std::to_string(logo) + " " + std::to_string(x) + " " + std::to_string(y)));
    EXPECT_TRUE(watch_->WaitFor([&] { return !(watch_->PlaceOf(logo) == before); }, kPatience))
        << "xlogo did not move at step " << step;
  }
  ASSERT_TRUE(display_->Xdo("windowkill " + std::to_string(logo)));
  ASSERT_TRUE(watch_->WaitFor([&] { return watch_->ClientNamed("xlogo") == 0; }, kPatience)) << "xlogo stayed";
  EXPECT_TRUE(ShowsFrameExactly()) << "the main screen after xlogo went";
  EXPECT_TRUE(game_->Running());
}

}  // namespace
