// The game under real window managers, each on a private X display with a
// session of its own: the game covers the whole screen, panels included,
// a move by mouse shows, and Alt+Tab to another program and back leaves it
// full screen with the pointer as its screen wants it, and the click that
// brings the game back from another program places its cross. Once more
// through XWayland under weston's headless backend.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "tests/e2e_desktop.h"
#include "tests/e2e_fixture.h"

namespace {

namespace keys = ui::keys;

constexpr char kGameTitle[] = "Tic-Tac-Toe";
constexpr char kOtherTitle[] = "Another program";
constexpr unsigned long kOtherColour = 0xFF00FF;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// Taller than any panel these desktops put at the top or bottom.
constexpr int kPanelRows = 48;

struct WindowManager {
  std::vector<std::string> manager;
  std::vector<std::string> panel;  // empty: none
};

class WindowManagerTest : public EndToEndTest {
 protected:
  // The game and the connections first, then the session; the X server
  // last, unless it is XWayland, which goes with weston.
  void TearDown() override {
    game_.reset();
    watch_.reset();
    if (xwayland_) display_.reset();
    session_.reset();
  }

  void SetUp() override {
    EndToEndTest::SetUp();
    if (!e2e::HaveTool("dbus-daemon")) GTEST_SKIP() << "needs dbus-daemon";
  }

  // Xvfb, a session with the window manager and its panel, another
  // program's window, then the game through its WAIT screen.
  void StartOn(const WindowManager& wm);
  // The game's window full screen over the whole display: the window
  // manager's state, its place, and where a panel would be, the game's own
  // pixels.
  void ExpectCoversScreen(const std::string& when);
  // Alt+Tab to the other program, which comes to the front, and back.
  void SwitchAwayAndBack();
  bool AltTabTo(unsigned long window);
  void PlayAndSwitch();
  // Another program is given the focus; a click on a cell of the crosses
  // board both brings the game back and places the cross.
  void ClickBackFromAnotherProgram();

  std::unique_ptr<e2e::DesktopSession> session_;
  std::unique_ptr<e2e::DesktopWatch> watch_;
  unsigned long gameWindow_ = 0;
  unsigned long other_ = 0;
  bool xwayland_ = false;
};

void WindowManagerTest::StartOn(const WindowManager& wm) {
  if (!e2e::HaveTool(wm.manager[0].c_str()) || (!wm.panel.empty() && !e2e::HaveTool(wm.panel[0].c_str()))) {
    GTEST_SKIP() << "needs " << wm.manager[0] << (wm.panel.empty() ? "" : " and " + wm.panel[0]);
  }
  ASSERT_NO_FATAL_FAILURE(StartDisplay(kWidth, kHeight));
  session_ = std::make_unique<e2e::DesktopSession>(std::vector<std::string>{"DISPLAY=" + display_->Name()});
  ASSERT_TRUE(session_->Ok()) << "the session bus did not start";
  watch_ = std::make_unique<e2e::DesktopWatch>(display_->Name());
  ASSERT_TRUE(watch_->Ok());

  session_->Start(wm.manager, "manager.log");
  ASSERT_TRUE(watch_->WaitFor([&] { return watch_->WindowManagerRunning(); }, kPatience))
      << wm.manager[0] << " did not take the screen";
  if (!wm.panel.empty()) {
    session_->Start(wm.panel, "panel.log");
    ASSERT_TRUE(watch_->WaitFor([&] { return watch_->PanelReserved(); }, kPatience))
        << wm.panel[0] << " did not take its place on the screen";
  }
  other_ = watch_->OpenWindow(kOtherTitle, 320, 240, kOtherColour);
  ASSERT_TRUE(watch_->WaitFor([&] { return watch_->ClientNamed(kOtherTitle) == other_; }, kPatience))
      << "the window manager did not take the other program's window";

  ASSERT_NO_FATAL_FAILURE(StartGame({TICTACTOE_GAME_BINARY}, session_->Environment()));
  ASSERT_TRUE(watch_->WaitFor([&] { return (gameWindow_ = watch_->ClientNamed(kGameTitle)) != 0; }, kPatience))
      << "no window of the game";
  // Alone on black all over: no panel shows.
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
  ASSERT_NO_FATAL_FAILURE(ExpectCoversScreen("at start"));
  EXPECT_TRUE(watch_->WaitFor([&] { return watch_->ActiveWindow() == gameWindow_; }, kPatience))
      << "the game is not the active window at start";
}

void WindowManagerTest::ExpectCoversScreen(const std::string& when) {
  EXPECT_TRUE(watch_->WaitFor(
      [&] {
        return watch_->FullScreen(gameWindow_) && watch_->PlaceOf(gameWindow_) == e2e::Placement{0, 0, kWidth, kHeight};
      },
      kPatience))
      << "not full screen " << when << ": at " << watch_->PlaceOf(gameWindow_).x << ","
      << watch_->PlaceOf(gameWindow_).y << " size " << watch_->PlaceOf(gameWindow_).width << "x"
      << watch_->PlaceOf(gameWindow_).height
      << (watch_->FullScreen(gameWindow_) ? "" : ", not in the full-screen state");
  const ui::Bitmap model = model_->app.RenderAfresh();
  int mismatch = -1;
  EXPECT_TRUE(e2e::WaitUntil(
      [&] {
        const e2e::Screenshot shot = display_->Take();
        if (shot.width != kWidth || shot.height != kHeight) return false;
        for (int y = 0; y < kHeight; y = y == kPanelRows - 1 ? kHeight - kPanelRows : y + 1) {
          for (int x = 0; x < kWidth; ++x) {
            if (shot.At(x, y) != (model.At(x, y) & 0xFFFFFFu)) {
              mismatch = y;
              return false;
            }
          }
        }
        return true;
      },
      kPatience))
      << "the top and bottom rows do not show the game " << when << " (first wrong row " << mismatch << ")";
}

// Alt+Tab until `window` is active. The window managers now and then miss
// a synthetic Alt+Tab that comes right after a click (mutter and openbox,
// about one in ten); a player would press it again, and so does the test,
// at most three times, each after waiting long enough for any window
// manager to have acted on the one before.
bool WindowManagerTest::AltTabTo(unsigned long window) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!display_->Xdo("keydown alt") || !display_->Xdo("key Tab") || !display_->Xdo("keyup alt")) return false;
    if (watch_->WaitFor([&] { return watch_->ActiveWindow() == window; }, kPatience / 4)) return true;
  }
  return false;
}

void WindowManagerTest::SwitchAwayAndBack() {
  ASSERT_TRUE(AltTabTo(other_)) << "Alt+Tab did not switch to the other program: active " << watch_->ActiveWindow()
                                << ", game " << gameWindow_ << ", other " << other_;
  ASSERT_TRUE(e2e::WaitUntil(
      [&] {
        const e2e::Placement place = watch_->PlaceOf(other_);
        const e2e::Screenshot shot = display_->Take();
        const int x = place.x + place.width / 2, y = place.y + place.height / 2;
        return place.width > 0 && x < shot.width && y < shot.height && shot.At(x, y) == kOtherColour;
      },
      kPatience))
      << "the other program did not come to the front";
  ASSERT_TRUE(AltTabTo(gameWindow_)) << "Alt+Tab did not switch back to the game";
}

void WindowManagerTest::PlayAndSwitch() {
  EXPECT_TRUE(watch_->WaitFor([&] { return watch_->PointerVisible(); }, kPatience)) << "no pointer on the main screen";
  ASSERT_NO_FATAL_FAILURE(Click(Main().ImgAnnTool(5)));
  model_->backend.Advance(500);  // the computer's answer
  ASSERT_TRUE(ShowsFrontScreen()) << "the cross in cell 5 and the computer's answer";

  ASSERT_NO_FATAL_FAILURE(SwitchAwayAndBack());
  ASSERT_TRUE(ShowsFrontScreen()) << "the main screen after switching back";
  ASSERT_NO_FATAL_FAILURE(ExpectCoversScreen("after switching back to the main screen"));
  EXPECT_TRUE(watch_->WaitFor([&] { return watch_->PointerVisible(); }, kPatience))
      << "no pointer on the main screen after switching back";

  // The help screen hides the pointer, and still does after a switch.
  ASSERT_NO_FATAL_FAILURE(Key("F1", keys::kF1));
  ASSERT_TRUE(ShowsFrontScreen({}, kPatience, /*blackElsewhere=*/true)) << "help after F1";
  EXPECT_TRUE(watch_->WaitFor([&] { return !watch_->PointerVisible(); }, kPatience)) << "a pointer on the help screen";
  ASSERT_NO_FATAL_FAILURE(SwitchAwayAndBack());
  ASSERT_TRUE(ShowsFrontScreen({}, kPatience, /*blackElsewhere=*/true)) << "help after switching back";
  EXPECT_TRUE(watch_->WaitFor([&] { return !watch_->PointerVisible(); }, kPatience))
      << "a pointer on the help screen after switching back";
  ASSERT_NO_FATAL_FAILURE(Key("Escape", keys::kEscape));
  ASSERT_TRUE(ShowsFrontScreen()) << "the main screen after the help screen";
  EXPECT_TRUE(watch_->WaitFor([&] { return watch_->PointerVisible(); }, kPatience))
      << "no pointer on the main screen after the help screen";

  // A new game: the WAIT screen hides the pointer, the next main screen
  // shows it again.
  ASSERT_NO_FATAL_FAILURE(Key("Return", keys::kEnter));
  EXPECT_TRUE(watch_->WaitFor([&] { return !watch_->PointerVisible(); }, kPatience)) << "a pointer on the WAIT screen";
  model_->backend.Advance(2500);
  ASSERT_TRUE(ShowsFrontScreen()) << "the new game's main screen";
  ASSERT_NO_FATAL_FAILURE(ExpectCoversScreen("in the new game"));
  EXPECT_TRUE(watch_->WaitFor([&] { return watch_->PointerVisible(); }, kPatience))
      << "no pointer on the new game's main screen";
}

void WindowManagerTest::ClickBackFromAnotherProgram() {
  // In the top-left corner, away from the boards.
  ASSERT_TRUE(display_->Xdo("windowmove --sync " + std::to_string(other_) + " 0 0"));
  ASSERT_TRUE(display_->Xdo("windowactivate --sync " + std::to_string(other_)));
  ASSERT_TRUE(watch_->WaitFor([&] { return watch_->ActiveWindow() == other_; }, kPatience))
      << "the other program did not get the focus";
  ASSERT_NO_FATAL_FAILURE(Click(Main().ImgAnnTool(5)));
  EXPECT_TRUE(watch_->WaitFor([&] { return watch_->ActiveWindow() == gameWindow_; }, kPatience))
      << "the click did not bring the game back";
  model_->backend.Advance(500);  // the computer's answer
  EXPECT_TRUE(ShowsFrontScreen()) << "the cross in cell 5 from the click that brought the game back";
}

TEST_F(WindowManagerTest, Xfwm4WithXfcePanel) {
  ASSERT_NO_FATAL_FAILURE(StartOn({{"xfwm4"}, {"xfce4-panel"}}));
  PlayAndSwitch();
}

TEST_F(WindowManagerTest, Mutter) {
  ASSERT_NO_FATAL_FAILURE(StartOn({{"mutter", "--x11", "--replace"}, {}}));
  PlayAndSwitch();
}

TEST_F(WindowManagerTest, OpenboxWithTint2) {
  ASSERT_NO_FATAL_FAILURE(StartOn({{"openbox"}, {"tint2"}}));
  PlayAndSwitch();
}

TEST_F(WindowManagerTest, TheClickThatActivatesTheGameCountsUnderXfwm4) {
  ASSERT_NO_FATAL_FAILURE(StartOn({{"xfwm4"}, {"xfce4-panel"}}));
  ClickBackFromAnotherProgram();
}

TEST_F(WindowManagerTest, TheClickThatActivatesTheGameCountsUnderOpenbox) {
  ASSERT_NO_FATAL_FAILURE(StartOn({{"openbox"}, {"tint2"}}));
  ClickBackFromAnotherProgram();
}

// weston's X window manager makes the game's window full screen on its one
// output; XWayland's root window shows nothing, so the screenshots are of
// the game's window.
TEST_F(WindowManagerTest, XWaylandUnderWeston) {
  if (!e2e::HaveTool("weston") || !e2e::HaveTool("Xwayland")) GTEST_SKIP() << "needs weston and Xwayland";
  model_ = std::make_unique<e2e::Model>(kWidth, kHeight);
  session_ = std::make_unique<e2e::DesktopSession>(std::vector<std::string>{});
  ASSERT_TRUE(session_->Ok()) << "the session bus did not start";
  const std::string log = session_->Folder() + "/weston.log";
  session_->Start({"weston", "--backend=headless-backend.so", "--xwayland", "--width=" + std::to_string(kWidth),
                   "--height=" + std::to_string(kHeight), "--idle-time=0", "--socket=tictactoe-test", "--log=" + log},
                  "weston.out");
  const std::string name = e2e::WaitForLine(log, "xserver listening on display ", kPatience);
  ASSERT_FALSE(name.empty()) << "weston did not start XWayland";
  xwayland_ = true;
  display_ = std::make_unique<e2e::VirtualDisplay>(name);
  ASSERT_TRUE(display_->Ok()) << "no connection to XWayland on " << name;
  watch_ = std::make_unique<e2e::DesktopWatch>(name);
  ASSERT_TRUE(watch_->Ok());

  // weston's headless backend has no pointer to park.
  ASSERT_NO_FATAL_FAILURE(StartGame({TICTACTOE_GAME_BINARY}, session_->Environment(), "", /*parkPointer=*/false));
  ASSERT_TRUE(watch_->WaitFor([&] { return (gameWindow_ = watch_->ClientNamed(kGameTitle)) != 0; }, kPatience))
      << "no window of the game";
  display_->ShootWindow(gameWindow_);
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
  EXPECT_TRUE(watch_->WaitFor(
      [&] {
        return watch_->FullScreen(gameWindow_) && watch_->PlaceOf(gameWindow_) == e2e::Placement{0, 0, kWidth, kHeight};
      },
      kPatience))
      << "the game's window is not full screen";
  ASSERT_NO_FATAL_FAILURE(Key("KP_5", keys::kNumpad0 + 5));
  model_->backend.Advance(500);
  EXPECT_TRUE(ShowsFrontScreen()) << "the cross in cell 5 and the computer's answer";
}

}  // namespace
