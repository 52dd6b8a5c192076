// The game under real window managers, each on a private X display with a
// session of its own: the game covers the whole screen, panels included,
// a move by mouse shows, and Alt+Tab to another program and back leaves it
// full screen with the pointer as its screen wants it, and the click that
// brings the game back from another program places its cross. Under i3,
// and sway through XWayland, which drop the full screen when another window
// gets the focus, the game is full screen again once it has the focus back.
// Once more through XWayland under weston's headless backend.

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "tests/e2e/e2e_desktop.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/support/lanes.h"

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
  // Readies the session for the window manager before it starts, where it
  // needs a configuration of the session's own.
  std::function<void(const e2e::DesktopSession&)> prepare = nullptr;
};

// Each case starts an X server of its own, a session bus, a window manager
// and its panel.
TEST_LANE(WindowManagerTest, lanes::Long(240, 8));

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

  // Xvfb of width x height, a session with the window manager and its
  // panel, another program's window, then the game through its WAIT screen.
  void StartOn(const WindowManager& wm, int width = kWidth, int height = kHeight);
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
  // The window manager drops the game's full screen when another window
  // gets the focus (`focusCommand`, with a window's criteria after it,
  // moves the focus); with the focus back the game covers the screen again,
  // lays its next screen out for it, and takes a click.
  void FullScreenAgainWithTheFocusBack(const std::vector<std::string>& focusCommand);
  // sway, headless, with XWayland, a session of its own, another program's
  // window, and the game on X through its WAIT screen.
  void StartSwayWithXWayland(int width, int height);

  // How long a window manager may take to give a new window the focus,
  // where it gives it at all.
  static constexpr double kFocusPatience = 5;

  std::unique_ptr<e2e::DesktopSession> session_;
  std::unique_ptr<e2e::DesktopWatch> watch_;
  unsigned long gameWindow_ = 0;
  unsigned long other_ = 0;
  std::string swaySocket_;  // sway's IPC socket, for swaymsg -s
  bool xwayland_ = false;
  int width_ = kWidth;
  int height_ = kHeight;
};

void WindowManagerTest::StartOn(const WindowManager& wm, int width, int height) {
  if (!e2e::HaveTool(wm.manager[0].c_str()) || (!wm.panel.empty() && !e2e::HaveTool(wm.panel[0].c_str()))) {
    GTEST_SKIP() << "needs " << wm.manager[0] << (wm.panel.empty() ? "" : " and " + wm.panel[0]);
  }
  width_ = width;
  height_ = height;
  ASSERT_NO_FATAL_FAILURE(StartDisplay(width_, height_));
  session_ = std::make_unique<e2e::DesktopSession>(std::vector<std::string>{"DISPLAY=" + display_->Name()});
  ASSERT_TRUE(session_->Ok()) << "the session bus did not start";
  watch_ = std::make_unique<e2e::DesktopWatch>(display_->Name());
  ASSERT_TRUE(watch_->Ok());

  if (wm.prepare) wm.prepare(*session_);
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
  // The window manager gives the other program the focus as it comes: the
  // game, started before that is done, could see it taken from under it.
  watch_->WaitFor([&] { return watch_->ActiveWindow() == other_; }, kFocusPatience);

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
        return watch_->FullScreen(gameWindow_) && watch_->PlaceOf(gameWindow_) == e2e::Placement{0, 0, width_, height_};
      },
      kPatience))
      << "not full screen " << when << ": at " << watch_->PlaceOf(gameWindow_).x << ","
      << watch_->PlaceOf(gameWindow_).y << " size " << watch_->PlaceOf(gameWindow_).width << "x"
      << watch_->PlaceOf(gameWindow_).height
      << (watch_->FullScreen(gameWindow_) ? "" : ", not in the full-screen state");
  const ui::Bitmap model = model_->app.RenderAfresh();
  const ::testing::AssertionResult covered = EventuallyShot([&](const e2e::Screenshot& shot) {
    if (shot.width != width_ || shot.height != height_) {
      return ::testing::AssertionFailure() << "the screen is " << shot.width << "x" << shot.height;
    }
    for (int y = 0; y < height_; y = y == kPanelRows - 1 ? height_ - kPanelRows : y + 1) {
      for (int x = 0; x < width_; ++x) {
        if (shot.At(x, y) != (model.PhysicalAt(x, y) & 0xFFFFFFu)) {
          return ::testing::AssertionFailure()
                 << "the top and bottom rows do not show the game (first wrong row " << y << ")";
        }
      }
    }
    return ::testing::AssertionSuccess();
  });
  EXPECT_TRUE(covered) << when;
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
  const ::testing::AssertionResult front = EventuallyShot([&](const e2e::Screenshot& shot) {
    const e2e::Placement place = watch_->PlaceOf(other_);
    const int x = place.x + place.width / 2, y = place.y + place.height / 2;
    if (place.width > 0 && x < shot.width && y < shot.height && shot.At(x, y) == kOtherColour) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the other program did not come to the front";
  });
  ASSERT_TRUE(front);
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

void WindowManagerTest::FullScreenAgainWithTheFocusBack(const std::vector<std::string>& focusCommand) {
  // The focus moved as a player moves it (the window manager's "focus"
  // command, bound to keys and clicks), through its own socket.
  auto focus = [&](unsigned long window, const std::string& log) {
    std::vector<std::string> command = focusCommand;
    command.push_back("[id=" + std::to_string(window) + "] focus");
    return session_->Start(command, log).WaitForExit(kPatience) == 0 &&
           watch_->WaitFor([&] { return watch_->ActiveWindow() == window; }, kPatience);
  };
  ASSERT_TRUE(focus(other_, "focus-other.log")) << "the other program did not get the focus";
  ASSERT_TRUE(watch_->WaitFor([&] { return !watch_->FullScreen(gameWindow_); }, kPatience))
      << "the game stayed full screen beside the other program's window";
  ASSERT_TRUE(focus(gameWindow_, "focus-game.log")) << "the game did not get the focus back";
  ASSERT_NO_FATAL_FAILURE(ExpectCoversScreen("with the focus back"));

  ASSERT_NO_FATAL_FAILURE(Key("Return", keys::kEnter));
  model_->forms.Start();
  model_->backend.Advance(2500);
  ASSERT_TRUE(ShowsFrontScreen()) << "the new game's main screen, laid out for the whole screen";
  ASSERT_NO_FATAL_FAILURE(Click(Main().ImgAnnTool(5)));
  ASSERT_FALSE(Main().ImgAnnTool(5).Visible) << "the model placed no cross";
  model_->backend.Advance(500);
  EXPECT_TRUE(ShowsFrontScreen()) << "the cross in cell 5 and the computer's answer";
}

// i3 takes a full-screen window out of full screen when another window on
// its workspace gets the focus, and leaves it tiled, half the screen, when
// it gets the focus back. The game then asks for full screen again: it
// covers the screen, its next screen is laid out for all of it (1920 x 1080
// at 2x, not the tile's 960 x 1080 at 1x), and a click on a cell lands.
TEST_F(WindowManagerTest, UnderI3TheGameIsFullScreenAgainWhenItGetsTheFocusBack) {
  std::string socket;
  ASSERT_NO_FATAL_FAILURE(StartOn(
      {{"i3"}, {}, [&](const e2e::DesktopSession& session) { socket = e2e::ConfigureI3(session); }}, 1920, 1080));
  ASSERT_EQ(scale_, 2);
  FullScreenAgainWithTheFocusBack({"i3-msg", "-s", socket});
}

// sway does the same to an X window through XWayland: the game, on X there
// (SDL_VIDEODRIVER=x11 beside sway's own Wayland display), is full screen
// again once it has the focus back.
TEST_F(WindowManagerTest, UnderSwayThroughXWaylandTheGameIsFullScreenAgainWhenItGetsTheFocusBack) {
  ASSERT_NO_FATAL_FAILURE(StartSwayWithXWayland(1920, 1080));
  if (IsSkipped()) return;
  ASSERT_EQ(scale_, 2);
  FullScreenAgainWithTheFocusBack({"swaymsg", "-s", swaySocket_});
}

void WindowManagerTest::StartSwayWithXWayland(int width, int height) {
  for (const char* tool : {"sway", "swaymsg", "Xwayland", "xhost", getuid() == 0 ? "setpriv" : "sh"}) {
    if (!e2e::HaveTool(tool)) GTEST_SKIP() << "needs " << tool;
  }
  session_ = std::make_unique<e2e::DesktopSession>(std::vector<std::string>{"DISPLAY=", "WAYLAND_DISPLAY="});
  ASSERT_TRUE(session_->Ok()) << "the session bus did not start";
  const std::string folder = session_->Folder();
  // Once XWayland is up, sway's first client lets the test's user onto it
  // and writes down where sway's sockets are.
  const std::string found = folder + "/runtime/sockets";
  const passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  std::ofstream(folder + "/sway.conf") << "xwayland enable\n"
                                       << "focus_follows_mouse no\n"
                                       << "output HEADLESS-1 resolution " << width << "x" << height << " scale 1\n"
                                       << "exec sh -c 'xhost +si:localuser:" << user->pw_name
                                       << " && printf \"display %s\\nwayland %s\\nipc %s\\n\" \"$DISPLAY\" "
                                       << "\"$WAYLAND_DISPLAY\" \"$SWAYSOCK\" >" << found << "'\n";
  chmod((folder + "/sway.conf").c_str(), 0644);
  std::vector<std::string> argv{"env", "WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1",
                                "WLR_HEADLESS_OUTPUTS=1"};
  if (getuid() == 0) {
    // sway refuses to run as root: it runs as nobody, its runtime folder
    // and home its own, the session's folder only letting it through.
    const passwd* nobody = getpwnam("nobody");
    const group* nogroup = getgrnam("nogroup");
    ASSERT_TRUE(nobody && nogroup) << "no user nobody";
    chmod(folder.c_str(), 0711);
    for (const char* own : {"/runtime", "/home", "/config", "/cache", "/data"}) {
      ASSERT_EQ(chown((folder + own).c_str(), nobody->pw_uid, nogroup->gr_gid), 0) << own;
    }
    argv.insert(argv.end(), {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
  }
  argv.insert(argv.end(), {"sway", "-c", folder + "/sway.conf"});
  session_->Start(argv, "sway.log");
  swaySocket_ = e2e::WaitForLine(found, "ipc ", kPatience);
  ASSERT_FALSE(swaySocket_.empty()) << "sway did not start XWayland";
  const std::string name = e2e::WaitForLine(found, "display ", kPatience);
  const std::string wayland = e2e::WaitForLine(found, "wayland ", kPatience);

  width_ = width;
  height_ = height;
  scale_ = ui::WholeScaleFor(width, height);
  model_ = std::make_unique<e2e::Model>(width / scale_, height / scale_, scale_);
  xwayland_ = true;
  display_ = std::make_unique<e2e::VirtualDisplay>(name);
  ASSERT_TRUE(display_->Ok()) << "no connection to XWayland on " << name;
  watch_ = std::make_unique<e2e::DesktopWatch>(name);
  ASSERT_TRUE(watch_->Ok());
  ASSERT_TRUE(watch_->WaitFor([&] { return watch_->WindowManagerRunning(); }, kPatience))
      << "sway's X window manager did not take the screen";
  other_ = watch_->OpenWindow(kOtherTitle, 320, 240, kOtherColour);
  ASSERT_TRUE(watch_->WaitFor([&] { return watch_->ClientNamed(kOtherTitle) == other_; }, kPatience))
      << "sway did not take the other program's window";

  // The session's variables but its empty DISPLAY: the game on XWayland,
  // told to use X though sway's own display is named too.
  std::vector<std::string> environment;
  for (const std::string& entry : session_->Environment()) {
    if (!entry.starts_with("DISPLAY=")) environment.push_back(entry);
  }
  environment.insert(environment.end(), {"WAYLAND_DISPLAY=" + wayland, "SDL_VIDEODRIVER=x11"});
  ASSERT_NO_FATAL_FAILURE(StartGame({TICTACTOE_GAME_BINARY}, environment));
  ASSERT_TRUE(watch_->WaitFor([&] { return (gameWindow_ = watch_->ClientNamed(kGameTitle)) != 0; }, kPatience))
      << "no window of the game";
  // XWayland's root window shows nothing of the windows on it.
  display_->ShootWindow(gameWindow_);
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
  ASSERT_NO_FATAL_FAILURE(ExpectCoversScreen("at start"));
  EXPECT_TRUE(watch_->WaitFor([&] { return watch_->ActiveWindow() == gameWindow_; }, kPatience))
      << "the game is not the active window at start";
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

// The smallest rectangle of a frame holding every pixel that is not black.
ui::PhysicalRect Drawn(int width, int height, const std::function<std::uint32_t(int, int)>& at) {
  ui::PhysicalRect box;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if ((at(x, y) & 0xFFFFFFu) != 0) box = ui::Union(box, {x, y, 1, 1});
    }
  }
  return box;
}

// On a 1080p desktop the game lays its screens out on 960 x 540 and shows
// each layout pixel as 2 x 2 physical pixels: the main screen fills twice the
// rectangle it takes at 1x, its pictures are their finer drawings, a click
// on a cell where it shows places the cross, and a tooltip's text is drawn
// from glyphs made for that size, not doubled.
TEST_F(WindowManagerTest, Xfwm4On1080pShowsTheGameAtTwiceTheSize) {
  ASSERT_NO_FATAL_FAILURE(StartOn({{"xfwm4"}, {"xfce4-panel"}}, 1920, 1080));
  ASSERT_EQ(scale_, 2);
  EXPECT_EQ(Main().Image5.Picture.get()->PixelsFor(2).scale, 2) << "the title has no finer drawing";

  TestGame<> single(960, 540);
  single.StartGame();
  const ui::Bitmap once = single.app.RenderAfresh();
  const ui::PhysicalRect expected =
      Drawn(once.physicalWidth, once.physicalHeight, [&](int x, int y) { return once.PhysicalAt(x, y); });
  const ::testing::AssertionResult twice = EventuallyShot([&](const e2e::Screenshot& shot) {
    const ui::PhysicalRect shown = Drawn(shot.width, shot.height, [&](int x, int y) { return shot.At(x, y); });
    // The finer drawings' soft edges may end a physical pixel inside the
    // 1x pictures' edges.
    auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
    if (near(shown.x, expected.x * 2) && near(shown.y, expected.y * 2) &&
        near(shown.x + shown.w, (expected.x + expected.w) * 2) &&
        near(shown.y + shown.h, (expected.y + expected.h) * 2)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the main screen takes " << shown.w << "x" << shown.h << " at " << shown.x
                                         << "," << shown.y << ", not twice " << expected.w << "x" << expected.h
                                         << " at " << expected.x << "," << expected.y;
  });
  EXPECT_TRUE(twice);

  ASSERT_NO_FATAL_FAILURE(Click(Main().ImgAnnTool(5)));
  ASSERT_FALSE(Main().ImgAnnTool(5).Visible);
  model_->backend.Advance(500);
  ASSERT_TRUE(ShowsFrontScreen()) << "the cross in cell 5 and the computer's answer, in their finer drawings";

  // The pointer rests on the Easy square: after half a second its tooltip.
  const ui::Element& easy = Main().Image23;
  const int x = ui::TwipsToPixels(easy.ScreenLeft() + easy.Width / 2);
  const int y = ui::TwipsToPixels(easy.ScreenTop() + easy.Height / 2);
  const ui::Bitmap without = model_->app.RenderAfresh();
  ASSERT_TRUE(display_->Xdo("mousemove " + std::to_string(x * 2) + " " + std::to_string(y * 2)));
  model_->backend.MouseMove(ui::PixelCentreToTwips(x), ui::PixelCentreToTwips(y));
  model_->backend.Advance(500);
  ASSERT_FALSE(model_->app.TooltipText().empty());
  const ui::Bitmap with = model_->app.RenderAfresh();
  const ui::PhysicalRect tip = Drawn(with.physicalWidth, with.physicalHeight, [&](int px, int py) {
    return with.PhysicalAt(px, py) == without.PhysicalAt(px, py) ? 0u : 0xFFFFFFu;
  });
  ASSERT_FALSE(tip.Empty());
  const ::testing::AssertionResult tooltip = EventuallyShot([&](const e2e::Screenshot& shot) {
    int mismatch = 0;
    for (int py = tip.y; py < tip.y + tip.h; ++py) {
      for (int px = tip.x; px < tip.x + tip.w; ++px)
        mismatch += shot.At(px, py) != (with.PhysicalAt(px, py) & 0xFFFFFFu);
    }
    if (mismatch == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << mismatch
                                         << " pixels of the tooltip differ from the game's own drawing of it";
  });
  EXPECT_TRUE(tooltip);
  // Drawn from glyphs made for twice the size, its text has edges inside
  // the 2 x 2 blocks that a doubled small glyph would fill with one colour.
  int splitBlocks = 0;
  for (int py = tip.y + tip.y % 2; py + 1 < tip.y + tip.h; py += 2) {
    for (int px = tip.x + tip.x % 2; px + 1 < tip.x + tip.w; px += 2) {
      const std::uint32_t c = with.PhysicalAt(px, py);
      splitBlocks +=
          with.PhysicalAt(px + 1, py) != c || with.PhysicalAt(px, py + 1) != c || with.PhysicalAt(px + 1, py + 1) != c;
    }
  }
  EXPECT_GT(splitBlocks, 20) << "the tooltip's text is the small glyphs doubled";
}

}  // namespace
