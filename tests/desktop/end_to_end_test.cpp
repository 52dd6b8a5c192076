// The real program in a real window on a private X server, on desktops of
// 1024 x 768 (laid out on its own pixels, at 1x) and 1920 x 1080 (laid out
// on 960 x 540 at 2x: each layout pixel a 2 x 2 block, the pictures from
// their 2x drawings where they have one), and of 2560 x 1600 (laid out on
// 1280 x 800, also at 2x): start-up through the WAIT screen, games played
// with the mouse and from the keypad, the help, about and exit screens, and
// the program ending on YES with exit status 0.

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/keys.h"
#include "tests/e2e/e2e_fixture.h"

namespace {

namespace keys = ui::keys;

// The keypad's digits lie like the cells: 7 8 9 on top for cells 1 2 3.
constexpr int kKeypadDigitOfCell[] = {0, 7, 8, 9, 4, 5, 6, 1, 2, 3};

// One player against the computer at its first strength, Easy: crosses take
// 1, 9 and 7 while the computer answers 5, 3 and 4; then 8 completes the
// bottom row.
TEST_P(EndToEndTest, OnePlayerGameWonByCrosses) {
  ASSERT_NO_FATAL_FAILURE(Launch(GetParam().width, GetParam().height));
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
  for (int cell : {1, 9, 7}) {
    ASSERT_NO_FATAL_FAILURE(Click(Main().ImgAnnTool(cell)));
    model_->backend.Advance(500);  // the computer's answer
    ASSERT_TRUE(ShowsFrontScreen()) << "after the cross in cell " << cell << " and the computer's answer";
  }
  ASSERT_FALSE(Main().ImgAnnTool(5).Visible || Main().ImgAnnTool(3).Visible || Main().ImgAnnTool(4).Visible)
      << "the computer did not answer 5, 3 and 4";
  ASSERT_NO_FATAL_FAILURE(Click(Main().ImgAnnTool(8)));
  ASSERT_EQ(model_->forms.form111.TurnState, 2) << "the crosses did not win";
  EXPECT_TRUE(ShowsFrontScreen(Celebration())) << "YOU WIN with the mascot above the crosses board";
}

// Two players taking turns on the keypad, each of its nine digits once;
// the crosses' last key completes the middle column.
TEST_P(EndToEndTest, TwoPlayerGameFromTheKeypad) {
  ASSERT_NO_FATAL_FAILURE(Launch(GetParam().width, GetParam().height));
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
  ASSERT_NO_FATAL_FAILURE(Key("F2", keys::kF2));
  ASSERT_TRUE(ShowsFrontScreen()) << "two-player mode";
  for (int cell : {5, 1, 3, 7, 4, 6, 2, 9, 8}) {
    const int digit = kKeypadDigitOfCell[cell];
    ASSERT_NO_FATAL_FAILURE(Key("KP_" + std::to_string(digit), keys::kNumpad0 + digit));
    ASSERT_FALSE(Main().ImgAnnTool(cell).Visible) << "cell " << cell << " was not played";
    if (cell != 8) {
      ASSERT_TRUE(ShowsFrontScreen()) << "after the key of cell " << cell;
    }
  }
  ASSERT_EQ(model_->forms.form111.TurnState, 2) << "the crosses did not win";
  EXPECT_TRUE(ShowsFrontScreen(Celebration())) << "YOU WIN with the mascot above the crosses board";
}

// Help by F1 and by the title, the about screen and its return, then the
// exit screen, where Enter on YES ends the program.
TEST_P(EndToEndTest, HelpAboutAndExit) {
  ASSERT_NO_FATAL_FAILURE(Launch(GetParam().width, GetParam().height));
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp());

  ASSERT_NO_FATAL_FAILURE(Key("F1", keys::kF1));
  ASSERT_TRUE(ShowsFrontScreen({}, kPatience, /*blackElsewhere=*/true)) << "help after F1";
  ASSERT_NO_FATAL_FAILURE(Key("Escape", keys::kEscape));
  ASSERT_TRUE(ShowsFrontScreen()) << "the main screen after Esc on the help screen";

  ASSERT_NO_FATAL_FAILURE(Click(Main().Image5));
  ASSERT_TRUE(ShowsFrontScreen({}, kPatience, /*blackElsewhere=*/true)) << "help after a click on the title";
  ASSERT_NO_FATAL_FAILURE(ClickAt(2, 2));  // on the black around the help picture
  ASSERT_TRUE(ShowsFrontScreen()) << "the main screen after a click on the help screen";

  ASSERT_NO_FATAL_FAILURE(Key("F8", keys::kF8));
  ASSERT_TRUE(ShowsFrontScreen()) << "the about screen";
  model_->backend.Advance(2500);
  ASSERT_TRUE(ShowsFrontScreen()) << "the main screen 2.5 s after the about screen";

  ASSERT_NO_FATAL_FAILURE(Key("Escape", keys::kEscape));
  auto& exit = model_->forms.form3.E();
  ASSERT_TRUE(ShowsFrontScreen({{&exit.Image6, {exit.Image6.Picture, exit.Image2.Picture, exit.Image3.Picture}}}))
      << "the exit screen, YES chosen and flashing";
  ASSERT_TRUE(display_->Xdo("key Return"));
  EXPECT_EQ(game_->WaitForExit(kPatience), 0);
}

INSTANTIATE_TEST_SUITE_P(, EndToEndTest, ::testing::Values(Desktop{1024, 768}, Desktop{1920, 1080}),
                         [](const ::testing::TestParamInfo<Desktop>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// 2560 x 1600 leaves room for the layout twice over across and down: it is
// laid out for 1280 x 800, and every layout pixel is a 2 x 2 block.
TEST_F(EndToEndTest, DoubledLayoutOn2560x1600) {
  ASSERT_NO_FATAL_FAILURE(Launch(2560, 1600));
  ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
  ASSERT_NO_FATAL_FAILURE(Click(Main().ImgAnnTool(5)));
  EXPECT_TRUE(ShowsFrontScreen()) << "the cross in cell 5";
}

}  // namespace
