// The real game through its own Wayland window, on compositors of the
// test's own: under sway's headless compositor at scales 1, 2 and 1.5, pixel
// for pixel what the X11 game shows on an X display of the same physical
// size, played with a virtual keyboard's keys (wtype), and closed by the
// compositor; under weston's headless compositor, which has no seat; under
// mutter's, clicked and played through its remote-desktop interface, with
// Num Lock on and off, the click that brings it back from another program,
// and the cursor as each screen wants it; under kwin's, at a fractional
// scale. Then which way the game goes: its own window where a compositor
// takes it, also beside an X display, and X11 where one refuses it or
// SDL_VIDEODRIVER says so.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-server.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "tests/e2e/e2e_desktop.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/e2e_wayland.h"
#include "tests/support/lanes.h"

// The shell's interface, from the protocol code the game is built with.
extern "C" const wl_interface xdg_wm_base_interface;

namespace {

namespace keys = ui::keys;
using Kind = e2e::Compositor::Kind;

std::string TextOf(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// How many pixels of a screenshot differ from a frame the game composed, or
// from another screenshot; -1 when their sizes differ.
long Differing(const e2e::Screenshot& shot, const ui::Bitmap& frame) {
  if (shot.width != frame.physicalWidth || shot.height != frame.physicalHeight) return -1;
  long differing = 0;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) differing += shot.At(x, y) != (frame.PhysicalAt(x, y) & 0xFFFFFFu);
  }
  return differing;
}

long Differing(const e2e::Screenshot& a, const e2e::Screenshot& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  long differing = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) differing += (a.pixels[i] & 0xFFFFFFu) != (b.pixels[i] & 0xFFFFFFu);
  return differing;
}

// The last line of the game's protocol log (WAYLAND_DEBUG) that matches.
std::string LastLine(const std::string& log, const std::regex& pattern) {
  std::istringstream lines(TextOf(log));
  std::string last;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, pattern)) last = line;
  }
  return last;
}

// Every line of the log that matches.
std::string Matching(const std::string& log, const std::regex& pattern) {
  std::istringstream lines(TextOf(log));
  std::string matching;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, pattern)) matching += line + "\n";
  }
  return matching;
}

int Count(const std::string& log, const std::regex& pattern) {
  const std::string text = TextOf(log);
  return static_cast<int>(
      std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()));
}

// Each test starts a compositor of its own, and some an X server beside it.
TEST_LANE(WaylandDesktopTest, lanes::Long(600, 60));

class WaylandDesktopTest : public EndToEndTest {
 protected:
  // The X tools only where a test compares with the X11 game or falls back
  // to X (EndToEndTest::SetUp skips without them).
  void SetUp() override {}
  void TearDown() override {
    wayland_.reset();
    game_.reset();
    compositor_.reset();
    display_.reset();
  }

  // Asks `holds` again whenever a file in the compositor's folder changes
  // (the game's log is one), for at most `seconds`.
  bool Within(double seconds, const std::function<bool()>& holds) const {
    return e2e::WaitInFolder(compositor_->Folder(), holds, seconds);
  }

  void NeedX() {
    if (!e2e::HaveTool("Xvfb") || !e2e::HaveTool("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  }

  void StartCompositor(Kind kind, int physicalWidth, int physicalHeight, double scale = 1,
                       const std::string& socket = "tictactoe-test") {
    if (!e2e::Compositor::Installed(kind)) GTEST_SKIP() << "needs " << e2e::Compositor::Name(kind);
    compositor_ = std::make_unique<e2e::Compositor>(kind, physicalWidth, physicalHeight, scale, socket);
    ASSERT_TRUE(compositor_->Ok()) << e2e::Compositor::Name(kind) << " did not start:\n" << compositor_->Log();
  }

  // The game on the compositor, with changes to its environment; what it
  // writes goes to a file, its timers' ticks to a trace.
  void StartWaylandGame(const std::vector<std::string>& environment = {},
                        const std::vector<std::string>& command = {TICTACTOE_GAME_BINARY}) {
    std::vector<std::string> env = compositor_->ClientEnvironment();
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.insert(env.end(), environment.begin(), environment.end());
    waylandOutput_ = compositor_->Folder() + "/game.log";
    waylandTrace_ = std::make_unique<e2e::GameTrace>();
    wayland_ = std::make_unique<e2e::Program>(command, env, waylandOutput_, waylandTrace_->Path());
    ASSERT_TRUE(wayland_->Started());
  }

  // Screenshots of the compositor's output until one shows one of the
  // frames exactly: which one, or -1 after `seconds` (`shot` is the last).
  int WaylandShows(const std::vector<ui::Bitmap>& frames, e2e::Screenshot& shot, long& differing) {
    int index = -1;
    e2e::WaitUntil(
        [&] {
          if (!wayland_->Running()) return true;
          shot = compositor_->Take();
          differing = -1;
          for (std::size_t i = 0; i < frames.size(); ++i) {
            const long d = Differing(shot, frames[i]);
            if (d == 0) index = static_cast<int>(i);
            if (d >= 0 && (differing < 0 || d < differing)) differing = d;
          }
          return index >= 0;
        },
        kPatience);
    return index;
  }

  // The same on the X display, for one frame.
  bool XShows(const ui::Bitmap& frame, e2e::Screenshot& shot, long& differing) {
    return e2e::WaitUntil(
        [&] {
          shot = display_->Take();
          return (differing = Differing(shot, frame)) == 0;
        },
        kPatience);
  }

  // The two games show the same screen, `what`: each screenshot the model's
  // frame (one of `frames` for a screen that blinks, the same one for both),
  // and so each the other, pixel for pixel.
  void ShowTheSame(const std::string& what, const std::vector<ui::Bitmap>& frames) {
    e2e::Screenshot onWayland, onX;
    long waylandDiffers = 0, xDiffers = 0;
    const int index = WaylandShows(frames, onWayland, waylandDiffers);
    ASSERT_GE(index, 0) << what << " on Wayland: " << waylandDiffers << " pixels differ from the game's own drawing"
                        << (wayland_->Running() ? "" : " (the game has ended)") << "\n"
                        << TextOf(waylandOutput_);
    ASSERT_TRUE(XShows(frames[index], onX, xDiffers))
        << what << " on X: " << xDiffers << " pixels differ from the game's own drawing";
    const long differing = Differing(onWayland, onX);
    std::printf("[ measured ] %s, %dx%d: %ld of %d pixels differ between the Wayland and the X11 game\n", what.c_str(),
                onX.width, onX.height, differing, onX.width * onX.height);
    EXPECT_EQ(differing, 0) << what;
  }

  // A key pressed for both games and the model: on X through xdotool, on
  // sway through a virtual keyboard of wtype's, whose first key after its
  // keymap may be lost (a Shift, which the game ignores, goes first).
  void KeyOnBoth(const std::string& name, int code) {
    ASSERT_TRUE(display_->Xdo("key " + name));
    ASSERT_TRUE(compositor_->Run({"wtype", "-k", "Shift_L", "-k", name})) << "wtype " << name;
    model_->backend.KeyPress(code);
  }

  void SwayBesideX(int physicalWidth, int physicalHeight, double scale);

  std::unique_ptr<e2e::Compositor> compositor_;
  std::unique_ptr<e2e::Program> wayland_;
  std::unique_ptr<e2e::GameTrace> waylandTrace_;
  std::string waylandOutput_;
};

// The X11 game on Xvfb and the Wayland game on sway, an output of the same
// physical size: the WAIT screen, the main screen, the cross keypad 5
// places and the computer's answer, help, the exit screen (which blinks),
// each the same pixels on both and the game's own drawing of them; Enter on
// YES ends both with status 0.
void WaylandDesktopTest::SwayBesideX(int physicalWidth, int physicalHeight, double scale) {
  ASSERT_NO_FATAL_FAILURE(NeedX());
  ASSERT_NO_FATAL_FAILURE(StartCompositor(Kind::Sway, physicalWidth, physicalHeight, scale));
  ASSERT_NO_FATAL_FAILURE(StartDisplay(physicalWidth, physicalHeight));
  ASSERT_NO_FATAL_FAILURE(StartGame({TICTACTOE_GAME_BINARY}, {}));
  model_->forms.Start();
  const ui::Bitmap wait = model_->app.RenderAfresh();
  // The WAIT screen lasts 2.5 s: the X11 game's is taken before the Wayland
  // game starts.
  e2e::Screenshot xWait, waylandWait;
  long differing = 0;
  ASSERT_TRUE(XShows(wait, xWait, differing)) << "the X11 game's WAIT screen: " << differing << " pixels differ";
  ASSERT_NO_FATAL_FAILURE(StartWaylandGame());
  ASSERT_GE(WaylandShows({wait}, waylandWait, differing), 0)
      << "the WAIT screen on Wayland: " << differing << " pixels differ\n"
      << compositor_->Log() << TextOf(waylandOutput_);
  std::printf(
      "[ measured ] the WAIT screen, %dx%d at scale %g: %ld of %d pixels differ between the Wayland and the "
      "X11 game\n",
      xWait.width, xWait.height, scale, Differing(waylandWait, xWait), xWait.width * xWait.height);
  EXPECT_EQ(Differing(waylandWait, xWait), 0);

  model_->backend.Advance(2500);
  ASSERT_NO_FATAL_FAILURE(ShowTheSame("the main screen", {model_->app.RenderAfresh()}));
  ASSERT_NO_FATAL_FAILURE(KeyOnBoth("KP_5", keys::kNumpad0 + 5));
  ASSERT_FALSE(Main().ImgAnnTool(5).Visible) << "the model placed no cross";
  model_->backend.Advance(500);  // the computer's answer
  ASSERT_NO_FATAL_FAILURE(ShowTheSame("the cross keypad 5 placed, and the answer", {model_->app.RenderAfresh()}));
  ASSERT_NO_FATAL_FAILURE(KeyOnBoth("F1", keys::kF1));
  ASSERT_NO_FATAL_FAILURE(ShowTheSame("the help screen", {model_->app.RenderAfresh()}));
  ASSERT_NO_FATAL_FAILURE(KeyOnBoth("Escape", keys::kEscape));
  ASSERT_NO_FATAL_FAILURE(ShowTheSame("the main screen after help", {model_->app.RenderAfresh()}));
  ASSERT_NO_FATAL_FAILURE(KeyOnBoth("Escape", keys::kEscape));
  // YES flashes every 300 ms between two drawings, after a first one that
  // lasts until the first flash.
  std::vector<ui::Bitmap> asking;
  for (int flash = 0; flash < 2; ++flash) {
    model_->backend.Advance(300);
    asking.push_back(model_->app.RenderAfresh());
  }
  ASSERT_NO_FATAL_FAILURE(ShowTheSame("the exit screen", asking));
  ASSERT_NO_FATAL_FAILURE(KeyOnBoth("Return", keys::kEnter));
  EXPECT_EQ(wayland_->WaitForExit(kPatience), 0) << "the Wayland game did not end on Enter";
  EXPECT_EQ(game_->WaitForExit(kPatience), 0) << "the X11 game did not end on Enter";
  EXPECT_TRUE(WroteNothing(waylandOutput_));
}

TEST_F(WaylandDesktopTest, UnderSwayAtScale1TheGameShowsTheX11GamesPixels) { SwayBesideX(1920, 1080, 1); }

TEST_F(WaylandDesktopTest, UnderSwayAtScale2TheGameShowsTheX11GamesPixels) { SwayBesideX(3840, 2160, 2); }

TEST_F(WaylandDesktopTest, UnderSwayAtScale1Point5TheGameShowsTheX11GamesPixels) { SwayBesideX(2880, 1620, 1.5); }

// The compositor's close (sway's `kill`, as a window menu's Close) ends the
// game as closing its window on X does: at once, with status 0.
TEST_F(WaylandDesktopTest, TheCompositorsCloseEndsTheGame) {
  ASSERT_NO_FATAL_FAILURE(StartCompositor(Kind::Sway, 1024, 768));
  model_ = std::make_unique<e2e::Model>(1024, 768);
  model_->forms.Start();
  ASSERT_NO_FATAL_FAILURE(StartWaylandGame());
  e2e::Screenshot shot;
  long differing = 0;
  ASSERT_GE(WaylandShows({model_->app.RenderAfresh()}, shot, differing), 0) << differing << " pixels differ";
  ASSERT_TRUE(compositor_->SwayCommand("kill"));
  EXPECT_EQ(wayland_->WaitForExit(kPatience), 0);
  EXPECT_TRUE(WroteNothing(waylandOutput_));
}

// The output's mode or scale changed while the game runs is a new desktop
// size, as on X: the screen in front is shown whole, centred (or shrunk to
// fit) at the new scale, and the next screen is laid out for the new size.
TEST_F(WaylandDesktopTest, ANewModeOrScaleOfTheOutputIsANewDesktopSize) {
  ASSERT_NO_FATAL_FAILURE(StartCompositor(Kind::Sway, 1920, 1080));
  model_ = std::make_unique<e2e::Model>(960, 540, 2);
  model_->forms.Start();
  ASSERT_NO_FATAL_FAILURE(StartWaylandGame());
  e2e::Screenshot shot;
  long differing = 0;
  auto shows = [&](const std::string& what) {
    EXPECT_GE(WaylandShows({model_->app.RenderAfresh()}, shot, differing), 0)
        << what << ": " << differing << " pixels differ (a screenshot of " << shot.width << "x" << shot.height << ")";
  };
  ASSERT_NO_FATAL_FAILURE(shows("the WAIT screen"));
  model_->backend.Advance(2500);
  ASSERT_NO_FATAL_FAILURE(shows("the main screen"));
  ASSERT_TRUE(compositor_->SwayCommand("output HEADLESS-1 resolution 2560x1440"));
  model_->backend.ResizeDisplay(1280, 720, 2);
  ASSERT_NO_FATAL_FAILURE(shows("the main screen, centred on 2560 x 1440"));
  ASSERT_TRUE(compositor_->Run({"wtype", "-k", "Shift_L", "-k", "Return"}));
  model_->backend.KeyPress(keys::kEnter);
  ASSERT_TRUE(waylandTrace_->WaitForTickAndAfter("Form1.Timer2", 2, kPatience)) << "no new game after Enter";
  model_->backend.Advance(2500);
  ASSERT_NO_FATAL_FAILURE(shows("the new game's main screen, laid out for 2560 x 1440"));
  ASSERT_TRUE(compositor_->SwayCommand("output HEADLESS-1 resolution 2880x1620 scale 1.5"));
  model_->backend.ResizeDisplay(960, 540, 3);
  ASSERT_NO_FATAL_FAILURE(shows("the main screen, shrunk to 2880 x 1620 at scale 1.5"));
  ASSERT_TRUE(compositor_->SwayCommand("kill"));
  EXPECT_EQ(wayland_->WaitForExit(kPatience), 0);
}

// weston's headless compositor has no seat: no pointer, no keyboard. The
// game draws its WAIT screen, then its main screen, runs on for 4 s from
// its start (as the ticks of its timers say), and a request to end (SIGTERM)
// ends it with status 0.
TEST_F(WaylandDesktopTest, UnderWestonWithNoSeatTheGameDrawsAndEndsOnARequestToEnd) {
  ASSERT_NO_FATAL_FAILURE(StartCompositor(Kind::Weston, 1024, 768));
  model_ = std::make_unique<e2e::Model>(1024, 768);
  model_->forms.Start();
  ASSERT_NO_FATAL_FAILURE(StartWaylandGame());
  e2e::Screenshot shot;
  long differing = 0;
  ASSERT_GE(WaylandShows({model_->app.RenderAfresh()}, shot, differing), 0)
      << "the WAIT screen: " << differing << " pixels differ\n"
      << TextOf(waylandOutput_);
  model_->backend.Advance(2500);
  ASSERT_GE(WaylandShows({model_->app.RenderAfresh()}, shot, differing), 0)
      << "the main screen: " << differing << " pixels differ";
  // The WAIT screen's 2.5 s timer, then 1.5 s of the main screen's.
  ASSERT_TRUE(waylandTrace_->WaitFor(
      [](const std::vector<e2e::Tick>& ticks) {
        std::int64_t waitEndedNs = -1;
        for (const e2e::Tick& t : ticks) {
          if (t.timer == "Form1.Timer2") waitEndedNs = t.atNs;
          if (waitEndedNs >= 0 && t.atNs >= waitEndedNs + 1'500'000'000) return true;
        }
        return false;
      },
      kPatience))
      << "the game did not run for 4 s";
  ASSERT_TRUE(wayland_->Running());
  ASSERT_EQ(kill(wayland_->Pid(), SIGTERM), 0);
  EXPECT_EQ(wayland_->WaitForExit(kPatience), 0);
  EXPECT_TRUE(WroteNothing(waylandOutput_));
}

// Under mutter's headless compositor (one 1920 x 1080 monitor, no X at
// all), played through its remote-desktop interface: a click on cell 5
// places the cross (the computer's answer follows, in the game's trace);
// another program takes the focus, and the click that brings the game back
// places its cross; after a new game, the keypad plays with Num Lock on and
// off; the cursor shows on the main screen and hides on help; Esc, Enter
// ends the game with status 0. What the game and mutter said is read from
// the game's end of the protocol (WAYLAND_DEBUG).
TEST_F(WaylandDesktopTest, UnderMutterClicksAndKeysPlayTheGame) {
  ASSERT_NO_FATAL_FAILURE(StartCompositor(Kind::Mutter, 1920, 1080));
  const int scale = ui::WholeScaleFor(1920, 1080);
  model_ = std::make_unique<e2e::Model>(1920 / scale, 1080 / scale, scale);
  ASSERT_NO_FATAL_FAILURE(StartWaylandGame({"WAYLAND_DEBUG=1"}));
  const std::string& log = waylandOutput_;
  const e2e::GameTrace& trace = *waylandTrace_;
  ASSERT_TRUE(Within(kPatience, [&] { return Count(log, std::regex(R"(wl_surface@\d+\.attach\()")) > 0; }))
      << "no frame\n"
      << TextOf(log);
  EXPECT_EQ(Count(log, std::regex(R"(create_buffer\(new id wl_buffer@\d+, 0, 1920, 1080,)")), 1)
      << "not one buffer of the monitor's size";
  ASSERT_TRUE(trace.WaitForTickAndAfter("Form1.Timer2", 1, kPatience)) << "the WAIT screen did not end";
  model_->forms.Start();
  model_->backend.Advance(2500);

  e2e::RemoteDesktop remote(compositor_->BusAddress());
  ASSERT_TRUE(remote.Ok()) << "mutter's remote-desktop session did not start";
  // The session's keyboard comes to the seat with its first key (Shift,
  // which the game ignores), and the game's window gets its focus.
  constexpr std::uint32_t kShiftSym = 0xffe1;
  ASSERT_TRUE(remote.PressKeysym(kShiftSym));
  ASSERT_TRUE(Within(kPatience, [&] { return Count(log, std::regex(R"(wl_keyboard@\d+\.enter\()")) > 0; }))
      << "the game's window did not get the keyboard";

  // Where the game last saw the pointer, in the window's units (the
  // monitor's, for the full-screen window): mutter moves its remote pointer
  // only by steps, from where it is.
  const std::regex seen(R"(wl_pointer@\d+\.(enter\(\d+, wl_surface@\d+|motion\(\d+), ([-0-9.]+), ([-0-9.]+)\))");
  auto pointer = [&](double& x, double& y) {
    std::smatch at;
    const std::string line = LastLine(log, seen);
    if (!std::regex_search(line, at, seen)) return false;
    x = std::stod(at[2].str());
    y = std::stod(at[3].str());
    return true;
  };
  double pointerX = 0, pointerY = 0;
  // The session's pointer comes to the seat with its first move.
  ASSERT_TRUE(remote.MoveBy(1, 1));
  ASSERT_TRUE(Within(kPatience, [&] { return pointer(pointerX, pointerY); })) << "the pointer did not come to the game";
  // A click in the middle of an element, as the model lays it out (the
  // monitor's units are its physical pixels here), once the game has seen
  // the pointer there.
  auto click = [&](const ui::Element& element) {
    const int x = ui::TwipsToPixels(element.ScreenLeft() + element.Width / 2);
    const int y = ui::TwipsToPixels(element.ScreenTop() + element.Height / 2);
    const double toX = x * scale + scale / 2, toY = y * scale + scale / 2;
    ASSERT_TRUE(pointer(pointerX, pointerY));
    ASSERT_TRUE(remote.MoveBy(toX - pointerX, toY - pointerY));
    ASSERT_TRUE(Within(kPatience, [&] { return pointer(pointerX, pointerY) && pointerX == toX && pointerY == toY; }))
        << "the pointer is at " << pointerX << "," << pointerY << ", not " << toX << "," << toY;
    ASSERT_TRUE(remote.Click());
    const float xTwips = ui::PixelCentreToTwips(x), yTwips = ui::PixelCentreToTwips(y);
    model_->backend.MouseMove(xTwips, yTwips);
    model_->backend.Click(xTwips, yTwips);
  };
  // A cross the game placed shows in its trace as the computer's answer
  // half a second later.
  int answers = 0;
  auto answered = [&](const std::string& what) {
    ++answers;
    EXPECT_TRUE(trace.WaitFor([&](const auto&) { return trace.Count("Form111.Timer5") >= answers; }, kPatience))
        << what << ": no answer from the computer, so no cross; the pointer's events:\n"
        << Matching(log, std::regex(R"(wl_pointer|wl_seat)"));
    model_->backend.Advance(500);
  };
  ASSERT_NO_FATAL_FAILURE(click(Main().ImgAnnTool(5)));
  ASSERT_FALSE(Main().ImgAnnTool(5).Visible);
  answered("a click on cell 5");
  EXPECT_TRUE(Within(kPatience, [&] {
    return std::regex_search(LastLine(log, std::regex(R"(set_cursor\()")),
                             std::regex(R"(set_cursor\(\d+, wl_surface@)"));
  })) << "no cursor on the main screen";

  // Another program's window takes the focus; a click on a free cell of the
  // crosses board, away from that window (in the middle of the monitor),
  // brings the game back and places its cross.
  e2e::Program& other = compositor_->Start({"weston-simple-shm"}, "other.log");
  ASSERT_TRUE(other.Started());
  ASSERT_TRUE(Within(kPatience, [&] { return Count(log, std::regex(R"(wl_keyboard@\d+\.leave\()")) > 0; }))
      << "the other program did not take the focus";
  const ui::Element* away = nullptr;
  for (int cell = 1; cell <= 9 && !away; ++cell) {
    const ui::Element& e = Main().ImgAnnTool(cell);
    const float middle = ui::TwipsToPixels(e.ScreenLeft() + e.Width / 2) * scale;
    if (e.Visible && std::abs(middle - 960) > 300) away = &e;
  }
  ASSERT_NE(away, nullptr);
  ASSERT_NO_FATAL_FAILURE(click(*away));
  answered("the click that brings the game back");
  EXPECT_TRUE(Within(kPatience, [&] { return Count(log, std::regex(R"(wl_keyboard@\d+\.enter\()")) > 1; }))
      << "the click did not bring the game back";
  other.WaitForExit(0);
  kill(other.Pid(), SIGTERM);

  // A new game; the keypad with Num Lock one way, then the other.
  constexpr std::uint32_t kReturnSym = 0xff0d, kNumLockCode = 69;
  constexpr std::uint32_t kKeypadCode[10] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};
  const int cellOfKeypad[10] = {0, 7, 8, 9, 4, 5, 6, 1, 2, 3};
  ASSERT_TRUE(remote.PressKeysym(kReturnSym));
  model_->backend.KeyPress(keys::kEnter);
  ASSERT_TRUE(trace.WaitForTickAndAfter("Form1.Timer2", 2, kPatience)) << "no new game after Enter";
  model_->backend.Advance(2500);
  const std::regex modifiers(R"(wl_keyboard@\d+\.modifiers\(\d+, \d+, \d+, (\d+),)");
  std::vector<std::string> locked;
  for (int turn = 0; turn < 2; ++turn) {
    if (turn == 1) {
      ASSERT_TRUE(remote.PressCode(kNumLockCode));
    }
    int digit = 9;
    while (digit > 0 && !Main().ImgAnnTool(cellOfKeypad[digit]).Visible) --digit;
    ASSERT_GT(digit, 0);
    ASSERT_TRUE(remote.PressCode(kKeypadCode[digit]));
    model_->backend.KeyPress(keys::kNumpad0 + digit);
    answered("keypad " + std::to_string(digit));
    std::smatch state;
    const std::string line = LastLine(log, modifiers);
    locked.push_back(std::regex_search(line, state, modifiers) ? state[1].str() : "none");
  }
  EXPECT_NE(locked[0], locked[1]) << "Num Lock did not change between the keypad's keys";

  // The help screen hides the cursor; back on the main screen it shows.
  ASSERT_TRUE(remote.PressKeysym(0xffbe));  // F1
  EXPECT_TRUE(Within(kPatience, [&] {
    return std::regex_search(LastLine(log, std::regex(R"(set_cursor\()")), std::regex(R"(set_cursor\(\d+, nil,)"));
  })) << "a cursor on the help screen";
  ASSERT_TRUE(remote.PressKeysym(0xff1b));  // Escape
  EXPECT_TRUE(Within(kPatience, [&] {
    return std::regex_search(LastLine(log, std::regex(R"(set_cursor\()")),
                             std::regex(R"(set_cursor\(\d+, wl_surface@)"));
  })) << "no cursor on the main screen after help";
  ASSERT_TRUE(remote.PressKeysym(0xff1b));
  ASSERT_TRUE(remote.PressKeysym(kReturnSym));
  EXPECT_EQ(wayland_->WaitForExit(kPatience), 0) << "the game's end of the protocol, last lines:\n"
                                                 << TextOf(log).substr(std::max<long>(0, TextOf(log).size() - 3000));
  // Nothing but the protocol on the terminal.
  std::istringstream lines(TextOf(log));
  for (std::string line; std::getline(lines, line);) {
    EXPECT_TRUE(line.empty() || line.starts_with("[")) << "the game wrote: " << line;
  }
}

// Under kwin's virtual compositor at scale 1.5 (1920 x 1080 in its units,
// 2880 x 1620 pixels), which asks for the scale through the fractional-scale
// protocol: the game's buffer has the output's physical size, stretched by
// the viewport onto the window, and SIGTERM ends the game with status 0.
TEST_F(WaylandDesktopTest, UnderKwinAtAFractionalScaleTheBufferHasThePhysicalSize) {
  ASSERT_NO_FATAL_FAILURE(StartCompositor(Kind::Kwin, 2880, 1620, 1.5));
  ASSERT_NO_FATAL_FAILURE(StartWaylandGame({"WAYLAND_DEBUG=1"}));
  const std::string& log = waylandOutput_;
  ASSERT_TRUE(waylandTrace_->WaitForTickAndAfter("Form1.Timer2", 1, kPatience)) << "the WAIT screen did not end\n"
                                                                                << TextOf(log);
  EXPECT_GT(Count(log, std::regex(R"(preferred_scale\(180\))")), 0) << "kwin asked for no scale of 1.5";
  EXPECT_GT(Count(log, std::regex(R"(create_buffer\(new id wl_buffer@\d+, 0, 2880, 1620,)")), 0)
      << "no buffer of the output's physical size";
  EXPECT_EQ(Count(log, std::regex(R"(create_buffer\(new id wl_buffer@\d+, 0, (?!2880, 1620,))")), 0)
      << "a buffer of another size";
  EXPECT_GT(Count(log, std::regex(R"(set_destination\(1920, 1080\))")), 0) << "not stretched onto the window";
  ASSERT_EQ(kill(wayland_->Pid(), SIGTERM), 0);
  EXPECT_EQ(wayland_->WaitForExit(kPatience), 0);
}

// Under sway at fractional and whole scales, a pointer of the test's own
// (wlroots' virtual pointer): its first click, which comes with its arrival
// over the window, lands on the middle of cell 5 as the game lays it out in
// physical pixels, places the cross, and the computer answers; the output
// then shows the model's screen, and the compositor's close ends the game.
TEST_F(WaylandDesktopTest, UnderSwayTheFirstClickOnCell5PlacesTheCrossAtEachScale) {
  struct Case {
    int physicalWidth;
    int physicalHeight;
    double scale;
  };
  for (const Case& c : {Case{2880, 1620, 1.5}, Case{2400, 1350, 1.25}, Case{3840, 2160, 2}}) {
    SCOPED_TRACE(std::to_string(c.physicalWidth) + "x" + std::to_string(c.physicalHeight) + " at scale " +
                 std::to_string(c.scale));
    TearDown();
    ASSERT_NO_FATAL_FAILURE(StartCompositor(Kind::Sway, c.physicalWidth, c.physicalHeight, c.scale));
    const int scale = ui::WholeScaleFor(c.physicalWidth, c.physicalHeight);
    model_ = std::make_unique<e2e::Model>(c.physicalWidth / scale, c.physicalHeight / scale, scale);
    model_->forms.Start();
    ASSERT_NO_FATAL_FAILURE(StartWaylandGame({"WAYLAND_DEBUG=1"}));
    const std::string& log = waylandOutput_;
    ASSERT_TRUE(waylandTrace_->WaitForTickAndAfter("Form1.Timer2", 1, kPatience)) << "the WAIT screen did not end";
    model_->backend.Advance(2500);
    e2e::Screenshot shot;
    long differing = 0;
    ASSERT_GE(WaylandShows({model_->app.RenderAfresh()}, shot, differing), 0)
        << "the main screen: " << differing << " pixels differ";

    // The seat has no pointer until the test's own comes; the game takes it.
    e2e::VirtualPointer pointer(compositor_->SocketPath());
    ASSERT_TRUE(pointer.Ok()) << "sway made no virtual pointer";
    ASSERT_TRUE(Within(kPatience, [&] { return Count(log, std::regex(R"(wl_seat@\d+\.get_pointer\()")) > 0; }))
        << "the game did not take the seat's pointer";
    const ui::Element& cell = Main().ImgAnnTool(5);
    const int x = ui::TwipsToPixels(cell.ScreenLeft() + cell.Width / 2);
    const int y = ui::TwipsToPixels(cell.ScreenTop() + cell.Height / 2);
    // The output's extent in physical pixels: sway maps the place onto its
    // layout, in its own units.
    ASSERT_TRUE(pointer.MoveTo(x * scale + scale / 2, y * scale + scale / 2, c.physicalWidth, c.physicalHeight,
                               /*click=*/true));
    const float xTwips = ui::PixelCentreToTwips(x), yTwips = ui::PixelCentreToTwips(y);
    model_->backend.MouseMove(xTwips, yTwips);
    model_->backend.Click(xTwips, yTwips);
    ASSERT_FALSE(Main().ImgAnnTool(5).Visible) << "the model placed no cross";
    EXPECT_TRUE(
        waylandTrace_->WaitFor([&](const auto&) { return waylandTrace_->Count("Form111.Timer5") >= 1; }, kPatience))
        << "no answer from the computer, so no cross; the pointer's events:\n"
        << Matching(log, std::regex(R"(wl_pointer)"));
    model_->backend.Advance(500);
    // sway draws its cursor into the output: the pixels within 48 of its
    // units around the pointer are left out.
    const int px = x * scale + scale / 2, py = y * scale + scale / 2;
    const int reach = static_cast<int>(std::ceil(48 * c.scale));
    const ui::Bitmap answered = model_->app.RenderAfresh();
    e2e::WaitUntil(
        [&] {
          shot = compositor_->Take();
          if (shot.width != answered.physicalWidth || shot.height != answered.physicalHeight) return false;
          differing = 0;
          for (int sy = 0; sy < shot.height; ++sy) {
            for (int sx = 0; sx < shot.width; ++sx) {
              const bool underCursor = std::abs(sx - px) < reach && std::abs(sy - py) < reach;
              differing += !underCursor && shot.At(sx, sy) != (answered.PhysicalAt(sx, sy) & 0xFFFFFFu);
            }
          }
          return differing == 0;
        },
        kPatience);
    EXPECT_EQ(differing, 0) << "the cross and the answer, away from the cursor: pixels differ";
    ASSERT_TRUE(compositor_->SwayCommand("kill"));
    EXPECT_EQ(wayland_->WaitForExit(kPatience), 0);
  }
}

// --- which way the game goes ---------------------------------------------------

// A compositor that refuses the game's window: it offers wl_compositor and
// wl_shm but no shell, or a shell that answers its binding with a protocol
// error; it counts the clients that came. Its socket lies at a path of the
// test's own, named so in WAYLAND_DISPLAY.
class RefusingCompositor {
 public:
  enum class Refusal { NoShell, ProtocolError };

  explicit RefusingCompositor(Refusal refusal) {
    std::string pattern = std::filesystem::temp_directory_path() / "tictactoe-refusing-XXXXXX";
    if (!mkdtemp(pattern.data())) return;
    folder_ = pattern;
    path_ = folder_ + "/socket";
    display_ = wl_display_create();
    wl_display_init_shm(display_);
    wl_global_create(display_, &wl_compositor_interface, 4, this, &RefusingCompositor::BindCompositor);
    if (refusal == Refusal::ProtocolError) {
      wl_global_create(display_, &xdg_wm_base_interface, 1, this, &RefusingCompositor::BindShell);
    }
    created_.notify = [](wl_listener* listener, void*) {
      RefusingCompositor* self = wl_container_of(listener, self, created_);
      ++self->clients_;
    };
    wl_display_add_client_created_listener(display_, &created_);
    const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
    if (listening < 0 || bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listening, 8) != 0 || wl_display_add_socket_fd(display_, listening) != 0) {
      if (listening >= 0) close(listening);
      return;
    }
    thread_ = std::thread([this] {
      wl_event_loop* loop = wl_display_get_event_loop(display_);
      while (!stop_) {
        wl_event_loop_dispatch(loop, 50);
        wl_display_flush_clients(display_);
      }
    });
  }
  ~RefusingCompositor() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (display_) wl_display_destroy(display_);
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  RefusingCompositor(const RefusingCompositor&) = delete;
  RefusingCompositor& operator=(const RefusingCompositor&) = delete;

  bool Ok() const { return thread_.joinable(); }
  const std::string& Path() const { return path_; }
  int Clients() const { return clients_; }

 private:
  static void BindCompositor(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* compositor = wl_resource_create(client, &wl_compositor_interface, static_cast<int>(version), id);
    static const struct wl_compositor_interface kRefuse = {
        .create_surface = [](wl_client*, wl_resource* resource,
                             uint32_t) { wl_resource_post_error(resource, 0, "this compositor makes no surfaces"); },
        .create_region = [](wl_client*, wl_resource* resource,
                            uint32_t) { wl_resource_post_error(resource, 0, "this compositor makes no regions"); },
    };
    wl_resource_set_implementation(compositor, &kRefuse, nullptr, nullptr);
  }
  static void BindShell(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* shell = wl_resource_create(client, &xdg_wm_base_interface, static_cast<int>(version), id);
    wl_resource_post_error(shell, 0, "this compositor refuses every window");
  }

  std::string folder_;
  std::string path_;
  wl_display* display_ = nullptr;
  wl_listener created_{};
  std::atomic<int> clients_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct PathCase {
  const char* name;
  RefusingCompositor::Refusal refusal;
  bool withX;               // an X display named in DISPLAY too
  const char* videoDriver;  // SDL_VIDEODRIVER, "" for none
  const char* line;         // what the game says before exiting with 1; "" when it opens on X
  bool tried;               // whether the game tried the compositor
};

// A compositor that refuses: with an X display beside it the game opens
// there; without one it exits with status 1 and one line naming what was
// missing. SDL_VIDEODRIVER=x11 goes to X without a look at the compositor;
// =wayland takes no other way.
TEST_F(WaylandDesktopTest, ACompositorThatRefusesLeavesTheGameToX) {
  const std::string prefix = "tictactoe: cannot open the game's window: ";
  using Refusal = RefusingCompositor::Refusal;
  const PathCase cases[] = {
      {"no shell, an X display", Refusal::NoShell, true, "", "", true},
      {"no shell, no X display", Refusal::NoShell, false, "",
       "the compositor of the Wayland display \"@\" offers no xdg_wm_base (xdg-shell), which the game's window needs\n",
       true},
      {"a protocol error, an X display", Refusal::ProtocolError, true, "", "", true},
      {"a protocol error, no X display", Refusal::ProtocolError, false, "",
       "the Wayland display \"@\" refused the game (a protocol error on xdg_wm_base: this compositor refuses every "
       "window)\n",
       true},
      {"x11 named", Refusal::NoShell, true, "x11", "", false},
      {"wayland named, an X display", Refusal::ProtocolError, true, "wayland",
       "the Wayland display \"@\" refused the game (a protocol error on xdg_wm_base: this compositor refuses every "
       "window)\n",
       true},
  };
  ASSERT_NO_FATAL_FAILURE(NeedX());
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    RefusingCompositor refusing(c.refusal);
    ASSERT_TRUE(refusing.Ok());
    std::vector<std::string> environment{"WAYLAND_DISPLAY=" + refusing.Path(),
                                         std::string("SDL_VIDEODRIVER=") + c.videoDriver};
    const std::string output = e2e::OwnFile("tictactoe-refused.txt");
    if (c.withX) {
      ASSERT_NO_FATAL_FAILURE(StartDisplay(1024, 768));
      ASSERT_NO_FATAL_FAILURE(StartGame({TICTACTOE_GAME_BINARY}, environment, output));
    } else {
      environment.push_back("DISPLAY=");
      game_ = std::make_unique<e2e::Program>(std::vector<std::string>{TICTACTOE_GAME_BINARY}, environment, output);
    }
    if (*c.line) {
      EXPECT_EQ(game_->WaitForExit(kPatience), 1);
      std::string line = prefix + c.line;
      line.replace(line.find('@'), 1, refusing.Path());
      EXPECT_EQ(TextOf(output), line);
    } else {
      ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
      EXPECT_TRUE(WroteNothing(output));
    }
    EXPECT_EQ(refusing.Clients() > 0, c.tried) << "clients of the refusing compositor: " << refusing.Clients();
    game_.reset();
    display_.reset();
  }
}

// With a compositor that takes the game and an X display beside it (as
// XWayland is), the game opens its own Wayland window, found on the default
// socket (wayland-0) with WAYLAND_DISPLAY unset; nothing shows on X.
TEST_F(WaylandDesktopTest, BesideAnXDisplayTheGameOpensItsOwnWaylandWindow) {
  ASSERT_NO_FATAL_FAILURE(NeedX());
  ASSERT_NO_FATAL_FAILURE(StartCompositor(Kind::Weston, 1024, 768, 1, "wayland-0"));
  ASSERT_NO_FATAL_FAILURE(StartDisplay(1024, 768));
  ASSERT_NO_FATAL_FAILURE(
      StartWaylandGame({"DISPLAY=" + display_->Name()}, {"env", "-u", "WAYLAND_DISPLAY", TICTACTOE_GAME_BINARY}));
  model_->forms.Start();
  e2e::Screenshot shot;
  long differing = 0;
  ASSERT_GE(WaylandShows({model_->app.RenderAfresh()}, shot, differing), 0)
      << "the WAIT screen on Wayland: " << differing << " pixels differ\n"
      << TextOf(waylandOutput_);
  const e2e::Screenshot onX = display_->Take();
  EXPECT_TRUE(std::all_of(onX.pixels.begin(), onX.pixels.end(), [](std::uint32_t p) { return (p & 0xFFFFFFu) == 0; }))
      << "the game drew on X";
  ASSERT_EQ(kill(wayland_->Pid(), SIGTERM), 0);
  EXPECT_EQ(wayland_->WaitForExit(kPatience), 0);
}

}  // namespace
