// Random play over the whole game: each seed plays a hundred thousand events
// (a million and a virtual day with TICTACTOE_RANDOM_PLAYER_LONG=1) and checks
// after every event what must always hold. One test per seed, so that the
// seeds run side by side; a failure names the seed, the event and the events
// before it, and the same seed plays the same events again. Below them, the
// faults the player found, each by the shortest way there.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ui/keys.h"
#include "screens/forms.h"
#include "tests/support/lanes.h"
#include "tests/support/test_game.h"
#include "tests/unit/random_player_session.h"

namespace {

namespace keys = ui::keys;

random_player::Budget BudgetFromEnvironment() {
  const char* flag = std::getenv("TICTACTOE_RANDOM_PLAYER_LONG");
  if (flag && std::string(flag) != "" && std::string(flag) != "0") return {1'000'000, 24LL * 60 * 60 * 1000};
  return {100'000, 0};
}

void PlaySeed(std::uint64_t seed, int widthPixels, int heightPixels) {
  const random_player::Report report = random_player::Play(seed, widthPixels, heightPixels, BudgetFromEnvironment());
  ASSERT_TRUE(report.failure.empty()) << report.failure;
  std::printf("%s\n", random_player::Summary(report).c_str());
  // The player must get around the whole game, or the checks prove little.
  EXPECT_GE(report.programs, 20) << "left through YES too rarely";
  EXPECT_GE(report.wins, 50);
  EXPECT_GE(report.fullBoards, 1);
  EXPECT_GE(report.twoPlayerGames, 20);
  for (const char* screen : {"Form1", "Form111", "Form2", "Form3", "About"}) {
    EXPECT_GE(report.activations.count(screen) ? report.activations.at(screen) : 0, 50) << screen;
  }
}

// A long game each (label play): a ctest test each, so that they run beside
// the rest.
TEST_LANE(RandomPlayerTest, lanes::Lane{.labels = "play", .cost = 6});
TEST(RandomPlayerTest, Seed1On1024x768) { PlaySeed(1, 1024, 768); }
TEST(RandomPlayerTest, Seed2On1280x1024) { PlaySeed(2, 1280, 1024); }
TEST(RandomPlayerTest, Seed3OnOddTwips1025x769) { PlaySeed(3, 1025, 769); }
TEST(RandomPlayerTest, Seed4On1366x768) { PlaySeed(4, 1366, 768); }

// The game on the player's backend, which can also deliver input late.
class RandomPlayerFindingsTest : public ::testing::Test, protected TestGame<random_player::PlayerBackend> {
 protected:
  RandomPlayerFindingsTest() { StartGame(); }

  // Brings the main screen in front of whatever screen is there, which no
  // player can do: the screens must still hand the cursor back and keep the
  // board sound from such a state.
  void ShowMainScreenOverTheOthers() { forms.form111.Show(); }
};

// The exit screen lowers the cursor counter at every Activate and raises it
// once at Unload. With the main screen brought in front of it, Esc activates
// the still loaded exit screen again, and after NO the cursor must be back.
TEST_F(RandomPlayerFindingsTest, ExitScreenActivatedTwiceGivesTheCursorBack) {
  backend.KeyPress(keys::kEscape);
  ASSERT_EQ(app.ActiveScreen(), &forms.form3);
  backend.Advance(3000);
  ShowMainScreenOverTheOthers();
  backend.KeyPress(keys::kEscape);
  backend.KeyPress(keys::kRight);
  backend.KeyPress(keys::kEnter);  // NO
  EXPECT_EQ(app.ActiveScreen(), &forms.form111);
  EXPECT_FALSE(forms.form3.IsLoaded());
  EXPECT_EQ(app.CursorCounter(), 0);
}

// The board recognises a mark by its picture object, and every load of the
// WAIT screen makes new mark pictures. With a fresh main screen shown during
// a new game's WAIT, a move there takes its marks from the WAIT screen, which
// then hands over and closes, and the next move loads it again: marks of the
// two loads must still make a line.
TEST_F(RandomPlayerFindingsTest, LineOfMarksFromTwoLoadsOfTheWaitScreenWins) {
  backend.KeyPress(keys::kF2);  // two players; t = 0
  backend.Advance(800);
  backend.KeyPress(keys::kEnter);  // the WAIT screen closes the main screen at 1.8 s and 2.8 s
  backend.Advance(2200);
  ShowMainScreenOverTheOthers();  // a fresh main screen at 3 s
  ClickOn(Main().ImgAnnTool1);
  backend.Advance(300);
  ASSERT_FALSE(forms.form1.IsLoaded()) << "at 3.3 s the WAIT screen hands over and closes";
  for (int k : {13, 2, 14, 3}) ClickOn(Main().ImgAnnTool(k));  // O4 X2 O5 X3: crosses on 1, 2 and 3
  EXPECT_EQ(forms.form111.TurnState, 2);
  EXPECT_TRUE(Main().rboy(0).Visible);
}

// The computer's Timer5 runs on from the first cross when the player places
// the nought himself. A cross that comes just as it is due is handled first,
// and its sound's yield runs the tick: the computer's nought lands between
// the cross and the test of the line the cross completes. Here both sides
// complete a line: two red lines, and the banner follows the nought.
TEST_F(RandomPlayerFindingsTest, ComputerWaitsUntilTheCrossIsComplete) {
  ClickOn(Main().Image22);       // Hard
  ClickOn(Main().ImgAnnTool1);   // X1, the computer is due 500 ms later
  ClickOn(Main().ImgAnnTool13);  // O4 by the player
  ClickOn(Main().ImgAnnTool2);   // X2
  ClickOn(Main().ImgAnnTool14);  // O5 by the player
  backend.Advance(499);
  backend.QueueMouse(ui::InputEvent::Kind::MouseDown, CentreX(Main().ImgAnnTool3), CentreY(Main().ImgAnnTool3));
  backend.QueueMouse(ui::InputEvent::Kind::MouseUp, CentreX(Main().ImgAnnTool3), CentreY(Main().ImgAnnTool3));
  backend.PumpLate(1);  // X3, handled as the computer's tick is due
  EXPECT_TRUE(Main().Command6.DisabledPicture == Main().Command1.Picture) << "the computer has not moved";
  EXPECT_TRUE(Main().Command3.DisabledPicture == forms.form1.E().RedCross()) << "the crosses' line is red";
  EXPECT_EQ(Main().Image15.Left.get(), Main().Picture1.Left + Main().Picture1.Width + 810) << "YOU WIN";
  backend.Advance(1000);
  EXPECT_TRUE(Main().Command6.DisabledPicture == Main().Command1.Picture) << "nor does it after the win";
}

// The WAIT screen's Activate hides the cursor after its clip, whose yield can
// run its own hand-over: with the main screen shown in front of it and the
// loop waking late, Timer1 closes the main screen (the WAIT screen is
// activated again) and Timer2, due meanwhile, reopens it and closes the WAIT
// screen, all inside that clip. The cursor must still be shown afterwards.
TEST_F(RandomPlayerFindingsTest, WaitScreenClosedDuringItsClipLeavesTheCursorShown) {
  backend.Advance(1500);           // t = 1.5 s
  backend.KeyPress(keys::kEnter);  // the WAIT screen: Timer1 at 2.5 s and 3.5 s, Timer2 at 4 s
  backend.Advance(1500);
  ShowMainScreenOverTheOthers();  // a fresh main screen at 3 s
  backend.PumpLate(1000);         // the loop wakes at 4 s
  ASSERT_EQ(app.ActiveScreen(), &forms.form111);
  ASSERT_FALSE(forms.form1.IsLoaded());
  EXPECT_EQ(app.CursorCounter(), 0);
}

// NEW GAME shows the WAIT screen and then starts its Timer1, which closes the
// main screen. With the main screen shown in front of the WAIT screen, and
// Enter coming just as the WAIT screen's hand-over is due, the hand-over runs
// inside the WAIT screen's clip and closes it; starting its Timer1 afterwards
// must not load it again, hidden, to close the main screen every second.
TEST_F(RandomPlayerFindingsTest, NewGameDuringTheHandOverLeavesNoWaitScreenBehind) {
  backend.Advance(1500);           // t = 1.5 s
  backend.KeyPress(keys::kEnter);  // the WAIT screen: Timer1 at 2.5 s and 3.5 s, Timer2 at 4 s
  backend.Advance(1500);
  ShowMainScreenOverTheOthers();  // a fresh main screen at 3 s
  backend.QueueKey(ui::InputEvent::Kind::KeyDown, keys::kEnter);
  backend.PumpLate(1000);  // Enter, handled at 4 s
  backend.Advance(1000);
  EXPECT_FALSE(forms.form1.IsLoaded());
  EXPECT_EQ(app.ActiveScreen(), &forms.form111);
}

}  // namespace
