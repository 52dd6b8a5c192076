// A gamepad's presses on every screen, each held against the keyboard's or
// the mouse's run of the same handler: two games are brought to the same
// point, one gets the press and the other the key or click, and everything
// the game shows and records must then be the same in both (the clips
// started, the screens, the board, mode, strength and timers, and every
// pixel outside the focus ring), at once and after the timers have run.
// Then the focus itself: where it starts, how it moves, which board it is
// on, which pad moves it, and when its ring shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "media/resources.h"
#include "platform/ui/keys.h"
#include "platform/ui/pad_input.h"
#include "tests/support/test_game.h"

namespace {

namespace keys = ui::keys;
namespace pad = ui::pad;
using Side = screens::Form111::Side;

using Game = TestGame<>;

// The state a pair of games is brought to before the press under test. Prepare turns each value
// into clicks and keys, so a new value needs a case there as well.
enum class Before {
  Fresh,
  Hard,
  TwoPlayers,
  CrossInTheCentre,  // and the computer's reply
  ComputerToReply,   // a cross in cell 1, the reply not yet made
  NoughtsToMove,     // two players, a cross in cell 1
  GameOver,          // two players, crosses won the top row
  Help,
  Exit,
  ExitOnNo,
  About,
  Wait,
};

// The same clicks and keys for either game.
void Prepare(Game& g, Before before) {
  g.StartGame();
  auto& e = g.Main();
  switch (before) {
    case Before::Fresh:
      break;
    case Before::Hard:
      g.ClickOn(e.Image22);
      break;
    case Before::TwoPlayers:
      g.ClickOn(e.Image20);
      break;
    case Before::CrossInTheCentre:
      g.ClickOn(e.ImgAnnTool5);
      // Half a second is enough for the computer's reply to be made, so its nought is already on
      // the board when the press comes.
      g.backend.Advance(500);
      break;
    case Before::ComputerToReply:
      // No wait here: the reply must still be pending when the press comes, so the only time that
      // passes is the short advance at the end.
      g.ClickOn(e.ImgAnnTool1);
      break;
    case Before::NoughtsToMove:
      g.ClickOn(e.Image20);
      g.ClickOn(g.Main().ImgAnnTool1);
      break;
    case Before::GameOver:
      g.ClickOn(e.Image20);
      // Buttons 10 to 18 are cells 1 to 9 of the noughts' board, so 13 and 14 are noughts in cells
      // 4 and 5. Crosses take 1, 2 and 3 and win with the fifth move.
      for (int k : {1, 13, 2, 14, 3}) g.ClickOn(g.Main().ImgAnnTool(k));
      break;
    case Before::Help:
      g.backend.KeyPress(keys::kF1);
      break;
    case Before::Exit:
      g.backend.KeyPress(keys::kEscape);
      break;
    case Before::ExitOnNo:
      g.backend.KeyPress(keys::kEscape);
      // The exit question opens with Yes chosen, and the right arrow moves the choice to No.
      g.backend.KeyPress(keys::kRight);
      break;
    case Before::About:
      g.backend.KeyPress(keys::kF8);
      break;
    case Before::Wait:
      g.backend.KeyPress(keys::kEnter);
      break;
  }
  // Long enough to let the opening steps settle, yet shorter than the computer's wait, so
  // ComputerToReply still has its reply ahead of it.
  g.backend.Advance(100);
  // Clips started on the way here are dropped, so Observe lists just those that the press, or the
  // timers after it, started.
  g.backend.ClearClips();
}

// Sends one pad press through the app's own event queue and pumps it, so the caller can look at
// the result straight away. `pad` counts from 0, and `pads` is the number of pads the event
// reports as present.
void PressPad(Game& g, int button, int pad = 0, int pads = 1) {
  ui::InputEvent press;
  press.kind = ui::InputEvent::Kind::PadPress;
  press.button = button;
  press.pad = pad;
  press.pads = pads;
  g.app.Post(press);
  g.backend.Pump();
}

// Names each started clip by comparing its bytes with the sound resources, since the backend
// records bytes and not ids. A clip that matches no candidate is listed as 0 and still takes its
// place, so the number and order of clips are compared too.
std::vector<int> ClipIds(const Game& g) {
  std::vector<int> ids;
  for (const auto& clip : g.backend.Clips()) {
    int id = 0;
    for (int candidate : {61, 64, 67, 70, 72, 73, 74, 75, 76}) {
      auto bytes = media::FindResource(candidate, "ATM_SOUND");
      // The test for empty bytes keeps a resource that was not found from matching a clip that has
      // no bytes.
      if (!bytes.empty() && std::equal(bytes.begin(), bytes.end(), clip.bytes.begin(), clip.bytes.end()))
        id = candidate;
    }
    ids.push_back(id);
  }
  return ids;
}

// Everything a press may change, read without loading a screen.
std::string Observe(Game& g) {
  std::string out;
  // Each value becomes "name=value " through std::to_string, so flags read 0 or 1 and a failed
  // comparison shows which field differs.
  auto add = [&](const std::string& what, const auto& value) { out += what + "=" + std::to_string(value) + " "; };
  const ui::Screen* active = g.app.ActiveScreen();
  const ui::Screen* front = g.app.FrontScreen();
  out += "active=" + (active ? active->Name() : std::string("-")) + " front=" + (front ? front->Name() : "-") + " ";
  add("ended", g.app.Ended());
  add("cursor", g.backend.CursorVisible());
  out += "clips=";
  for (int id : ClipIds(g)) out += std::to_string(id) + ",";
  out += " ";
  screens::Forms& f = g.forms;
  add("turn", f.form111.TurnState);
  add("lock", f.form111.SelectorLock);
  add("mode", f.form111.PlayMode);
  add("level", f.form111.LevelIndex);
  add("code", f.form111.LevelCode);
  // A screen that is not loaded adds no fields, so a screen loaded in just one of the two games
  // also makes the strings differ.
  if (f.form111.IsLoaded()) {
    auto& e = f.form111.E();
    auto& store = f.form1.E();
    out += "board=";
    for (int n = 1; n <= 9; ++n) {
      const ui::PictureRef mark = e.Command(n).DisabledPicture;
      // Three characters a cell: the mark, then whether the cell's button is visible on the
      // crosses' board (n) and on the noughts' board (n + 9). "X-+" is a cross whose button is
      // hidden on the first board and visible on the second.
      out += mark == store.DemoCross() ? 'X' : mark == store.DemoNought() ? 'O' : '.';
      out += e.ImgAnnTool(n).Visible ? '+' : '-';
      out += e.ImgAnnTool(n + 9).Visible ? '+' : '-';
    }
    out += " ";
    for (const ui::Timer* t : {&e.Timer1, &e.Timer2, &e.Timer3, &e.Timer5}) add(t->Name(), t->Enabled.get());
    // One bit for each of the four mode pictures: 8 + 2 = 10 is the one player display, 4 + 1 = 5
    // the two player display, and another sum a mixture of both.
    add("modes", e.Image18.Visible * 8 + e.Image19.Visible * 4 + e.Image20.Visible * 2 + e.Image21.Visible);
    // 0, 1 and 2 stand for Easy, Normal and Hard, told by the holder whose picture is shown; 9
    // means the picture is none of the three.
    add("word", e.Image27.Picture == e.Image24.Picture   ? 0
                : e.Image27.Picture == e.Image25.Picture ? 1
                : e.Image27.Picture == e.Image26.Picture ? 2
                                                         : 9);
    add("mascot", e.Image15.Visible.get());
    add("mascotLeft", e.Image15.Left.get());
    add("face", e.Image15.Picture == e.rboy1(1).Picture ? 1 : e.Image15.Picture == e.Image4.Picture ? 2 : 0);
    add("result", e.rboy(0).Visible.get());
  }
  if (f.form3.IsLoaded()) {
    add("yes", f.form3.E().YesChosen());
    add("no", f.form3.E().NoChosen());
  }
  if (f.about.IsLoaded()) add("aboutReturn", f.about.E().Timer1.Enabled.get());
  if (f.form1.IsLoaded()) add("waitHandOver", f.form1.E().Timer2.Enabled.get());
  return out;
}

// The physical pixels where the two frames differ, outside the layout
// rectangle `ring`.
int DifferOutside(const ui::Bitmap& a, const ui::Bitmap& b, const ui::PixelRect& ringLayout) {
  // Frames of different sizes cannot be compared pixel by pixel. -1 makes the callers' check
  // against 0 fail and cannot be taken for a count.
  if (a.physicalWidth != b.physicalWidth || a.physicalHeight != b.physicalHeight) return -1;
  // The ring is given in layout units and the frames are walked in physical pixels, so it is
  // scaled first.
  const ui::PhysicalRect ring = ui::ToPhysical(ringLayout, a.scale);
  int differ = 0;
  for (int y = 0; y < a.physicalHeight; ++y) {
    for (int x = 0; x < a.physicalWidth; ++x) {
      // The right and bottom edges lie outside, so a ring without width or height excludes no
      // pixel.
      const bool inRing = x >= ring.x && y >= ring.y && x < ring.x + ring.w && y < ring.y + ring.h;
      if (!inRing && a.PhysicalAt(x, y) != b.PhysicalAt(x, y)) ++differ;
    }
  }
  return differ;
}

// The area the pixel comparison may ignore. It is empty unless the main screen is in front with
// its ring visible, so on the other screens the whole frame has to match.
ui::PixelRect RingShown(Game& g) {
  if (g.app.FrontScreen() != &g.forms.form111 || !g.forms.form111.IsLoaded()) return {};
  const ui::FocusRing& ring = g.forms.form111.E().PadRing;
  return ring.Visible ? ring.LayoutRect() : ui::PixelRect{};
}

// One press and its equivalent: Prepare brings two games to `before`, one gets `button` from pad
// `pad` of `pads`, the other runs `keyboard`.
struct PressCase {
  const char* name;
  Before before;
  int button;
  int pad;
  int pads;
  std::function<void(Game&)> keyboard;  // the same handler from the keyboard or the mouse
};

// GoogleTest finds this by its name and argument types and prints the case's name in messages,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

// The code is captured by value, because the returned function runs long after this call has
// ended.
std::function<void(Game&)> Key(int code) {
  return [code](Game& g) { g.backend.KeyPress(code); };
}
// Cells 1 to 9 are on the crosses' board and 10 to 18 on the noughts', so 5 and 14 are the two
// centres.
std::function<void(Game&)> ClickCell(int k) {
  return [k](Game& g) { g.ClickOn(g.Main().ImgAnnTool(k)); };
}
// For a cell already taken, where the click goes to the mark's picture and not to the cell button.
std::function<void(Game&)> ClickMark(int i) {
  return [i](Game& g) { g.ClickOn(g.Main().Image1(i)); };
}
// The second game is left alone, so the press must change nothing that Observe or the frames can
// show.
const std::function<void(Game&)> kNothing = [](Game&) {};
const std::function<void(Game&)> kClickOnTheBlack = [](Game& g) { g.backend.Click(30, 30); };

class PadPressTest : public ::testing::TestWithParam<PressCase> {};

// Compares the two games twice, because a press may look right at once and still leave a timer or
// a pending reply different.
TEST_P(PadPressTest, RunsWhatItsKeyOrClickRuns) {
  const PressCase& c = GetParam();
  Game byPad, byKeys;
  Prepare(byPad, c.before);
  Prepare(byKeys, c.before);
  // If the starting points already differed, the comparisons below would say nothing about the
  // press.
  ASSERT_EQ(Observe(byPad), Observe(byKeys));

  PressPad(byPad, c.button, c.pad, c.pads);
  c.keyboard(byKeys);
  EXPECT_EQ(Observe(byPad), Observe(byKeys)) << "at once";
  // Only the pad's game is asked for its ring: the other never gets a pad press and so should have
  // none to exclude.
  EXPECT_EQ(DifferOutside(byPad.app.RenderAfresh(), byKeys.app.RenderAfresh(), RingShown(byPad)), 0)
      << "pixels outside the focus ring, at once";
  // Three seconds outlast the computer's half second and the two and a half seconds of the wait
  // and about screens, so the later comparison sees where each of them leads.
  byPad.backend.Advance(3000);
  byKeys.backend.Advance(3000);
  EXPECT_EQ(Observe(byPad), Observe(byKeys)) << "3 s later";
  // The ring is asked for again, since it may have moved, appeared or gone while the timers ran.
  EXPECT_EQ(DifferOutside(byPad.app.RenderAfresh(), byKeys.app.RenderAfresh(), RingShown(byPad)), 0)
      << "pixels outside the focus ring, 3 s later";
}

// The triggers step the strength by one and stop at the ends: from Easy the right one acts as F5,
// and at Hard as F6, the key of the strength already set. Presses the game refuses are paired with
// the equally refused key, so the refusal itself is compared.
INSTANTIATE_TEST_SUITE_P(
    MainScreen, PadPressTest,
    ::testing::Values(
        PressCase{"StartIsEnter", Before::Fresh, pad::kStart, 0, 1, Key(keys::kEnter)},
        PressCase{"StartAfterTheGame", Before::GameOver, pad::kStart, 0, 1, Key(keys::kEnter)},
        PressCase{"BackIsEsc", Before::Fresh, pad::kBack, 0, 1, Key(keys::kEscape)},
        PressCase{"BackAfterTheGame", Before::GameOver, pad::kBack, 0, 1, Key(keys::kEscape)},
        PressCase{"YIsF1", Before::Fresh, pad::kNorth, 0, 1, Key(keys::kF1)},
        PressCase{"YAfterTheGameIsRefusedAsF1", Before::GameOver, pad::kNorth, 0, 1, Key(keys::kF1)},
        PressCase{"XIsF8", Before::Fresh, pad::kWest, 0, 1, Key(keys::kF8)},
        PressCase{"RbIsF2", Before::Fresh, pad::kRightShoulder, 0, 1, Key(keys::kF2)},
        PressCase{"RbInTwoPlayers", Before::TwoPlayers, pad::kRightShoulder, 0, 1, Key(keys::kF2)},
        PressCase{"LbIsF3", Before::TwoPlayers, pad::kLeftShoulder, 0, 1, Key(keys::kF3)},
        PressCase{"LbAfterACross", Before::ComputerToReply, pad::kLeftShoulder, 0, 1, Key(keys::kF3)},
        PressCase{"RtFromEasyIsF5", Before::Fresh, pad::kRightTrigger, 0, 1, Key(keys::kF5)},
        PressCase{"RtAtHardIsF6", Before::Hard, pad::kRightTrigger, 0, 1, Key(keys::kF6)},
        PressCase{"LtFromHardIsF5", Before::Hard, pad::kLeftTrigger, 0, 1, Key(keys::kF5)},
        PressCase{"LtAtEasyIsF4", Before::Fresh, pad::kLeftTrigger, 0, 1, Key(keys::kF4)},
        PressCase{"RtInTwoPlayers", Before::TwoPlayers, pad::kRightTrigger, 0, 1, Key(keys::kF5)},
        PressCase{"RtAfterACross", Before::CrossInTheCentre, pad::kRightTrigger, 0, 1, Key(keys::kF5)},
        PressCase{"AClicksTheCentre", Before::Fresh, pad::kSouth, 0, 1, ClickCell(5)},
        PressCase{"AOnATakenCellClicksItsMark", Before::CrossInTheCentre, pad::kSouth, 0, 1, ClickMark(13)},
        PressCase{"AWhileTheComputerThinks", Before::ComputerToReply, pad::kSouth, 0, 1, ClickCell(5)},
        PressCase{"AAfterTheGame", Before::GameOver, pad::kSouth, 0, 1, ClickMark(13)},
        PressCase{"BDoesNothing", Before::Fresh, pad::kEast, 0, 1, kNothing},
        PressCase{"AnyPadPlaysCrossesAgainstTheComputer", Before::Fresh, pad::kSouth, 1, 2, ClickCell(5)}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

// With two pads in a two player game, pad 0 has the crosses and pad 1 the noughts. A press out of
// turn must equal a click on that pad's own board, hence cell 14 for the second pad while crosses
// move. A single pad plays both sides.
INSTANTIATE_TEST_SUITE_P(
    TwoPads, PadPressTest,
    ::testing::Values(
        PressCase{"FirstPlacesTheCross", Before::TwoPlayers, pad::kSouth, 0, 2, ClickCell(5)},
        PressCase{"SecondIsRefusedWhileCrossesMove", Before::TwoPlayers, pad::kSouth, 1, 2, ClickCell(14)},
        PressCase{"SecondPlacesTheNought", Before::NoughtsToMove, pad::kSouth, 1, 2, ClickCell(14)},
        PressCase{"FirstIsRefusedWhileNoughtsMove", Before::NoughtsToMove, pad::kSouth, 0, 2, ClickCell(5)},
        PressCase{"OnePadPlaysTheNoughts", Before::NoughtsToMove, pad::kSouth, 0, 1, ClickCell(14)},
        PressCase{"SecondOpensHelp", Before::TwoPlayers, pad::kNorth, 1, 2, Key(keys::kF1)},
        PressCase{"SecondOpensAbout", Before::TwoPlayers, pad::kWest, 1, 2, Key(keys::kF8)},
        PressCase{"SecondAsksToLeave", Before::TwoPlayers, pad::kBack, 1, 2, Key(keys::kEscape)},
        PressCase{"SecondStartsANewGame", Before::TwoPlayers, pad::kStart, 1, 2, Key(keys::kEnter)},
        PressCase{"SecondLeavesTheModeToTheFirst", Before::TwoPlayers, pad::kLeftShoulder, 1, 2, kNothing}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

// Cases paired with kNothing still run the timers, so a press that cut short or prolonged the
// about or wait screen would show up three seconds later.
INSTANTIATE_TEST_SUITE_P(
    OtherScreens, PadPressTest,
    ::testing::Values(PressCase{"AClosesHelpAsAMousePress", Before::Help, pad::kSouth, 0, 1, kClickOnTheBlack},
                      PressCase{"BClosesHelpAsEscsRelease", Before::Help, pad::kEast, 0, 1, Key(keys::kEscape)},
                      PressCase{"StartOnHelp", Before::Help, pad::kStart, 0, 1, Key(keys::kEnter)},
                      PressCase{"BackOnHelp", Before::Help, pad::kBack, 0, 1, kNothing},
                      PressCase{"YOnHelp", Before::Help, pad::kNorth, 0, 1, Key(keys::kF1)},
                      PressCase{"LeftOnHelp", Before::Help, pad::kLeft, 0, 1, Key(keys::kLeft)},
                      PressCase{"AOnYesEnds", Before::Exit, pad::kSouth, 0, 1, Key(keys::kEnter)},
                      PressCase{"AOnNoReturns", Before::ExitOnNo, pad::kSouth, 0, 1, Key(keys::kEnter)},
                      PressCase{"LeftChoosesYes", Before::ExitOnNo, pad::kLeft, 0, 1, Key(keys::kLeft)},
                      PressCase{"RightChoosesNo", Before::Exit, pad::kRight, 0, 1, Key(keys::kRight)},
                      PressCase{"RightOnNo", Before::ExitOnNo, pad::kRight, 0, 1, Key(keys::kRight)},
                      PressCase{"BOnExitIsEscThere", Before::Exit, pad::kEast, 0, 1, Key(keys::kEscape)},
                      PressCase{"StartOnExit", Before::Exit, pad::kStart, 0, 1, kNothing},
                      PressCase{"UpOnExit", Before::Exit, pad::kUp, 0, 1, Key(keys::kUp)},
                      PressCase{"BackOnExit", Before::ExitOnNo, pad::kBack, 0, 1, kNothing},
                      PressCase{"AOnAbout", Before::About, pad::kSouth, 0, 1, kNothing},
                      PressCase{"StartOnAbout", Before::About, pad::kStart, 0, 1, kNothing},
                      PressCase{"BackOnAbout", Before::About, pad::kBack, 0, 1, kNothing},
                      PressCase{"AOnWait", Before::Wait, pad::kSouth, 0, 1, kNothing},
                      PressCase{"StartOnWait", Before::Wait, pad::kStart, 0, 1, kNothing},
                      PressCase{"YOnWait", Before::Wait, pad::kNorth, 0, 1, kNothing}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

// --- the focus ---------------------------------------------------------------------

class PadFocusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game.StartGame();
    game.backend.ClearClips();
  }
  // Gives the screen object itself, so FocusedCell can be asked even while the screen is closed.
  screens::Form111& main() { return game.forms.form111; }
  int Cell() { return main().FocusedCell().cell; }
  Side Board() { return main().FocusedCell().board; }
  void Press(int button, int pad = 0, int pads = 1) { PressPad(game, button, pad, pads); }
  // Where the ring is, as the cell button it surrounds (0: hidden).
  int RingAround() {
    auto& e = game.Main();
    if (!e.PadRing.Visible) return 0;
    for (int k = 1; k <= 18; ++k) {
      const auto& cell = e.ImgAnnTool(k);
      // The ring's corner lies 60 units left of and above that of the cell it surrounds, so both
      // offsets must fit.
      if (e.PadRing.Left + 60 == cell.Left && e.PadRing.Top + 60 == cell.Top) return k;
    }
    // Visible but around no cell: -1 equals no expected value, so a misplaced ring fails the test.
    return -1;
  }

  Game game;
};

// Walks 5, 6, 3, 2, 1, 4, 7 and presses once more at each edge it meets, where the focus must stay
// instead of wrapping to the other side or the next row.
TEST_F(PadFocusTest, StartsOnTheCentreMovesACellAPressAndStopsAtTheEdges) {
  EXPECT_EQ(Cell(), 5);
  EXPECT_EQ(Board(), Side::Crosses);
  EXPECT_EQ(RingAround(), 0) << "no ring before a pad is used";
  const struct {
    int button;
    int cell;
  } steps[] = {{pad::kRight, 6}, {pad::kRight, 6}, {pad::kUp, 3},   {pad::kUp, 3},   {pad::kLeft, 2},
               {pad::kLeft, 1},  {pad::kLeft, 1},  {pad::kDown, 4}, {pad::kDown, 7}, {pad::kDown, 7}};
  for (const auto& step : steps) {
    Press(step.button);
    EXPECT_EQ(Cell(), step.cell) << "after " << step.button;
    EXPECT_EQ(RingAround(), step.cell);
  }
  EXPECT_TRUE(game.backend.Clips().empty()) << "moving the focus is silent";
}

TEST_F(PadFocusTest, StaysOnTheCrossesBoardAgainstTheComputer) {
  Press(pad::kSouth);  // the cross in the centre
  EXPECT_EQ(Board(), Side::Crosses) << "while the computer thinks";
  EXPECT_EQ(RingAround(), 5);
  game.backend.Advance(500);
  EXPECT_EQ(Board(), Side::Crosses);
}

TEST_F(PadFocusTest, FollowsTheSideToMoveAndKeepsEachBoardsPlace) {
  game.ClickOn(game.Main().Image20);
  Press(pad::kLeft, 0, 2);
  EXPECT_EQ(RingAround(), 4);
  Press(pad::kSouth, 0, 2);  // the cross in cell 4
  EXPECT_EQ(Board(), Side::Noughts);
  // 14 is 9 + 5, the centre of the noughts' board.
  EXPECT_EQ(RingAround(), 14) << "the noughts' focus, on their centre";
  Press(pad::kDown, 0, 2);
  EXPECT_EQ(Cell(), 5) << "the first pad does not move the noughts' focus";
  Press(pad::kDown, 1, 2);
  // From cell 5 one step down is cell 8, which is button 17 on the noughts' board.
  EXPECT_EQ(RingAround(), 17);
  Press(pad::kSouth, 1, 2);  // the nought in cell 8
  EXPECT_EQ(Board(), Side::Crosses);
  EXPECT_EQ(RingAround(), 4) << "back where the crosses left it";
  // Keypad keys follow the keypad's own layout, so 9, at its top right, is cell 3. The turn passes
  // to the noughts, whose focus is still on cell 8.
  game.backend.KeyPress(keys::kNumpad0 + 9);  // a cross in cell 3 from the keypad
  EXPECT_EQ(RingAround(), 17) << "the ring follows a move from the keyboard";
}

TEST_F(PadFocusTest, IsKeptBetweenGames) {
  Press(pad::kUp);
  Press(pad::kRight);
  Press(pad::kStart);
  // The wait screen needs this long to hand over to the new game.
  game.backend.Advance(2500);
  ASSERT_EQ(game.app.ActiveScreen(), &game.forms.form111);
  // Up and right from the centre lead from 5 to 2 to 3, and a new game does not reset that.
  EXPECT_EQ(Cell(), 3);
  EXPECT_EQ(RingAround(), 3) << "shown on the new board, the mouse not having moved";
}

TEST_F(PadFocusTest, TheRingGoesWhenTheMouseMovesAndComesBackWithAPress) {
  Press(pad::kRight);
  EXPECT_EQ(RingAround(), 6);
  game.backend.MouseMove(20, 20);
  EXPECT_EQ(RingAround(), 0);
  EXPECT_FALSE(main().FocusedCell().shown);
  EXPECT_EQ(Cell(), 6) << "the focus stays where it was";
  // Help is opened and closed only to have presses that do not move the focus, so the ring must
  // return around the same cell 6.
  Press(pad::kNorth);  // help
  Press(pad::kEast);   // and back
  EXPECT_EQ(RingAround(), 6) << "any press shows the ring";
}

TEST_F(PadFocusTest, AskingWhereTheFocusIsLoadsNoScreen) {
  // The screen must be closed first, or the check that asking loads nothing would prove nothing.
  // The question goes through main() and reads no elements, and the focus still answers with the
  // centre.
  game.forms.form111.Close();
  EXPECT_EQ(main().FocusedCell().cell, 5);
  EXPECT_FALSE(game.forms.form111.IsLoaded());
}

}  // namespace
