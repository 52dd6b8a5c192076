// The real program played from gamepads on a private X server: SDL's
// virtual pads attached and pressed in the game's own process through the
// pipe it reads its test pads from (there is no pad to plug in, nor
// /dev/uinput to make one). The model plays the same game from the keyboard
// on the headless backend, and its focus is put where the pad's presses put
// the game's; every screenshot must then be the model's frame pixel for
// pixel, the focus ring with the rest, or, while the mascot cheers, show its
// pictures where the model has them. A one-player game with help, about and
// the exit screen on the way, a two-player game with two pads, pads plugged
// in during a game, pulled out mid-move and announced twice, and the ring at
// scales 1, 2 and 4.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "tests/e2e/e2e_fixture.h"

namespace {

namespace keys = ui::keys;

// The keypad's digits lie like the cells: 7 8 9 on top for cells 1 2 3.
constexpr int kKeypadDigitOfCell[] = {0, 7, 8, 9, 4, 5, 6, 1, 2, 3};

class PadEndToEndTest : public EndToEndTest {
 protected:
  void TearDown() override {
    if (script_ >= 0) close(script_);
    game_.reset();
  }

  // The X server and the game with its pipe for test pads, `environment`
  // added to the game's and its output kept in `output`.
  void LaunchWithPads(int width, int height, const std::vector<std::string>& environment = {},
                      const std::string& output = "") {
    ASSERT_NO_FATAL_FAILURE(StartDisplay(width, height));
    ASSERT_TRUE(display_->Xdo("mousemove 0 0"));
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    trace_ = std::make_unique<e2e::GameTrace>();
    std::vector<std::string> env{"DISPLAY=" + display_->Name(), "SDL_AUDIODRIVER=dummy"};
    env.insert(env.end(), environment.begin(), environment.end());
    game_ = std::make_unique<e2e::Program>(std::vector<std::string>{TICTACTOE_GAME_BINARY}, env, output, trace_->Path(),
                                           ends[0]);
    close(ends[0]);
    script_ = ends[1];
    ASSERT_TRUE(game_->Started());
  }

  // A line the game reads. The press that ends the game (A on YES) may find
  // it gone before its release is written: the pipe's closed end is then no
  // fault of the test's (the game's exit status says whether it ended
  // rightly), and the signal it raises is taken here, not left to end the
  // test.
  void Say(const std::string& line) {
    const std::string text = line + "\n";
    sigset_t brokenPipe, old;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, &old);
    const ssize_t written = write(script_, text.data(), text.size());
    const int error = errno;
    if (written < 0 && error == EPIPE) {
      const timespec none{};
      sigtimedwait(&brokenPipe, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (written < 0 && error == EPIPE) return;
    ASSERT_EQ(written, static_cast<ssize_t>(text.size()));
  }
  // A press and release of a button of pad `n` (SDL's names).
  void Press(int n, const std::string& button) {
    Say("press " + std::to_string(n) + " " + button);
    Say("release " + std::to_string(n) + " " + button);
  }
  // A d-pad press on pad `n`, and the same step of the model's focus.
  void Step(int n, const std::string& direction) {
    ASSERT_NO_FATAL_FAILURE(Press(n, direction));
    Focus(direction == "dpleft"    ? -1
          : direction == "dpright" ? 1
                                   : 0,
          direction == "dpup"     ? -1
          : direction == "dpdown" ? 1
                                  : 0);
  }
  // The model's focus moved as the pad moved the game's, and shown.
  void Focus(int columns, int rows) {
    model_->forms.form111.MovePadFocus(columns, rows);
    model_->forms.form111.ShowPadFocus(true);
  }
  void Keypad(int cell) { model_->backend.KeyPress(keys::kNumpad0 + kKeypadDigitOfCell[cell]); }
  // Until the banner's 200 ms timer has ticked `n` more times.
  void WaitTicks(int n) {
    const int until = trace_->Count("Form111.Timer4") + n;
    ASSERT_TRUE(trace_->WaitFor(
        [&](const std::vector<e2e::Tick>& ticks) {
          return std::count_if(ticks.begin(), ticks.end(),
                               [](const e2e::Tick& t) { return t.timer == "Form111.Timer4"; }) >= until;
        },
        kPatience));
  }

  // The screenshot is the model's frame, pixel for pixel; on failure, how
  // many differ, and where the first and the last are.
  ::testing::AssertionResult ShowsModelFrame(double seconds = kPatience) {
    const ui::Bitmap frame = model_->app.RenderAfresh();
    ::testing::AssertionResult last = ::testing::AssertionFailure() << "no screenshot taken";
    e2e::WaitUntil(
        [&] {
          if (!game_->Running()) {
            last = ::testing::AssertionFailure() << "the game has ended";
            return true;
          }
          last = SameAsFrame(display_->Take(), frame);
          return static_cast<bool>(last);
        },
        seconds);
    return last;
  }

  static ::testing::AssertionResult SameAsFrame(const e2e::Screenshot& shot, const ui::Bitmap& frame) {
    if (shot.width != frame.physicalWidth || shot.height != frame.physicalHeight) {
      return ::testing::AssertionFailure() << "screenshot " << shot.width << "x" << shot.height << ", frame "
                                           << frame.physicalWidth << "x" << frame.physicalHeight;
    }
    long long wrong = 0;
    int firstX = -1, firstY = -1, lastX = -1, lastY = -1;
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        if (shot.At(x, y) == (frame.PhysicalAt(x, y) & 0xFFFFFFu)) continue;
        if (wrong++ == 0) firstX = x, firstY = y;
        lastX = x, lastY = y;
      }
    }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " physical pixels differ from the model's frame, the first at ("
                                         << firstX << ", " << firstY << "), the last at (" << lastX << ", " << lastY
                                         << ")";
  }

  int script_ = -1;
};

// Crosses take 1, 9 and 7 from the pad while the computer answers 5, 3 and
// 4; on the way help (Y, then B), about (X) and the exit screen (Back, NO,
// A); then 8 completes the bottom row, and Back and A on YES end the game.
TEST_F(PadEndToEndTest, OnePlayerGameWithHelpAboutAndExit) {
  ASSERT_NO_FATAL_FAILURE(LaunchWithPads(1024, 768));
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
  ASSERT_NO_FATAL_FAILURE(Say("attach 045e 028e"));

  ASSERT_NO_FATAL_FAILURE(Step(0, "dpup"));
  ASSERT_NO_FATAL_FAILURE(Step(0, "dpleft"));
  ASSERT_TRUE(ShowsModelFrame()) << "the ring round cell 1";
  ASSERT_NO_FATAL_FAILURE(Press(0, "a"));
  Keypad(1);
  model_->backend.Advance(500);
  ASSERT_TRUE(ShowsModelFrame()) << "the cross in cell 1 and the computer's answer";

  ASSERT_NO_FATAL_FAILURE(Press(0, "y"));
  model_->backend.KeyPress(keys::kF1);
  ASSERT_TRUE(ShowsModelFrame()) << "help";
  ASSERT_NO_FATAL_FAILURE(Press(0, "b"));
  model_->backend.KeyPress(keys::kEscape);
  ASSERT_TRUE(ShowsModelFrame()) << "back from help, the ring where it was";

  for (const char* step : {"dpdown", "dpdown", "dpright", "dpright"}) ASSERT_NO_FATAL_FAILURE(Step(0, step));
  ASSERT_NO_FATAL_FAILURE(Press(0, "a"));
  Keypad(9);
  model_->backend.Advance(500);
  ASSERT_TRUE(ShowsModelFrame()) << "the cross in cell 9 and the computer's answer";

  ASSERT_NO_FATAL_FAILURE(Press(0, "x"));
  model_->backend.KeyPress(keys::kF8);
  ASSERT_TRUE(ShowsFrontScreen()) << "the about screen";
  model_->backend.Advance(2500);
  ASSERT_TRUE(ShowsModelFrame()) << "back from the about screen";

  ASSERT_NO_FATAL_FAILURE(Press(0, "back"));
  model_->backend.KeyPress(keys::kEscape);
  ASSERT_NO_FATAL_FAILURE(Press(0, "dpright"));
  model_->backend.KeyPress(keys::kRight);
  auto& exit = model_->forms.form3.E();
  ASSERT_TRUE(ShowsFrontScreen({{&exit.Image7, {exit.Image7.Picture, exit.Image4.Picture, exit.Image5.Picture}},
                                {&exit.Picture2, {exit.Image4.Picture, exit.Image5.Picture}}}))
      << "the exit screen, NO chosen";
  ASSERT_NO_FATAL_FAILURE(Press(0, "a"));
  model_->backend.KeyPress(keys::kEnter);
  ASSERT_TRUE(ShowsModelFrame()) << "back from the exit screen on NO";

  ASSERT_NO_FATAL_FAILURE(Step(0, "dpleft"));
  ASSERT_NO_FATAL_FAILURE(Step(0, "dpleft"));
  ASSERT_NO_FATAL_FAILURE(Press(0, "a"));
  Keypad(7);
  model_->backend.Advance(500);
  ASSERT_TRUE(ShowsModelFrame()) << "the cross in cell 7 and the computer's answer";
  ASSERT_FALSE(Main().ImgAnnTool(5).Visible || Main().ImgAnnTool(3).Visible || Main().ImgAnnTool(4).Visible)
      << "the computer did not answer 5, 3 and 4";

  ASSERT_NO_FATAL_FAILURE(Step(0, "dpright"));
  ASSERT_NO_FATAL_FAILURE(Press(0, "a"));
  Keypad(8);
  ASSERT_EQ(model_->forms.form111.TurnState, 2) << "the crosses did not win";
  EXPECT_TRUE(ShowsFrontScreen(Celebration())) << "YOU WIN with the mascot above the crosses board";

  ASSERT_NO_FATAL_FAILURE(Press(0, "back"));
  ASSERT_NO_FATAL_FAILURE(Press(0, "a"));
  EXPECT_EQ(game_->WaitForExit(kPatience), 0) << "A on YES ends the game";
}

// Without SDL (not there, or a library that lacks a function the game
// calls) the game says so in one line and plays on from the keyboard, with
// no pad: the pad attached and pressed shows no ring, the keypad's cross
// and the computer's answer come as in the model, and Esc and Enter end the
// game with status 0.
TEST_F(PadEndToEndTest, WithoutSdlTheGameSaysSoOnceAndPlaysOnWithoutPads) {
  const std::string standIns = TICTACTOE_SDL_STAND_INS;
  const struct {
    std::string library;
    std::string said;
  } cases[] = {
      {standIns + "/no-such-library.so",
       standIns + "/no-such-library.so: cannot open shared object file: No such file or directory"},
      {standIns + "/sdl_lacking_SDL_GameControllerGetAxisFromString.so",
       standIns + "/sdl_lacking_SDL_GameControllerGetAxisFromString.so has no SDL_GameControllerGetAxisFromString"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.library);
    const std::string output = e2e::OwnFile("tictactoe-without-sdl.txt");
    ASSERT_NO_FATAL_FAILURE(LaunchWithPads(1024, 768, {"TICTACTOE_SDL_LIBRARY=" + c.library}, output));
    ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
    ASSERT_NO_FATAL_FAILURE(Say("attach 045e 028e"));
    ASSERT_NO_FATAL_FAILURE(Press(0, "dpup"));
    ASSERT_NO_FATAL_FAILURE(Key("KP_7", keys::kNumpad0 + 7));
    model_->backend.Advance(500);
    ASSERT_TRUE(ShowsModelFrame()) << "the cross in cell 1 and the computer's answer, no ring";
    ASSERT_NO_FATAL_FAILURE(Key("Escape", keys::kEscape));
    ASSERT_NO_FATAL_FAILURE(Key("Return", keys::kEnter));
    EXPECT_EQ(game_->WaitForExit(kPatience), 0);
    std::ifstream in(output);
    std::stringstream wrote;
    wrote << in.rdbuf();
    EXPECT_EQ(wrote.str(), "tictactoe: playing without sound and gamepads: " + c.said + "\n");
    close(script_);
    script_ = -1;
    game_.reset();
  }
}

// Two players, a pad each: RB on the first chooses two players, and LB on
// the second cannot choose one player again; the second is refused while
// the crosses are to move, and each pad moves the focus of its own board;
// the crosses complete the middle column.
TEST_F(PadEndToEndTest, TwoPlayerGameWithTwoPads) {
  ASSERT_NO_FATAL_FAILURE(LaunchWithPads(1024, 768));
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
  ASSERT_NO_FATAL_FAILURE(Say("attach 045e 028e"));
  ASSERT_NO_FATAL_FAILURE(Say("attach 057e 2009"));
  ASSERT_NO_FATAL_FAILURE(Press(0, "rightshoulder"));
  model_->backend.KeyPress(keys::kF2);
  ASSERT_NO_FATAL_FAILURE(Press(1, "leftshoulder"));  // the second pad's: not its choice now
  Focus(0, 0);
  ASSERT_TRUE(ShowsModelFrame()) << "two-player mode";

  ASSERT_NO_FATAL_FAILURE(Press(1, "a"));  // a nought before the cross: refused
  model_->ClickOn(Main().ImgAnnTool14);
  ASSERT_NO_FATAL_FAILURE(Press(0, "a"));  // the cross in the centre
  Keypad(5);
  ASSERT_TRUE(ShowsModelFrame()) << "the cross in cell 5, the ring on the noughts' centre";

  ASSERT_NO_FATAL_FAILURE(Press(0, "dpup"));  // not the first pad's board now: nothing
  ASSERT_NO_FATAL_FAILURE(Step(1, "dpup"));
  ASSERT_NO_FATAL_FAILURE(Step(1, "dpleft"));
  ASSERT_NO_FATAL_FAILURE(Press(1, "a"));
  Keypad(1);
  ASSERT_TRUE(ShowsModelFrame()) << "the nought in cell 1, the ring back on the crosses' centre";

  ASSERT_NO_FATAL_FAILURE(Step(0, "dpup"));
  ASSERT_NO_FATAL_FAILURE(Press(0, "a"));
  Keypad(2);
  ASSERT_NO_FATAL_FAILURE(Step(1, "dpdown"));
  ASSERT_NO_FATAL_FAILURE(Step(1, "dpdown"));
  ASSERT_NO_FATAL_FAILURE(Press(1, "a"));
  Keypad(7);
  ASSERT_TRUE(ShowsModelFrame()) << "crosses on 5 and 2, noughts on 1 and 7";

  ASSERT_NO_FATAL_FAILURE(Step(0, "dpdown"));
  ASSERT_NO_FATAL_FAILURE(Step(0, "dpdown"));
  ASSERT_NO_FATAL_FAILURE(Press(0, "a"));
  Keypad(8);
  ASSERT_EQ(model_->forms.form111.TurnState, 2) << "the crosses did not win";
  EXPECT_TRUE(ShowsFrontScreen(Celebration())) << "YOU WIN with the mascot above the crosses board";
}

// A game begun from the keyboard; a pad plugged in plays the side to move,
// alone; a second makes two, the first the crosses', and a pad announced
// twice is one pad; the first pulled out while it holds a direction moves
// no further; the other, alone, plays the crosses, and its held d-pad
// repeats; a pad plugged in again is the second, the noughts'.
TEST_F(PadEndToEndTest, PadsPluggedInDuringAGamePulledOutMidMoveAndAnnouncedTwice) {
  ASSERT_NO_FATAL_FAILURE(LaunchWithPads(1024, 768));
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
  ASSERT_NO_FATAL_FAILURE(Key("F2", keys::kF2));
  ASSERT_NO_FATAL_FAILURE(Key("KP_7", keys::kNumpad0 + 7));  // a cross in cell 1
  ASSERT_TRUE(ShowsModelFrame()) << "a cross from the keyboard";

  ASSERT_NO_FATAL_FAILURE(Say("attach 054c 0ce6"));
  ASSERT_NO_FATAL_FAILURE(Press(0, "a"));  // alone: the noughts', who are to move
  Focus(0, 0);
  Keypad(5);
  ASSERT_TRUE(ShowsModelFrame()) << "the pad plugged in during the game plays the nought in cell 5";

  ASSERT_NO_FATAL_FAILURE(Say("attach 045e 028e"));
  ASSERT_NO_FATAL_FAILURE(Say("announce 1"));
  ASSERT_NO_FATAL_FAILURE(Say("announce 0"));
  ASSERT_NO_FATAL_FAILURE(Press(1, "a"));  // the second, the noughts': refused on their taken centre
  model_->ClickOn(Main().ImgAnnTool14);
  ASSERT_NO_FATAL_FAILURE(Step(0, "dpleft"));
  ASSERT_TRUE(ShowsModelFrame()) << "two pads, the first the crosses', its ring on cell 4";

  // Held right from cell 4: one step at once, and none after it is pulled out.
  ASSERT_NO_FATAL_FAILURE(Say("press 0 dpright"));
  ASSERT_NO_FATAL_FAILURE(Say("detach 0"));
  Focus(1, 0);
  ASSERT_NO_FATAL_FAILURE(WaitTicks(5));  // a second: a repeat would have come
  ASSERT_TRUE(ShowsModelFrame()) << "the ring on cell 5, where the pulled-out pad left it";

  // The pad left alone plays the crosses; held right from cell 4, it
  // repeats to cell 6.
  ASSERT_NO_FATAL_FAILURE(Step(1, "dpleft"));
  ASSERT_NO_FATAL_FAILURE(Say("press 1 dpright"));
  Focus(1, 0);
  Focus(1, 0);
  ASSERT_TRUE(ShowsModelFrame()) << "the ring on cell 6 after the repeat";
  ASSERT_NO_FATAL_FAILURE(Say("release 1 dpright"));
  ASSERT_NO_FATAL_FAILURE(Press(1, "a"));
  Keypad(6);
  ASSERT_TRUE(ShowsModelFrame()) << "the cross in cell 6 from the pad left alone";

  ASSERT_NO_FATAL_FAILURE(Say("attach 045e 028e"));  // plugged in again: the second, the noughts'
  ASSERT_NO_FATAL_FAILURE(Press(1, "dpdown"));       // the first's board is not to move: nothing
  ASSERT_NO_FATAL_FAILURE(Step(2, "dpdown"));
  ASSERT_NO_FATAL_FAILURE(Press(2, "a"));
  Keypad(8);
  ASSERT_NO_FATAL_FAILURE(Step(1, "dpdown"));
  ASSERT_NO_FATAL_FAILURE(Press(1, "a"));
  Keypad(9);
  ASSERT_TRUE(ShowsModelFrame()) << "the nought in cell 8 from the new pad, the cross in cell 9 from the first";
}

class PadRingTest : public PadEndToEndTest {};

TEST_P(PadRingTest, TheFocusRingOnTheDisplaysOwnPixels) {
  ASSERT_NO_FATAL_FAILURE(LaunchWithPads(GetParam().width, GetParam().height));
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
  ASSERT_NO_FATAL_FAILURE(Say("attach 045e 028e"));
  ASSERT_NO_FATAL_FAILURE(Say("axis 0 leftx 32767"));  // the stick, right
  ASSERT_NO_FATAL_FAILURE(Say("axis 0 leftx 0"));
  Focus(1, 0);
  ASSERT_TRUE(ShowsModelFrame()) << "the ring round cell 6";
  ASSERT_TRUE(display_->Xdo("mousemove 5 5"));
  model_->backend.MouseMove(ui::PixelCentreToTwips(5 / scale_), ui::PixelCentreToTwips(5 / scale_));
  EXPECT_TRUE(ShowsModelFrame()) << "no ring once the mouse moves";
}

INSTANTIATE_TEST_SUITE_P(, PadRingTest, ::testing::Values(Desktop{1024, 768}, Desktop{1920, 1080}, Desktop{3840, 2160}),
                         [](const ::testing::TestParamInfo<Desktop>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
