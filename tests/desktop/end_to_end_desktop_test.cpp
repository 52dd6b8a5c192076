// The game as a guest on the desktop: with no sound device it plays on in
// silence without a word on the terminal, a game killed while it hides the
// pointer leaves the pointer visible, a press on ABOUT released beside it
// pulls nothing in front of help or REALLY?, a window given a new size is
// drawn at that size, a 30-bit screen shows the game, a game asked to end
// leaves at once, a game that cannot start says why in one line of its own,
// and the game plays on an X server without RandR and with its output
// closed.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "tests/e2e/e2e_desktop.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/support/lanes.h"

namespace {

namespace keys = ui::keys;

TEST_F(EndToEndTest, WithoutASoundDeviceTheGamePlaysSilentlyAndSaysNothing) {
  const std::string output = e2e::OwnFile("tictactoe-without-sound.txt");
  // An empty SDL_AUDIODRIVER lets SDL look for sound as it does on any
  // desktop; this machine has no sound card.
  ASSERT_NO_FATAL_FAILURE(LaunchWith({"SDL_AUDIODRIVER="}, output));
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
  ASSERT_NO_FATAL_FAILURE(Click(Main().ImgAnnTool(5)));
  EXPECT_TRUE(ShowsFrontScreen()) << "the cross in cell 5";
  ASSERT_NO_FATAL_FAILURE(Key("Escape", keys::kEscape));
  ASSERT_NO_FATAL_FAILURE(Key("Return", keys::kEnter));
  EXPECT_EQ(game_->WaitForExit(kPatience), 0);

  EXPECT_TRUE(WroteNothing(output));
}

TEST_F(EndToEndTest, AKilledGameLeavesThePointerVisible) {
  ASSERT_NO_FATAL_FAILURE(Launch(1024, 768));
  e2e::DesktopWatch pointer(display_->Name());
  ASSERT_TRUE(pointer.Ok());
  // The WAIT screen hides the pointer.
  ASSERT_TRUE(e2e::WaitUntil([&] { return !pointer.PointerVisible(); }, kPatience))
      << "the WAIT screen hides the pointer";
  kill(game_->Pid(), SIGKILL);
  game_->WaitForExit(kPatience);
  EXPECT_TRUE(e2e::WaitUntil([&] { return pointer.PointerVisible(); }, kPatience));
}

// ABOUT pressed and released beside it arms the hidden about screen's return
// timer. Help, and after a second stray press REALLY?, stay in front when
// that timer has fired (the game's trace says when), the pointer is back on
// the main screen after each, and YES ends the program.
TEST_F(EndToEndTest, StrayPressOnAboutPullsNothingInFront) {
  ASSERT_NO_FATAL_FAILURE(Launch(1024, 768));
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
  e2e::DesktopWatch pointer(display_->Name());
  ASSERT_TRUE(pointer.Ok());
  auto strayPress = [&] {
    const int x = ui::TwipsToPixels(Main().Image12.ScreenLeft() + 1000);
    const int y = ui::TwipsToPixels(Main().Image12.ScreenTop() + Main().Image12.Height / 2);
    ASSERT_TRUE(display_->Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) +
                              " mousedown 1 mousemove 2 2 mouseup 1"));
    model_->backend.MouseMove(ui::PixelCentreToTwips(x), ui::PixelCentreToTwips(y));
    model_->backend.MouseDown(ui::PixelCentreToTwips(x), ui::PixelCentreToTwips(y));
    model_->backend.MouseMove(ui::PixelCentreToTwips(2), ui::PixelCentreToTwips(2), 1);
    model_->backend.MouseUp(ui::PixelCentreToTwips(2), ui::PixelCentreToTwips(2));
    ASSERT_TRUE(model_->forms.about.IsLoaded() && !model_->forms.about.IsShown());
  };
  // The about screen's return timer has ticked `n` times, and what its tick
  // did has been drawn: the screen in front is still the model's.
  auto stillInFrontAfterTick = [&](int n, const std::vector<e2e::Look>& animated) {
    if (!trace_->WaitForTickAndAfter("About.Timer1", n, kPatience)) {
      return ::testing::AssertionFailure() << "the about screen's timer did not tick " << n << " times";
    }
    model_->backend.Advance(3000);
    return e2e::Shows(display_->Take(), 1, e2e::FrontScreen(*model_, animated));
  };

  ASSERT_NO_FATAL_FAILURE(strayPress());
  ASSERT_NO_FATAL_FAILURE(Key("F1", keys::kF1));
  ASSERT_TRUE(ShowsFrontScreen({}, kPatience, /*blackElsewhere=*/true)) << "help after F1";
  EXPECT_TRUE(stillInFrontAfterTick(1, {})) << "help was pulled away";
  ASSERT_NO_FATAL_FAILURE(Key("Escape", keys::kEscape));
  ASSERT_TRUE(ShowsFrontScreen()) << "the main screen after help";
  EXPECT_TRUE(e2e::WaitUntil([&] { return pointer.PointerVisible(); }, kPatience)) << "no pointer after help";

  // YES and NO in any of their flashing pictures; a new load each visit.
  auto flashing = [this] {
    auto& exit = model_->forms.form3.E();
    return std::vector<e2e::Look>{{&exit.Image6, {exit.Image6.Picture, exit.Image2.Picture, exit.Image3.Picture}},
                                  {&exit.Image7, {exit.Image7.Picture, exit.Image4.Picture, exit.Image5.Picture}}};
  };
  ASSERT_NO_FATAL_FAILURE(strayPress());
  ASSERT_NO_FATAL_FAILURE(Key("Escape", keys::kEscape));
  ASSERT_TRUE(ShowsFrontScreen(flashing())) << "the exit screen";
  EXPECT_TRUE(stillInFrontAfterTick(2, flashing())) << "REALLY? was pulled away";
  ASSERT_NO_FATAL_FAILURE(Key("Right", keys::kRight));
  ASSERT_NO_FATAL_FAILURE(Key("Return", keys::kEnter));  // NO
  ASSERT_TRUE(ShowsFrontScreen()) << "the main screen after NO";
  EXPECT_TRUE(e2e::WaitUntil([&] { return pointer.PointerVisible(); }, kPatience)) << "no pointer after REALLY?";

  ASSERT_NO_FATAL_FAILURE(Key("Escape", keys::kEscape));
  ASSERT_TRUE(ShowsFrontScreen(flashing())) << "the exit screen again";
  ASSERT_TRUE(display_->Xdo("key Return"));  // YES
  EXPECT_EQ(game_->WaitForExit(kPatience), 0);
}

// Logging out asks every program to end (SIGTERM). The game leaves at once
// both when it waits for a move and when its mascot cheers, with its timers
// running and nothing coming from the display.
TEST_LANE_OF(EndToEndTest, AGameAskedToEndLeavesAtOnceWaitingOrCheering, lanes::Timing());
TEST_F(EndToEndTest, AGameAskedToEndLeavesAtOnceWaitingOrCheering) {
  for (const bool cheering : {false, true}) {
    SCOPED_TRACE(cheering ? "cheering" : "waiting for a move");
    ASSERT_NO_FATAL_FAILURE(Launch(1024, 768));
    ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
    if (cheering) {
      for (int cell : {1, 9, 7}) {
        ASSERT_NO_FATAL_FAILURE(Click(Main().ImgAnnTool(cell)));
        model_->backend.Advance(500);  // the computer's answer
        ASSERT_TRUE(ShowsFrontScreen()) << "after the cross in cell " << cell;
      }
      ASSERT_NO_FATAL_FAILURE(Click(Main().ImgAnnTool(8)));
      ASSERT_EQ(model_->forms.form111.TurnState, 2) << "the crosses did not win";
      ASSERT_TRUE(ShowsFrontScreen(Celebration()));
    }
    // A game that lost the request would go on for ever: the band catches
    // that, and leaves the sanitizers' slow exit its time.
    const auto sent = std::chrono::steady_clock::now();
    kill(game_->Pid(), SIGTERM);
    EXPECT_EQ(game_->WaitForExit(kPatience), 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    std::printf("[ measured ] %s: ended %.0f ms after SIGTERM\n", cheering ? "cheering" : "waiting", seconds * 1000);
    EXPECT_LT(seconds, 10) << "still running long after SIGTERM";
  }
}

// When a monitor's resolution changes, the window manager gives the
// full-screen window the monitor's new size; here the window is given it
// from outside, on a display without a window manager. The next game is
// laid out for the new size, and clicks land where it is drawn.
TEST_F(EndToEndTest, AWindowGivenANewSizeLaysOutTheNextGameForIt) {
  ASSERT_NO_FATAL_FAILURE(Launch(1280, 1024));
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
  e2e::DesktopWatch watch(display_->Name());
  ASSERT_TRUE(watch.Ok());
  unsigned long window = 0;
  ASSERT_TRUE(watch.WaitFor([&] { return (window = watch.ClientNamed("Tic-Tac-Toe")) != 0; }, kPatience));
  ASSERT_TRUE(display_->Xdo("windowsize " + std::to_string(window) + " 1024 768"));
  ASSERT_TRUE(watch.WaitFor([&] { return watch.PlaceOf(window) == e2e::Placement{0, 0, 1024, 768}; }, kPatience));

  ASSERT_TRUE(display_->Xdo("key Return"));  // a new game
  model_ = std::make_unique<e2e::Model>(1024, 768);
  model_->forms.Start();
  model_->backend.Advance(2500);
  ASSERT_TRUE(ShowsFrontScreen()) << "the new game's main screen, laid out for 1024 x 768";
  ASSERT_NO_FATAL_FAILURE(Click(Main().ImgAnnTool(5)));
  model_->backend.Advance(500);
  EXPECT_TRUE(ShowsFrontScreen()) << "the cross in cell 5 and the computer's answer";
}

// SDL draws at no depth of 30 bits; the game draws in a visual of 8 bits a
// colour that the screen also offers.
TEST_F(EndToEndTest, ThirtyBitScreenShowsTheGame) {
  ASSERT_NO_FATAL_FAILURE(StartDisplay(1024, 768, 30));
  ASSERT_NO_FATAL_FAILURE(StartGame({TICTACTOE_GAME_BINARY}, {}));
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
  ASSERT_NO_FATAL_FAILURE(Click(Main().ImgAnnTool(5)));
  model_->backend.Advance(500);
  EXPECT_TRUE(ShowsFrontScreen()) << "the cross in cell 5 and the computer's answer";
}

// A display number that no X server has taken.
std::string FreeDisplay() {
  for (int n = 6000;; ++n) {
    const std::string number = std::to_string(n);
    if (access(("/tmp/.X11-unix/X" + number).c_str(), F_OK) != 0 &&
        access(("/tmp/.X" + number + "-lock").c_str(), F_OK) != 0) {
      return ":" + number;
    }
  }
}

// An X server that lets in only the clients that show its cookie, which the
// test holds in XAUTHORITY while it connects.
class GuardedDisplay {
 public:
  GuardedDisplay() : file_(::testing::TempDir() + "tictactoe-xauthority-" + std::to_string(getpid())) {
    // A cookie for any display on this machine.
    const std::string entry = "ffff 0000 0000 0012 4d49542d4d414749432d434f4f4b49452d31 0010 " + std::string(32, '7');
    if (std::system(("echo '" + entry + "' | xauth -q -f " + file_ + " nmerge - 2>/dev/null").c_str()) != 0) return;
    const char* before = std::getenv("XAUTHORITY");
    const std::string kept = before ? before : "";
    setenv("XAUTHORITY", file_.c_str(), 1);
    display = std::make_unique<e2e::VirtualDisplay>(1024, 768, 24, std::vector<std::string>{"-auth", file_});
    before ? setenv("XAUTHORITY", kept.c_str(), 1) : unsetenv("XAUTHORITY");
  }
  ~GuardedDisplay() {
    display.reset();
    std::remove(file_.c_str());
  }
  std::unique_ptr<e2e::VirtualDisplay> display;

 private:
  std::string file_;
};

struct StartFailure {
  const char* name;
  std::vector<std::string> unset;        // variables taken from the game's environment
  std::vector<std::string> environment;  // and set ("NAME=value"); DISPLAY=own names an X server of the test's
  int depth;                             // that server's depth; 0: it lets in only clients with its cookie
  std::string line;                      // what the game writes: this, then at most the rest of the line
};

// Each way the game cannot start: exit status 1 and one line on the
// terminal, the game's own, naming the cause; nothing from the libraries
// below it (libwayland's complaint about a missing runtime folder).
TEST_F(EndToEndTest, AGameThatCannotStartSaysWhyInOneLine) {
  const std::string unreachable = FreeDisplay();
  const std::string prefix = "tictactoe: cannot open the game's window: ";
  const std::vector<StartFailure> failures = {
      {"no display named",
       {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"},
       {},
       0,
       prefix + "no display is named (neither DISPLAY nor WAYLAND_DISPLAY is set); start the game from the desktop, "
                "or set DISPLAY\n"},
      {"an X display that cannot be reached",
       {"WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"},
       {"DISPLAY=" + unreachable},
       0,
       prefix + "the display \"" + unreachable +
           "\" named in DISPLAY cannot be reached; is its X server running, and may this user use it?\n"},
      {"a Wayland display without a runtime folder",
       {"DISPLAY", "XDG_RUNTIME_DIR"},
       {"WAYLAND_DISPLAY=wayland-0"},
       0,
       prefix + "the Wayland display \"wayland-0\" cannot be reached, as XDG_RUNTIME_DIR is not set; set it, or set "
                "DISPLAY\n"},
      {"an unknown video driver",
       {},
       {"DISPLAY=own", "SDL_VIDEODRIVER=nonesuch"},
       24,
       prefix +
           "the video driver \"nonesuch\" named in SDL_VIDEODRIVER is unknown; unset SDL_VIDEODRIVER or name one of "},
      {"a display that refuses the game",
       {},
       {"DISPLAY=own", "XAUTHORITY=/nonexistent"},
       0,
       prefix + "the display \"own\" named in DISPLAY refused the game (Authorization required, but no authorization "
                "protocol specified); may this user use it?\n"},
      {"an 8-bit screen",
       {},
       {"DISPLAY=own"},
       8,
       prefix + "the display's colour depth of 8 bits is not supported; run the desktop at 24 bits\n"},
  };
  const std::string output = e2e::OwnFile("tictactoe-cannot-start.txt");
  for (const StartFailure& failure : failures) {
    SCOPED_TRACE(failure.name);
    std::unique_ptr<e2e::VirtualDisplay> own;
    std::unique_ptr<GuardedDisplay> guarded;
    std::vector<std::string> command{"env"};
    for (const std::string& name : failure.unset) command.insert(command.end(), {"-u", name});
    command.push_back(TICTACTOE_GAME_BINARY);
    std::vector<std::string> environment;
    for (const std::string& entry : failure.environment) {
      if (entry == "DISPLAY=own" && failure.depth == 0) {
        guarded = std::make_unique<GuardedDisplay>();
        ASSERT_TRUE(guarded->display && guarded->display->Ok()) << "Xvfb with a cookie did not start";
        environment.push_back("DISPLAY=" + guarded->display->Name());
      } else if (entry == "DISPLAY=own") {
        own = std::make_unique<e2e::VirtualDisplay>(1024, 768, failure.depth);
        ASSERT_TRUE(own->Ok()) << "Xvfb did not start";
        environment.push_back("DISPLAY=" + own->Name());
      } else {
        environment.push_back(entry);
      }
    }
    e2e::Program game(command, environment, output);
    ASSERT_TRUE(game.Started());
    EXPECT_EQ(game.WaitForExit(kPatience), 1);
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    const std::string said = text.str();
    std::string line = failure.line;
    if (guarded) line.replace(line.find("\"own\""), 5, "\"" + guarded->display->Name() + "\"");
    EXPECT_TRUE(said.starts_with(line)) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(said.ends_with("\n")) << said;
  }
}

// The game started as some launchers start programs, its output and error
// output closed (the shell closes them, then becomes the game).
std::vector<std::string> WithOutputClosed(const std::string& game) {
  return {"sh", "-c", "exec \"$0\" >&- 2>&-", game};
}

struct OddDesktop {
  const char* name;
  std::vector<std::string> serverOptions;  // for Xvfb
  bool outputClosed;                       // else it is kept, and must stay empty
};

// A cross and Esc + Enter, exit status 0: on an X server without RandR
// (libXrandr's record of a connection to it must not be left behind for
// the sanitizers' leak report, nor Xlib's complaint on the terminal), and
// with the output closed (where the X connection could take a standard
// descriptor's number, and the libraries' words end in the X protocol or a
// pipe nobody reads: SIGPIPE).
TEST_F(EndToEndTest, OnOddDesktopsTheGamePlaysAndLeaves) {
  const std::vector<OddDesktop> desktops = {
      {"an X server without RandR", {"-extension", "RANDR"}, false},
      {"output and error output closed", {}, true},
  };
  const std::string output = e2e::OwnFile("tictactoe-odd-desktop.txt");
  for (const OddDesktop& desktop : desktops) {
    SCOPED_TRACE(desktop.name);
    ASSERT_NO_FATAL_FAILURE(StartDisplay(1024, 768, 24, desktop.serverOptions));
    ASSERT_NO_FATAL_FAILURE(desktop.outputClosed ? StartGame(WithOutputClosed(TICTACTOE_GAME_BINARY), {})
                                                 : StartGame({TICTACTOE_GAME_BINARY}, {}, output));
    ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
    ASSERT_NO_FATAL_FAILURE(Click(Main().ImgAnnTool(5)));
    EXPECT_TRUE(ShowsFrontScreen()) << "the cross in cell 5";
    ASSERT_NO_FATAL_FAILURE(Key("Escape", keys::kEscape));
    ASSERT_NO_FATAL_FAILURE(Key("Return", keys::kEnter));
    EXPECT_EQ(game_->WaitForExit(kPatience), 0) << "-1: ended by a signal";
    if (!desktop.outputClosed) {
      EXPECT_TRUE(WroteNothing(output));
    }
    game_.reset();
  }
}

// With its output closed, a game that cannot reach its display still ends
// with status 1, its line going nowhere.
TEST_F(EndToEndTest, AGameThatCannotStartWithItsOutputClosedEndsWithStatusOne) {
  e2e::Program game(WithOutputClosed(TICTACTOE_GAME_BINARY), {"DISPLAY=" + FreeDisplay()});
  ASSERT_TRUE(game.Started());
  EXPECT_EQ(game.WaitForExit(kPatience), 1) << "-1: ended by a signal";
}

}  // namespace
