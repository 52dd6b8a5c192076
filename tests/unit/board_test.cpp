// Whole games on the main screen, clicked by position: the three views of
// the board, the turn, the clips and the timers; the line test's choice of
// one line; the layout; and the WAIT screen between games.

#include <cstdint>
#include <utility>
#include <vector>

#include "media/sounds.h"
#include "platform/ui/keys.h"
#include "tests/unit/board_scenario.h"

namespace {

namespace sounds = media::sounds;

using Clips = std::vector<int>;

class BoardTest : public BoardScenario {
 protected:
  void SetUp() override {
    StartGame();
    ClearClips();
  }
  void TwoPlayers() {
    ClickOn(Main().Image20);
    ClearClips();
  }
};

TEST_F(BoardTest, FreshBoardAfterStartUp) {
  EXPECT_EQ(Views(), "......... ......... .........");
  EXPECT_EQ(forms.form111.TurnState, 0);
  EXPECT_EQ(forms.form111.SelectorLock, 3);
  EXPECT_EQ(Timers(), "---4-");
  EXPECT_FALSE(Main().Label2.Visible);
  EXPECT_FALSE(Main().rboy(0).Visible);
  EXPECT_FALSE(Main().Image15.Visible);
  EXPECT_EQ(Main().Image15.Left, 4800);
}

TEST_F(BoardTest, TwoPlayerGameWonByCrosses) {
  TwoPlayers();
  Play("X1");
  EXPECT_EQ(Views(), "x........ X........ t........");
  EXPECT_EQ(forms.form111.TurnState, 1);
  EXPECT_EQ(forms.form111.SelectorLock, 4);
  EXPECT_TRUE(Main().Label2.Visible);
  EXPECT_EQ(Main().Image15.Left, CrossesPlace());
  EXPECT_FALSE(Main().Timer5.Enabled) << "no computer in two-player mode";

  Play("O4");
  EXPECT_EQ(Views(), "x..o..... X..t..... t..O.....");
  EXPECT_EQ(forms.form111.TurnState, 0);
  EXPECT_EQ(Main().Image15.Left, NoughtsPlace());

  Play("X2 O5 X3");
  EXPECT_EQ(Views(), "XXXoo.... XXXtt.... tttOO....");
  EXPECT_EQ(ClipIds(),
            (Clips{sounds::kMark, sounds::kMark, sounds::kMark, sounds::kMark, sounds::kMark, sounds::kCheer}));
  EXPECT_EQ(forms.form111.TurnState, 2);
  EXPECT_EQ(Timers(), "12-4-");
  EXPECT_TRUE(Main().rboy(0).Visible);
  EXPECT_TRUE(Main().Image15.Visible);
  EXPECT_FALSE(Main().Image5.Visible);
  EXPECT_EQ(Main().Image15.Left, CrossesPlace());
}

TEST_F(BoardTest, OnePlayerEasyGameTheComputerBlocksTheEarlierPairAndLoses) {
  Play("X1");
  EXPECT_TRUE(Main().Timer5.Enabled);
  backend.Advance(499);
  EXPECT_EQ(Views(), "x........ X........ t........");
  backend.Advance(1);
  EXPECT_EQ(Views(), "x...o.... X...t.... t...O....");
  EXPECT_FALSE(Main().Timer5.Enabled);
  EXPECT_EQ(forms.form111.TurnState, 0);

  Play("X9 w X7 w");  // replies 3 (cells 3 and 7 free), then 4: pair 1-7 before 7-9
  EXPECT_EQ(Views(), "x.ooo.x.x X.ttt.X.X t.OOO.t.t");
  Play("X8");
  EXPECT_EQ(Views(), "x.ooo.XXX X.ttt.XXX t.OOO.ttt");
  backend.Advance(500);
  EXPECT_EQ(ClipIds(), (Clips{sounds::kMark, sounds::kMark, sounds::kMark, sounds::kMark, sounds::kMark, sounds::kMark,
                              sounds::kMark, sounds::kCheer}))
      << "no computer move after the winning cross";
  EXPECT_EQ(Timers(), "12-4-");
}

TEST_F(BoardTest, OnePlayerGameWonByTheComputer) {
  Play("X2 w X4 w X8");  // replies 5, then 3; then 3-5-7 is there to take
  backend.Advance(500);
  EXPECT_EQ(Views(), ".xOxO.Ox. .XtXt.tX. .tOtO.Ot.");
  EXPECT_EQ(ClipIds(), (Clips{sounds::kMark, sounds::kMark, sounds::kMark, sounds::kMark, sounds::kMark, sounds::kMark,
                              sounds::kCheer}));
  EXPECT_EQ(forms.form111.TurnState, 2);
  EXPECT_EQ(Main().Image15.Left, NoughtsPlace());
}

// A move that closes two lines turns only the first of them red and ends
// the game once; the other line's marks stay plain.
TEST_F(BoardTest, DoubleLineTurnsOnlyTheFirstLineRed) {
  struct Case {
    const char* script;
    const char* views;
  };
  const Case cases[] = {
      {"X1 O2 X3 O4 X7 O6 X9 O8 X5", "XoxoXoxoX XtXtXtXtX tOtOtOtOt"},  // 1-5-9, not 3-5-7
      {"X2 O5 X3 O6 X4 O8 X7 O9 X1", "XXXxooxoo XXXXttXtt ttttOOtOO"},  // 1-2-3, not 1-4-7
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    forms.form111.Close();
    forms.form111.Show();
    ClickOn(Main().Image20);
    ClearClips();
    Play(c.script);
    EXPECT_EQ(Views(), c.views);
    EXPECT_EQ(ClipIds(), (Clips{sounds::kMark, sounds::kMark, sounds::kMark, sounds::kMark, sounds::kMark,
                                sounds::kMark, sounds::kMark, sounds::kMark, sounds::kMark, sounds::kCheer}));
    EXPECT_EQ(forms.form111.TurnState, 2);
  }
}

TEST_F(BoardTest, FullBoardWithoutALineEndsNothing) {
  Play("X1 w X9 w X7 w X6 w X2");  // replies 5, 3, 4, 8
  EXPECT_EQ(Views(), "xxoooxxox XXtttXXtX ttOOOttOt");
  EXPECT_EQ(forms.form111.TurnState, 1);
  EXPECT_TRUE(Main().Timer5.Enabled);
  backend.Advance(500);
  EXPECT_FALSE(Main().Timer5.Enabled);
  EXPECT_EQ(ClipIds(), (Clips{sounds::kMark, sounds::kMark, sounds::kMark, sounds::kMark, sounds::kMark, sounds::kMark,
                              sounds::kMark, sounds::kMark, sounds::kMark}))
      << "the computer's attempt is silent";
  EXPECT_FALSE(Main().rboy(0).Visible);
  EXPECT_FALSE(Main().Image15.Visible);
  EXPECT_TRUE(Main().Image5.Visible);

  ClearClips();
  Play("X3 O3");  // every click lands on a mark image
  EXPECT_EQ(ClipIds(), (Clips{sounds::kRefused, sounds::kRefused}));
  EXPECT_EQ(Views(), "xxoooxxox XXtttXXtX ttOOOttOt");
  EXPECT_EQ(forms.form111.TurnState, 1);
}

TEST_F(BoardTest, MovesOutOfTurnAreRefusedWithTheSoundAlone) {
  Play("O5");  // noughts before the first cross
  EXPECT_EQ(ClipIds(), Clips{sounds::kRefused});
  EXPECT_EQ(forms.form111.SelectorLock, 3);
  EXPECT_EQ(Views(), "......... ......... .........");

  TwoPlayers();
  Play("X1 X2");  // a second cross while noughts are to move
  EXPECT_EQ(ClipIds(), (Clips{sounds::kMark, sounds::kRefused}));
  EXPECT_EQ(Views(), "x........ X........ t........");
  EXPECT_EQ(forms.form111.TurnState, 1);
  EXPECT_EQ(Main().Image15.Left, CrossesPlace());

  ClearClips();
  Play("O4 X2 O5 X3 O6 X9");  // after the end every move is refused
  EXPECT_EQ(ClipIds(), (Clips{sounds::kMark, sounds::kMark, sounds::kMark, sounds::kMark, sounds::kCheer,
                              sounds::kRefused, sounds::kRefused}));
  EXPECT_EQ(Views(), "XXXoo.... XXXtt.... tttOO....");
  Play("X1 O2 X4 O5");  // clicks on the marks of the red line and of the noughts
  EXPECT_EQ(ClipIds(),
            (Clips{sounds::kMark, sounds::kMark, sounds::kMark, sounds::kMark, sounds::kCheer, sounds::kRefused,
                   sounds::kRefused, sounds::kRefused, sounds::kRefused, sounds::kRefused, sounds::kRefused}));
  EXPECT_EQ(Views(), "XXXoo.... XXXtt.... tttOO....");
  EXPECT_EQ(forms.form111.TurnState, 2);
}

// Moves on a taken cell are never asked for; if one were, it would change
// nothing at all rather than overwrite the mark.
TEST_F(BoardTest, MoveOnATakenCellDoesNothing) {
  TwoPlayers();
  Play("X1");
  forms.form111.PlaceNought(1);
  forms.form111.PlaceCross(1);
  EXPECT_EQ(ClipIds(), Clips{sounds::kMark});
  EXPECT_EQ(Views(), "x........ X........ t........");
  EXPECT_EQ(forms.form111.TurnState, 1);
}

// A click that comes while a move's sound starts waits for the move and its
// line test: a nought clicked right behind the winning cross is refused, and
// the mascot stays above the winner's board.
TEST_F(BoardTest, ClickPendingDuringAMoveWaitsForTheMoveToEnd) {
  TwoPlayers();
  Play("X1 O4 X2 O5");
  ClearClips();
  const float x = CentreX(Main().ImgAnnTool15), y = CentreY(Main().ImgAnnTool15);
  backend.QueueMouse(ui::InputEvent::Kind::MouseDown, CentreX(Main().ImgAnnTool3), CentreY(Main().ImgAnnTool3));
  backend.QueueMouse(ui::InputEvent::Kind::MouseUp, CentreX(Main().ImgAnnTool3), CentreY(Main().ImgAnnTool3));
  backend.QueueMouse(ui::InputEvent::Kind::MouseDown, x, y);
  backend.QueueMouse(ui::InputEvent::Kind::MouseUp, x, y);
  backend.Pump();
  EXPECT_EQ(Views(), "XXXoo.... XXXtt.... tttOO....");
  EXPECT_EQ(ClipIds(), (Clips{sounds::kMark, sounds::kCheer, sounds::kRefused}));
  EXPECT_EQ(Main().Image15.Left, CrossesPlace());
}

// The computer's tick that falls due while the player's own nought is being
// made waits for that move and its line test: here the nought completes the
// noughts' line, which ends the game and with it the computer's turn.
TEST_F(BoardTest, ComputersTickDuringThePlayersNoughtIsRefused) {
  Play("X1 O4 w X2 O5 w X9");  // the player answers each cross himself; the ticks find no turn
  backend.Advance(499);
  ClearClips();
  backend.QueueMouse(ui::InputEvent::Kind::MouseDown, CentreX(Main().ImgAnnTool15), CentreY(Main().ImgAnnTool15));
  backend.QueueMouse(ui::InputEvent::Kind::MouseUp, CentreX(Main().ImgAnnTool15), CentreY(Main().ImgAnnTool15));
  backend.PumpLate(1);  // O6 as the tick falls due: the tick runs inside its sound
  EXPECT_EQ(Views(), "xx.OOO..x XX.ttt..X tt.OOO..t");
  EXPECT_EQ(ClipIds(), (Clips{sounds::kMark, sounds::kCheer}))
      << "no refused computer move between the nought and its line";
  EXPECT_EQ(forms.form111.TurnState, 2);
  EXPECT_EQ(Main().Image15.Left, NoughtsPlace());
  EXPECT_FALSE(Main().Timer5.Enabled);
}

// The computer's reply is due 500 ms after the cross. A move that is being
// made at that moment puts the reply off until it is complete, not for a
// whole further interval; input handled before the tick simply comes first.
TEST_F(BoardTest, ComputersReplyFollowsAMoveInProgressAtOnce) {
  struct Case {
    const char* what;
    std::int64_t lateMs;  // input handled this late after the 499 ms mark; 0: before the tick
    bool key;             // keypad digit instead of a click
    int k;                // cell button (1..18) or keypad digit
    const char* views;
    std::vector<std::pair<int, std::int64_t>> clips;  // id, ms after the cross
  };
  const Case cases[] = {
      {"refused cross in progress", 1, false, 2, "x...o.... X...t.... t...O....", {{61, 500}, {64, 500}}},
      {"refused keypad digit in progress", 1, true, 2, "x...o.... X...t.... t...O....", {{61, 500}, {64, 500}}},
      {"player's own nought in progress", 1, false, 13, "x..o..... X..t..... t..O.....", {{64, 500}, {61, 500}}},
      {"cross before the tick", 0, false, 2, "x...o.... X...t.... t...O....", {{61, 499}, {64, 500}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AskForNewGame();
    backend.Advance(2500);
    Play("X1");
    const std::int64_t crossAt = backend.NowMs();
    ClearClips();
    backend.Advance(499);
    if (c.key) {
      backend.QueueKey(ui::InputEvent::Kind::KeyDown, ui::keys::kNumpad0 + c.k);
      backend.QueueKey(ui::InputEvent::Kind::KeyUp, ui::keys::kNumpad0 + c.k);
    } else {
      backend.QueueMouse(ui::InputEvent::Kind::MouseDown, CentreX(Main().ImgAnnTool(c.k)),
                         CentreY(Main().ImgAnnTool(c.k)));
      backend.QueueMouse(ui::InputEvent::Kind::MouseUp, CentreX(Main().ImgAnnTool(c.k)),
                         CentreY(Main().ImgAnnTool(c.k)));
    }
    if (c.lateMs > 0) {
      backend.PumpLate(c.lateMs);
    } else {
      backend.Pump();
      backend.Advance(1);
    }
    EXPECT_EQ(Views(), c.views);
    const std::vector<int> ids = ClipIds();
    std::vector<std::pair<int, std::int64_t>> clips;
    for (size_t i = 0; i < ids.size(); ++i) clips.emplace_back(ids[i], backend.Clips()[i].atMs - crossAt);
    EXPECT_EQ(clips, c.clips);
    EXPECT_FALSE(Main().Timer5.Enabled);
    backend.Advance(1000);
    EXPECT_EQ(Views(), c.views) << "and nothing more";
  }
}

// The computer's timer is off before its nought is placed. A cross clicked
// while the computer's sound starts waits until that move is complete, then
// starts the timer afresh and gets its own reply half a second later.
TEST_F(BoardTest, CrossClickedDuringTheComputersSoundGetsItsOwnReply) {
  Play("X1");
  const float x = CentreX(Main().ImgAnnTool9), y = CentreY(Main().ImgAnnTool9);
  backend.WhenNextClipStarts([&] {
    backend.QueueMouse(ui::InputEvent::Kind::MouseDown, x, y);
    backend.QueueMouse(ui::InputEvent::Kind::MouseUp, x, y);
  });
  backend.Advance(500);  // the reply on 5; the cross comes as its sound starts
  EXPECT_EQ(Views(), "x...o...x X...t...X t...O...t");
  EXPECT_TRUE(Main().Timer5.Enabled);
  backend.Advance(499);
  EXPECT_EQ(Views(), "x...o...x X...t...X t...O...t");
  backend.Advance(1);
  EXPECT_EQ(Views(), "x.o.o...x X.t.t...X t.O.O...t");
  EXPECT_EQ(ClipIds(), (Clips{sounds::kMark, sounds::kMark, sounds::kMark, sounds::kMark}));
  EXPECT_FALSE(Main().Timer5.Enabled);
}

TEST_F(BoardTest, LayoutOf1024x768) {
  auto& e = Main();
  auto at = [](const ui::Element& el) { return std::vector<float>{el.Left, el.Top}; };
  using P = std::vector<float>;
  EXPECT_EQ(at(e.Picture1), (P{6772.5f, 5302.5f}));
  EXPECT_EQ(at(e.Image5), (P{4912.5f, 4357.5f}));
  EXPECT_EQ(at(e.rboy(0)), (P{6022.5f, 4407.5f}));
  EXPECT_EQ(e.Image15.Top, 4822.5f);
  EXPECT_EQ(at(e.ImgAnnTool1), (P{8812.5f, 5422.5f}));
  EXPECT_EQ(at(e.ImgAnnTool10), (P{4852.5f, 5422.5f}));
  EXPECT_EQ(at(e.Image6), (P{4852.5f, 7517.5f}));
  EXPECT_EQ(e.Image12.Left, 7202.5f);
  EXPECT_EQ(e.Image9.Left, 8882.5f);
  EXPECT_EQ(at(e.Image18), (P{4712.5f, 3727.5f}));
  EXPECT_EQ(at(e.Image20), (P{7812.5f, 3727.5f}));
  EXPECT_EQ(at(e.Image23), (P{4902.5f, 8297.5f}));
  EXPECT_EQ(e.Image2.Left, 5202.5f);
  EXPECT_EQ(e.Image22.Left, 5502.5f);
  EXPECT_EQ(at(e.Image27), (P{5842.5f, 8282.5f}));
  EXPECT_EQ(e.Label1(1).Left, 9022.5f);
  EXPECT_EQ(e.Label1(2).Left, 10462.5f);
  EXPECT_EQ(at(e.Image17), (P{4912.5f, 4357.5f}));
  // Every cell's mark image lies under its button, 600 apart on both boards.
  for (int n = 1; n <= 9; ++n) {
    const float dx = 600.0f * ((n - 1) % 3), dy = 600.0f * ((n - 1) / 3);
    EXPECT_EQ(at(e.ImgAnnTool(n)), (P{8812.5f + dx, 5422.5f + dy})) << n;
    EXPECT_EQ(at(e.ImgAnnTool(n + 9)), (P{4852.5f + dx, 5422.5f + dy})) << n;
    EXPECT_EQ(at(e.Image1(n + 8)), at(e.ImgAnnTool(n))) << n;
    EXPECT_EQ(at(e.Image1(n - 1)), at(e.ImgAnnTool(n + 9))) << n;
  }
  EXPECT_EQ(at(e.Image19), at(e.Image18));
  EXPECT_EQ(at(e.Image21), at(e.Image20));
}

// Loaded without being activated: every demo cell shares the one blank
// picture, and the menu buttons and strength word wait for Activate.
class BoardLoadTest : public BoardScenario {
 protected:
  BoardLoadTest() : BoardScenario(800, 600) {}
};

TEST_F(BoardLoadTest, LoadAloneOnAnotherDisplay) {
  auto& e = Main();
  EXPECT_EQ(app.ActiveScreen(), nullptr);
  for (int n = 1; n <= 9; ++n) {
    EXPECT_EQ(e.Command(n).Picture, e.Command1.Picture) << n;
    EXPECT_EQ(e.Command(n).DisabledPicture, e.Command1.Picture) << n;
  }
  EXPECT_TRUE(e.Command1.Picture.get());
  EXPECT_FALSE(e.Image6.Picture.get());
  EXPECT_FALSE(e.Image9.Picture.get());
  EXPECT_FALSE(e.Image12.Picture.get());
  EXPECT_FALSE(e.Image27.Picture.get());
  EXPECT_EQ(e.Picture1.Left, (12000 - 1815) / 2.0f);
  EXPECT_EQ(e.Picture1.Top - e.Image15.Top, 480);
  EXPECT_EQ(e.Image6.Left, e.ImgAnnTool16.Left);
  EXPECT_EQ(e.Image15.Left, 4800);
  EXPECT_EQ(Timers(), "---4-");
}

// --- the WAIT screen ------------------------------------------------------

using WaitScreenTest = BoardScenario;

TEST_F(WaitScreenTest, StartUpShowsWaitFor2500ms) {
  forms.Start();
  EXPECT_EQ(app.ActiveScreen(), &forms.form1);
  EXPECT_EQ(ClipIds(), Clips{sounds::kWait});
  EXPECT_EQ(app.CursorCounter(), -1);
  EXPECT_FALSE(backend.CursorVisible());
  const auto& wait = forms.form1.E().Image1;
  EXPECT_EQ(wait.Left, (15360 - 4380) / 2.0f);
  EXPECT_EQ(wait.Top, (11520 - 1575) / 2.0f);

  backend.Advance(2499);
  EXPECT_FALSE(forms.form111.IsLoaded());
  backend.Advance(1);
  EXPECT_EQ(app.ActiveScreen(), &forms.form111);
  EXPECT_FALSE(forms.form1.IsLoaded());
  EXPECT_EQ(app.CursorCounter(), 0);
  EXPECT_TRUE(backend.CursorVisible());
  EXPECT_EQ(ClipIds(), Clips{sounds::kWait});
}

// The first move reads the mark pictures, which loads the WAIT screen
// hidden: no timer, no clip, no cursor change.
TEST_F(WaitScreenTest, FirstMoveLoadsTheStoreHidden) {
  StartGame();
  ClearClips();
  ClickOn(Main().ImgAnnTool5);
  EXPECT_TRUE(forms.form1.IsLoaded());
  EXPECT_FALSE(forms.form1.IsShown());
  EXPECT_EQ(app.ActiveScreen(), &forms.form111);
  EXPECT_EQ(ClipIds(), Clips{sounds::kMark});
  EXPECT_EQ(app.CursorCounter(), 0);
  EXPECT_FALSE(forms.form1.E().Timer1.Enabled);
  EXPECT_FALSE(forms.form1.E().Timer2.Enabled);
}

TEST_F(WaitScreenTest, NewGameClosesTheMainScreenAt1sAndReopensItAt2500ms) {
  StartGame();
  ClickOn(Main().Image22);  // Hard
  Play("X1 w X2");
  const auto levelCode = forms.form111.LevelCode;
  const auto blink = forms.form111.MascotBlink;
  ClearClips();

  AskForNewGame();
  EXPECT_EQ(app.ActiveScreen(), &forms.form1);
  EXPECT_EQ(app.CursorCounter(), -1);
  // The computer's pending reply is made behind the WAIT screen.
  backend.Advance(500);
  EXPECT_EQ(ClipIds(), (Clips{sounds::kWait, sounds::kMark}));
  // Keys and clicks on the WAIT screen do nothing.
  backend.KeyPress(ui::keys::kEnter);
  backend.Click(CentreX(Main().ImgAnnTool5), CentreY(Main().ImgAnnTool5));
  EXPECT_EQ(ClipIds(), (Clips{sounds::kWait, sounds::kMark}));

  backend.Advance(499);
  EXPECT_TRUE(forms.form111.IsLoaded());
  backend.Advance(1);
  EXPECT_FALSE(forms.form111.IsLoaded());
  backend.Advance(1000);
  EXPECT_FALSE(forms.form111.IsLoaded()) << "the second tick finds nothing to close";
  EXPECT_EQ(app.ActiveScreen(), &forms.form1);
  backend.Advance(499);
  EXPECT_FALSE(forms.form111.IsLoaded());
  backend.Advance(1);
  EXPECT_EQ(app.ActiveScreen(), &forms.form111);
  EXPECT_FALSE(forms.form1.IsLoaded());
  EXPECT_EQ(app.CursorCounter(), 0);
  EXPECT_EQ(ClipIds(), (Clips{sounds::kWait, sounds::kMark}));

  // A new board; the variables carried over.
  EXPECT_EQ(Views(), "......... ......... .........");
  EXPECT_EQ(forms.form111.TurnState, 0);
  EXPECT_EQ(forms.form111.SelectorLock, 3);
  EXPECT_FALSE(Main().Label2.Visible);
  EXPECT_EQ(Timers(), "---4-");
  EXPECT_EQ(forms.form111.LevelCode, levelCode);
  EXPECT_EQ(forms.form111.MascotBlink, blink);

  // Nothing of the WAIT screen keeps running.
  ClearClips();
  backend.Advance(5000);
  EXPECT_EQ(ClipIds(), Clips{});
  EXPECT_EQ(app.ActiveScreen(), &forms.form111);
}

// With the main screen shown in front of the WAIT screen (no player can do
// that), the WAIT screen becomes active a second time once the main screen
// closes; the cursor must still come back when the new game starts.
TEST_F(WaitScreenTest, WaitActivatedTwiceStillGivesTheCursorBack) {
  StartGame();
  AskForNewGame();
  backend.Advance(500);
  forms.form111.Show();
  backend.Advance(1000);  // the WAIT screen closes it and is active again
  EXPECT_EQ(app.ActiveScreen(), &forms.form1);
  EXPECT_FALSE(backend.CursorVisible());
  backend.Advance(1500);
  EXPECT_EQ(app.ActiveScreen(), &forms.form111);
  EXPECT_FALSE(forms.form1.IsLoaded());
  EXPECT_EQ(app.CursorCounter(), 0);
  EXPECT_TRUE(backend.CursorVisible());
}

TEST_F(WaitScreenTest, NewGameAtTheVeryStartLoadsTheWaitScreenAgain) {
  StartGame();
  EXPECT_FALSE(forms.form1.IsLoaded());
  for (int visit = 0; visit < 2; ++visit) {
    AskForNewGame();
    EXPECT_TRUE(forms.form1.IsShown());
    backend.Advance(2500);
    EXPECT_EQ(app.ActiveScreen(), &forms.form111);
    EXPECT_EQ(app.CursorCounter(), 0);
    EXPECT_TRUE(backend.CursorVisible());
  }
}

}  // namespace
