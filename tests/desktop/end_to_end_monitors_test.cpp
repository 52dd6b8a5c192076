// The game on a desktop of two monitors: Xorg with the dummy driver, its two
// outputs arranged with xrandr, under openbox, mutter and xfwm4, and with no
// window manager at all. The game opens on the monitor under the pointer,
// covers it and only it at the scale for its size, and a click on a cell
// lands; moved to the other monitor, or its own monitor made smaller or
// switched off, it covers the monitor it is now on, lays its next screen out
// for it, and clicks land there. Then a Wayland session with no X server at
// all: the game through SDL's Wayland driver under mutter's headless
// compositor.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "tests/e2e/e2e_desktop.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/support/lanes.h"

// Xlib's macros (None, Bool) last, after the headers that use those names.
// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
// clang-format on

namespace {

namespace keys = ui::keys;

constexpr char kGameTitle[] = "Tic-Tac-Toe";
constexpr double kPatience = 30;

struct Size {
  int width, height;
};

// Two monitors side by side, their tops level: DUMMY0 on the left, DUMMY1
// on its right.
struct Layout {
  const char* name;
  Size left, right;
  bool rightPrimary;
  bool pointerRight;
  int scale;  // on the pointer's monitor
};

std::string Mode(Size s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

e2e::Placement Left(const Layout& l) { return {0, 0, l.left.width, l.left.height}; }
e2e::Placement Right(const Layout& l) { return {l.left.width, 0, l.right.width, l.right.height}; }

// Xorg with the dummy video driver on a display number it finds free, from a
// configuration of the test's own: a screen that two monitors of up to
// 2560 x 1440 fit on side by side, no input devices but the server's own
// (xdotool's XTEST drives them).
class DummyXorg {
 public:
  DummyXorg() {
    std::string pattern = std::filesystem::temp_directory_path() / "tictactoe-xorg-XXXXXX";
    if (!mkdtemp(pattern.data())) return;
    folder_ = pattern;
    const std::string& folder = folder_;
    const std::string config = folder + "/xorg.conf";
    std::ofstream(config) << R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 4480 1440
  EndSubSection
EndSection
)";
    int ready[2];
    if (pipe(ready) != 0) return;
    fcntl(ready[0], F_SETFD, FD_CLOEXEC);
    server_ = std::make_unique<e2e::Program>(
        std::vector<std::string>{"Xorg", "-displayfd", std::to_string(ready[1]), "-config", config, "-noreset",
                                 "-nolisten", "tcp", "-logfile", folder + "/xorg.log", "-sharevts", "-novtswitch"},
        std::vector<std::string>{}, folder + "/xorg.out");
    close(ready[1]);
    std::string number = e2e::ReadLine(ready[0], kPatience, [&] { return server_->Running(); });
    close(ready[0]);
    std::erase_if(number, [](char c) { return c < '0' || c > '9'; });
    if (!number.empty()) name_ = ":" + number;
  }
  ~DummyXorg() {
    if (server_ && server_->Running()) {
      kill(server_->Pid(), SIGTERM);
      server_->WaitForExit(10);
    }
    server_.reset();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  DummyXorg(const DummyXorg&) = delete;
  DummyXorg& operator=(const DummyXorg&) = delete;

  bool Ok() const { return !name_.empty(); }
  const std::string& Name() const { return name_; }

  // Both outputs on, side by side, the primary as asked; true once the
  // server's monitors say so.
  bool Arrange(const Layout& l) {
    const std::string x = "DISPLAY=" + name_ + " xrandr";
    for (Size s : {l.left, l.right}) {
      // A mode the output has already is refused; that is no failure.
      std::system((x + " --addmode DUMMY1 " + Mode(s) + " >/dev/null 2>&1").c_str());
    }
    const std::string command = x + " --output DUMMY0 --mode " + Mode(l.left) + " --pos 0x0" +
                                (l.rightPrimary ? "" : " --primary") + " --output DUMMY1 --mode " + Mode(l.right) +
                                " --pos " + std::to_string(l.left.width) + "x0" + (l.rightPrimary ? " --primary" : "");
    if (std::system(command.c_str()) != 0) return false;
    return MonitorsAre({{Left(l), !l.rightPrimary}, {Right(l), l.rightPrimary}},
                       {l.left.width + l.right.width, std::max(l.left.height, l.right.height)});
  }

  // The right monitor switched off: the left one alone is left, the whole
  // screen, and not the primary (the output switched off keeps that).
  bool TurnOffRight(Size left) {
    const std::string command = "DISPLAY=" + name_ + " xrandr --output DUMMY1 --off";
    return std::system(command.c_str()) == 0 && MonitorsAre({{{0, 0, left.width, left.height}, false}}, left);
  }

  // True once RandR lists exactly these monitors (placement, primary), and
  // a window manager has taken the screen's new size: one that maps a
  // window before it has seen the new monitors places it by the old ones.
  bool MonitorsAre(const std::vector<std::pair<e2e::Placement, bool>>& wanted, Size screen) {
    Display* x = XOpenDisplay(name_.c_str());
    if (!x) return false;
    // The dummy driver counts an output as connected once it shows a mode,
    // but the server reads that only when its outputs are probed, as on a
    // monitor plugged in: until then a lit output reads as disconnected,
    // and GTK's desktops (xfwm4) leave its monitor out.
    XRRFreeScreenResources(XRRGetScreenResources(x, DefaultRootWindow(x)));
    e2e::DesktopWatch watch(name_);
    const bool same = watch.WaitFor(
        [&] {
          if (watch.WindowManagerRunning()) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_DESKTOP_GEOMETRY", False), 0, 2, False,
                               AnyPropertyType, &type, &format, &count, &after, &data);
            const auto* size = reinterpret_cast<const unsigned long*>(data);
            const bool taken = data && format == 32 && count == 2 && static_cast<int>(size[0]) == screen.width &&
                               static_cast<int>(size[1]) == screen.height;
            if (data) XFree(data);
            if (!taken) return false;
          }
          int count = 0;
          XRRMonitorInfo* monitors = XRRGetMonitors(x, DefaultRootWindow(x), True, &count);
          std::vector<std::pair<e2e::Placement, bool>> listed;
          for (int i = 0; i < count; ++i) {
            listed.push_back(
                {{monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height}, monitors[i].primary != 0});
          }
          if (monitors) XRRFreeMonitors(monitors);
          return std::is_permutation(listed.begin(), listed.end(), wanted.begin(), wanted.end());
        },
        kPatience);
    XCloseDisplay(x);
    return same;
  }

 private:
  std::string folder_;
  std::unique_ptr<e2e::Program> server_;
  std::string name_;
};

// Whether the window manager on `display` answers a request from its event
// loop: the frame it would give a window of the test's own. It takes the
// screen's selection early in its start, and what the server says while it
// is still starting (a new screen size) openbox reads into its queue and
// looks at only once more comes; the request is sent again until answered.
bool AnswersRequests(const std::string& display) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  const Window root = DefaultRootWindow(x);
  const Window window = XCreateSimpleWindow(x, root, 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(x, window, PropertyChangeMask);
  const Atom extents = XInternAtom(x, "_NET_FRAME_EXTENTS", False);
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = window;
  request.xclient.message_type = XInternAtom(x, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatience);
  bool answered = false;
  while (!answered && std::chrono::steady_clock::now() < until) {
    XSendEvent(x, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(x);
    pollfd changed{ConnectionNumber(x), POLLIN, 0};
    poll(&changed, 1, 100);
    while (XPending(x) > 0) {
      XEvent event;
      XNextEvent(x, &event);
      answered |= event.type == PropertyNotify && event.xproperty.atom == extents;
    }
  }
  XDestroyWindow(x, window);
  XCloseDisplay(x);
  return answered;
}

// A window manager the desktop runs (none where `command` is empty), and the
// keys it moves a full-screen window to the monitor on its left with, bound
// by `bindKeys` where the desktop leaves them unbound; without such keys the
// game is taken out of full screen and moved, and finds its monitor itself.
// `suffix` ends the names of the cases run under it.
struct WindowManager {
  const char* suffix;
  std::vector<std::string> command;
  const char* moveLeftKeys;
  std::vector<std::string> bindKeys;
};

// openbox has no action for monitors. xfwm4 has one, bound to no keys until
// the player binds it in its settings, which set it through xfconf as
// xfconf-query does. With no window manager nothing but the game keeps its
// window on a monitor.
const WindowManager kManagers[] = {
    {"UnderOpenbox", {"openbox"}, nullptr, {}},
    {"UnderMutter", {"mutter", "--x11", "--replace"}, "super+shift+Left", {}},
    {"UnderXfwm4",
     {"xfwm4"},
     "super+shift+Left",
     {"xfconf-query", "-c", "xfce4-keyboard-shortcuts", "-p", "/xfwm4/custom/<Super><Shift>Left", "-n", "-t", "string",
      "-s", "move_window_to_monitor_left_key"}},
    {"WithoutAWindowManager", {}, nullptr, {}},
};

// Each case starts an Xorg of its own, a session bus and a window manager.
TEST_LANE(MonitorsTest, lanes::Long(240, 18));

class MonitorsTest : public EndToEndTest {
 public:
  using Case = void (MonitorsTest::*)();
  MonitorsTest(const WindowManager& manager, Case body) : manager_(manager), body_(body) {}

  void TestBody() override {
    ASSERT_NO_FATAL_FAILURE(StartDesktop());
    (this->*body_)();
  }

  void OpensOnThePointersMonitor();
  void FollowsWhenMoved();
  void FollowsItsMonitorsChanges();

 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    if (IsSkipped()) return;
    // The server opens its devices as root (so do the tests here and in CI).
    if (geteuid() != 0) GTEST_SKIP() << "Xorg with the dummy driver needs root";
    if (!e2e::HaveTool("Xorg") || !std::filesystem::exists("/usr/lib/xorg/modules/drivers/dummy_drv.so") ||
        !e2e::HaveTool("xrandr") || !e2e::HaveTool("wmctrl") || !e2e::HaveTool("dbus-daemon")) {
      GTEST_SKIP() << "needs Xorg, xserver-xorg-video-dummy, xrandr, wmctrl and dbus-daemon";
    }
  }

  // Xorg with two monitors, a session, and the window manager in it.
  void StartDesktop() {
    const bool managed = !manager_.command.empty();
    const std::string program = managed ? manager_.command[0] : "";
    if (managed && !e2e::HaveTool(program.c_str())) GTEST_SKIP() << "needs " << program;
    xorg_ = std::make_unique<DummyXorg>();
    ASSERT_TRUE(xorg_->Ok()) << "Xorg did not start";
    // Two monitors from the start.
    ASSERT_TRUE(xorg_->Arrange({"", {1920, 1080}, {1920, 1080}, true, true, 2}));
    session_ = std::make_unique<e2e::DesktopSession>(std::vector<std::string>{"DISPLAY=" + xorg_->Name()});
    ASSERT_TRUE(session_->Ok()) << "the session bus did not start";
    watch_ = std::make_unique<e2e::DesktopWatch>(xorg_->Name());
    ASSERT_TRUE(watch_->Ok());
    if (!managed) return;
    // mutter arranges the monitors its own way when it starts, and keeps
    // what is arranged after.
    session_->Start(manager_.command, "manager.log");
    ASSERT_TRUE(watch_->WaitFor([&] { return watch_->WindowManagerRunning(); }, kPatience))
        << program << " did not take the screen";
    // Started, before the monitors change.
    ASSERT_TRUE(AnswersRequests(xorg_->Name())) << program << " did not answer from its event loop";
    if (!manager_.bindKeys.empty()) {
      ASSERT_EQ(session_->Start(manager_.bindKeys, "keys.log").WaitForExit(kPatience), 0)
          << "the keys to move a window were not bound";
    }
  }

  // The game, then the connections, the window manager's session, and the
  // X server last.
  void TearDown() override {
    game_.reset();
    watch_.reset();
    display_.reset();
    session_.reset();
    xorg_.reset();
  }

  // The monitors arranged, the pointer in the middle of one of them, and
  // the game started: it covers `monitor`, full screen, at the scale for
  // its size, through its WAIT screen to the main screen.
  void StartOn(const Layout& layout, const e2e::Placement& monitor) {
    ASSERT_TRUE(xorg_->Arrange(layout)) << "xrandr did not arrange the monitors";
    // Connected once the screen has its size: screenshots are of the game's
    // window alone.
    display_ = std::make_unique<e2e::VirtualDisplay>(xorg_->Name());
    ASSERT_TRUE(display_->Ok());
    const e2e::Placement pointer = layout.pointerRight ? Right(layout) : Left(layout);
    ASSERT_TRUE(display_->Xdo("mousemove " + std::to_string(pointer.x + pointer.width / 2) + " " +
                              std::to_string(pointer.y + pointer.height / 2)));
    ExpectMonitor(monitor);
    ASSERT_NO_FATAL_FAILURE(StartGame({TICTACTOE_GAME_BINARY}, session_->Environment(), "", /*parkPointer=*/false));
    ASSERT_TRUE(watch_->WaitFor([&] { return (gameWindow_ = watch_->ClientNamed(kGameTitle)) != 0; }, kPatience))
        << "no window of the game";
    display_->ShootWindow(gameWindow_);
    ASSERT_NO_FATAL_FAILURE(ExpectCovers(monitor, "at start"));
    ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
  }

  // The model for a window the size of `monitor`.
  void ExpectMonitor(const e2e::Placement& monitor) {
    monitor_ = monitor;
    scale_ = ui::WholeScaleFor(monitor.width, monitor.height);
    model_ = std::make_unique<e2e::Model>(monitor.width / scale_, monitor.height / scale_, scale_);
  }

  void ExpectCovers(const e2e::Placement& monitor, const std::string& when) {
    EXPECT_TRUE(watch_->WaitFor(
        [&] { return watch_->FullScreen(gameWindow_) && watch_->PlaceOf(gameWindow_) == monitor; }, kPatience))
        << "not full screen on " << monitor.width << "x" << monitor.height << "+" << monitor.x << "+" << monitor.y
        << " " << when << ": at " << watch_->PlaceOf(gameWindow_).x << "," << watch_->PlaceOf(gameWindow_).y << " size "
        << watch_->PlaceOf(gameWindow_).width << "x" << watch_->PlaceOf(gameWindow_).height
        << (watch_->FullScreen(gameWindow_) ? "" : ", not in the full-screen state");
  }

  // A click on cell 5 of the crosses board where the monitor shows it,
  // then the computer's answer.
  void PlayCellFive() {
    const ui::Element& cell = Main().ImgAnnTool(5);
    const int x = ui::TwipsToPixels(cell.ScreenLeft() + cell.Width / 2);
    const int y = ui::TwipsToPixels(cell.ScreenTop() + cell.Height / 2);
    ASSERT_TRUE(display_->Xdo("mousemove " + std::to_string(monitor_.x + x * scale_ + scale_ / 2) + " " +
                              std::to_string(monitor_.y + y * scale_ + scale_ / 2) + " click 1"));
    model_->backend.MouseMove(ui::PixelCentreToTwips(x), ui::PixelCentreToTwips(y));
    model_->backend.Click(ui::PixelCentreToTwips(x), ui::PixelCentreToTwips(y));
    ASSERT_FALSE(Main().ImgAnnTool(5).Visible) << "the model placed no cross";
    model_->backend.Advance(500);
    ASSERT_TRUE(ShowsFrontScreen()) << "the cross in cell 5 and the computer's answer";
    // A picture of the desktop for a reader, where one is asked for.
    if (const char* folder = std::getenv("TICTACTOE_TEST_SHOTS")) {
      const std::string file = std::string(folder) + "/" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                               std::to_string(++shots_) + "-on-" + std::to_string(monitor_.width) + "x" +
                               std::to_string(monitor_.height) + "+" + std::to_string(monitor_.x) + ".png";
      std::system(("DISPLAY=" + xorg_->Name() + " import -window root '" + file + "' 2>/dev/null").c_str());
    }
  }

  // The game now on `monitor`: it covers it, full screen, and the next
  // game's screens are laid out for its size and scale, with a click that
  // lands there.
  void ExpectNextGameOn(const e2e::Placement& monitor, const std::string& when) {
    ExpectMonitor(monitor);
    ASSERT_NO_FATAL_FAILURE(ExpectCovers(monitor, when));
    ASSERT_NO_FATAL_FAILURE(Key("Return", keys::kEnter));
    model_->forms.Start();
    model_->backend.Advance(2500);
    ASSERT_TRUE(ShowsFrontScreen()) << "the new game's main screen " << when;
    ASSERT_NO_FATAL_FAILURE(PlayCellFive());
  }

  std::unique_ptr<e2e::DesktopSession> session_;
  std::unique_ptr<DummyXorg> xorg_;
  std::unique_ptr<e2e::DesktopWatch> watch_;
  const WindowManager& manager_;
  Case body_;
  unsigned long gameWindow_ = 0;
  e2e::Placement monitor_;
  int shots_ = 0;
};

void MonitorsTest::OpensOnThePointersMonitor() {
  const Size hd{1920, 1080}, small{1600, 900}, tall{1920, 1440};
  const Layout layouts[] = {
      {"equal, primary right, pointer right", hd, hd, true, true, 2},
      {"equal, primary right, pointer left", hd, hd, true, false, 2},
      {"mixed, primary right, pointer right", small, tall, true, true, 2},
      {"mixed, primary right, pointer left", small, tall, true, false, 1},
      {"mixed, primary left, pointer right", small, tall, false, true, 2},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    ASSERT_NO_FATAL_FAILURE(StartOn(layout, layout.pointerRight ? Right(layout) : Left(layout)));
    ASSERT_NO_FATAL_FAILURE(PlayCellFive());
    EXPECT_EQ(scale_, layout.scale);
    game_.reset();
    ASSERT_TRUE(watch_->WaitFor([&] { return watch_->ClientNamed(kGameTitle) == 0; }, kPatience));
  }
}

// Moved to the other monitor, the game covers that one; the next game is
// laid out for its size and scale, and clicks land there.
void MonitorsTest::FollowsWhenMoved() {
  const Layout layout{"mixed, primary right, pointer right", {1600, 900}, {1920, 1440}, true, true, 2};
  ASSERT_NO_FATAL_FAILURE(StartOn(layout, Right(layout)));
  ASSERT_NO_FATAL_FAILURE(PlayCellFive());

  const std::string window = std::to_string(gameWindow_);
  if (manager_.moveLeftKeys) {
    ASSERT_TRUE(display_->Xdo(std::string("key ") + manager_.moveLeftKeys));
  } else {
    ASSERT_EQ(std::system(("DISPLAY=" + xorg_->Name() + " wmctrl -i -r " + window + " -b remove,fullscreen").c_str()),
              0);
    ASSERT_TRUE(watch_->WaitFor([&] { return !watch_->FullScreen(gameWindow_); }, kPatience));
    ASSERT_TRUE(display_->Xdo("windowmove " + window + " 0 0"));
  }
  // The next game's screens are laid out for 1600 x 900 at 1x.
  ASSERT_NO_FATAL_FAILURE(ExpectNextGameOn(Left(layout), "after the move"));
}

// The game's monitor made smaller, then switched off: the game stays full
// screen on what is left of its monitor, then goes to the other one (the
// window manager moves it, or without one the game itself), and each time
// the next game is laid out for that size and scale, and clicks land there.
void MonitorsTest::FollowsItsMonitorsChanges() {
  const Size hd{1920, 1080}, small{1600, 900};
  const Layout equal{"equal, primary right, pointer right", hd, hd, true, true, 2};
  ASSERT_NO_FATAL_FAILURE(StartOn(equal, Right(equal)));
  ASSERT_NO_FATAL_FAILURE(PlayCellFive());

  const Layout smaller{"the right monitor made smaller", hd, small, true, true, 1};
  ASSERT_TRUE(xorg_->Arrange(smaller)) << "xrandr did not change the right monitor's mode";
  ASSERT_NO_FATAL_FAILURE(ExpectNextGameOn(Right(smaller), "after its monitor got smaller"));

  ASSERT_TRUE(xorg_->TurnOffRight(hd)) << "xrandr did not switch the right monitor off";
  ASSERT_NO_FATAL_FAILURE(ExpectNextGameOn(Left(smaller), "after its monitor went away"));
}

// Every case under every window manager, as MonitorsTest.<case>Under<manager>,
// and without one, as MonitorsTest.<case>WithoutAWindowManager: there only a
// monitor's changes move the game, not the player, who has no way to move a
// window without a window manager.
const bool kRegistered = [] {
  const std::pair<const char*, MonitorsTest::Case> cases[] = {
      {"OpensOnThePointersMonitor", &MonitorsTest::OpensOnThePointersMonitor},
      {"FollowsWhenMoved", &MonitorsTest::FollowsWhenMoved},
      {"FollowsItsMonitorsChanges", &MonitorsTest::FollowsItsMonitorsChanges},
  };
  for (const auto& [name, body] : cases) {
    for (const WindowManager& manager : kManagers) {
      if (manager.command.empty() && body == &MonitorsTest::FollowsWhenMoved) continue;
      ::testing::RegisterTest("MonitorsTest", (std::string(name) + manager.suffix).c_str(), nullptr, nullptr, __FILE__,
                              __LINE__,
                              [&manager, body = body]() -> MonitorsTest* { return new MonitorsTest(manager, body); });
    }
  }
  return true;
}();

}  // namespace
