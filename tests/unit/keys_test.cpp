// The main screen's keys: every key with its guard, on press or on release,
// the keypad's cells in both modes, and the sound, credit and tease keys.

#include <string>
#include <vector>

#include "media/sounds.h"
#include "tests/unit/game_fixture.h"

namespace {

namespace sounds = media::sounds;

using Clips = std::vector<int>;

// Bit values, so they combine with |: kShift | kCtrl is 3.
constexpr int kShift = 1, kCtrl = 2, kAlt = 4;

// The situations Prepare can set up before a key is sent.
enum class Before { Fresh, Hard, TwoPlayers, AfterCross, GameOver };

// Each test starts on the freshly loaded main screen, in one-player mode on Easy, with an empty
// clip list.
class KeysTest : public GameFixture {
 protected:
  void SetUp() override {
    StartGame();
    ClearClips();
  }

  // Reaches the situation through real clicks, so the screen's own handlers set its state. The
  // sounds of those clicks are dropped at the end, leaving the key's own clips to compare.
  void Prepare(Before setup) {
    auto& e = Main();
    switch (setup) {
      case Before::Fresh:
        break;
      case Before::Hard:
        ClickOn(e.Image22);
        break;
      case Before::TwoPlayers:
        ClickOn(e.Image20);
        break;
      case Before::AfterCross:
        ClickOn(e.ImgAnnTool1);
        backend.Advance(500);  // the computer's reply
        break;
      case Before::GameOver:
        ClickOn(e.Image20);
        // Controls 1 to 9 put down crosses and 10 to 18 noughts, so 13 and 14 are noughts on cells
        // 4 and 5. The moves are X1 O4 X2 O5 X3, and crosses win with the top row.
        for (int k : {1, 13, 2, 14, 3}) ClickOn(Main().ImgAnnTool(k));
        // A failed ASSERT leaves Prepare but not the test that called it.
        ASSERT_TRUE(Main().rboy(0).Visible);
        break;
    }
    ClearClips();
  }

  // What a key may change, to tell "nothing happened" from something.
  struct State {
    std::string active;
    bool twoPlayers, timer1, timer2, timer3;
    int levelCode, turn, freeCells;
    ui::PictureRef strength;
    // Compares all members, so a field added to State takes part in the "nothing happened" check.
    // Now() fills the members by position and must keep their order.
    bool operator==(const State&) const = default;
  };
  State Now() {
    auto& e = Main();
    int free = 0;
    // Covers the cells of both boards, 18 in all. A placed mark hides its cell, so a move lowers
    // the count.
    for (int k = 1; k <= 18; ++k) free += e.ImgAnnTool(k).Visible ? 1 : 0;
    return {app.ActiveScreen()->Name(), e.Image21.Visible,       e.Timer1.Enabled,        e.Timer2.Enabled,
            e.Timer3.Enabled,           forms.form111.LevelCode, forms.form111.TurnState, free,
            e.Image27.Picture};
  }

  // Demo-screen marks, "X", "O" or "." per cell, in reading order.
  std::string Board() {
    auto& e = Main();
    auto& store = forms.form1.E();
    std::string board;
    for (int n = 1; n <= 9; ++n) {
      // Marks are recognised by sharing the picture held on form1, not by their pixels. A cell
      // with any other picture, or none, reads as ".".
      const ui::PictureRef& mark = e.Command(n).DisabledPicture;
      board += mark == store.Picture1.Picture ? 'X' : mark == store.Picture2.Picture ? 'O' : '.';
    }
    return board;
  }
};

// --- the key table ------------------------------------------------------------------

enum class Outcome { Nothing, NewGame, Exit, Help, About, TwoPlayers, OnePlayer, Easy, Normal, Hard, CrossOn5 };

// One row of the key table: the situation, a single key event and what must come of it. The clips
// must match exactly and in order, so an empty list demands silence.
struct KeyCase {
  const char* name;
  Before setup;
  bool release;
  int key;
  int shift;
  Outcome outcome;
  Clips clips;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in KeyCase's namespace.
// Failures then print the row's name instead of its bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyTableTest : public KeysTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTableTest, RunsItsActionWhenItsGuardHolds) {
  const KeyCase& c = GetParam();
  Prepare(c.setup);
  const State before = Now();
  // Just one half of the keystroke is sent. A release row has no press before it, so an action can
  // be pinned to the half that triggers it.
  if (c.release) {
    backend.KeyUp(c.key, c.shift);
  } else {
    backend.KeyDown(c.key, c.shift);
  }

  EXPECT_EQ(ClipIds(), c.clips);
  auto& e = Main();
  // Choosing a strength copies the chosen word's picture into Image27 and sets the level code.
  // Both are checked, so the display and the level cannot drift apart.
  auto strengthIs = [&](const ui::Image& word, int code) {
    EXPECT_EQ(e.Image27.Picture, word.Picture);
    EXPECT_EQ(forms.form111.LevelCode, code);
  };
  switch (c.outcome) {
    case Outcome::Nothing:
      EXPECT_TRUE(Now() == before);
      break;
    case Outcome::NewGame:
      EXPECT_EQ(app.ActiveScreen(), &forms.form1);
      EXPECT_TRUE(forms.form1.E().Timer1.Enabled);
      // Timer2 repeats the cheer after a win. Left running, it would sound over the WAIT screen,
      // which matters for the rows that start from GameOver.
      EXPECT_FALSE(e.Timer2.Enabled) << "no cheer behind the WAIT screen";
      break;
    case Outcome::Exit:
      EXPECT_EQ(app.ActiveScreen(), &forms.form3);
      break;
    case Outcome::Help:
      EXPECT_EQ(app.ActiveScreen(), &forms.form2);
      break;
    case Outcome::About:
      EXPECT_EQ(app.ActiveScreen(), &forms.about);
      EXPECT_EQ(forms.about.E().Timer1.Interval, 2500);
      EXPECT_TRUE(forms.about.E().Timer1.Enabled);
      break;
    case Outcome::TwoPlayers:
      EXPECT_TRUE(e.Image21.Visible && e.Image19.Visible && !e.Image18.Visible);
      break;
    case Outcome::OnePlayer:
      EXPECT_TRUE(e.Image18.Visible && e.Image20.Visible && !e.Image21.Visible);
      break;
    case Outcome::Easy:
      strengthIs(e.Image24, 2);
      break;
    case Outcome::Normal:
      strengthIs(e.Image25, 5);
      break;
    case Outcome::Hard:
      strengthIs(e.Image26, 6);
      break;
    case Outcome::CrossOn5:
      EXPECT_EQ(Board(), "....X....");
      // No time has passed since the key, so the computer's reply is still to come and the turn is
      // 1.
      EXPECT_EQ(forms.form111.TurnState, 1);
      break;
  }
}

constexpr bool kDown = false, kUp = true;
// Key codes as plain numbers: function keys run on from 112, keypad digits from 96, so keypad 5 is
// 101.
constexpr int kF1 = 112, kF2 = 113, kF3 = 114, kF4 = 115, kF5 = 116, kF6 = 117, kF7 = 118, kF8 = 119, kF9 = 120,
              kF10 = 121, kKeypad0 = 96;

// Many actions have a row where the guard holds and others where it fails. F2 switches to two
// players on a fresh board, but does nothing once in that mode or after a cross. KeypadOnTakenCell
// uses 7 because the keypad's top row is cells 1 to 3, and AfterCross has filled cell 1. Row names
// become test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTableTest,
    ::testing::Values(KeyCase{"Enter", Before::Fresh, kDown, 13, 0, Outcome::NewGame, {73}},
                      KeyCase{"EnterAfterWin", Before::GameOver, kDown, 13, 0, Outcome::NewGame, {73}},
                      KeyCase{"SpaceDuringGame", Before::AfterCross, kDown, 32, 0, Outcome::NewGame, {73}},
                      KeyCase{"SpaceAfterWin", Before::GameOver, kDown, 32, 0, Outcome::NewGame, {73}},
                      KeyCase{"Esc", Before::Fresh, kDown, 27, 0, Outcome::Exit, {75}},
                      KeyCase{"F10AfterWin", Before::GameOver, kDown, kF10, 0, Outcome::Exit, {75}},
                      KeyCase{"F1", Before::Fresh, kDown, kF1, 0, Outcome::Help, {76}},
                      KeyCase{"F1AfterWin", Before::GameOver, kDown, kF1, 0, Outcome::Nothing, {}},
                      KeyCase{"F2", Before::Fresh, kDown, kF2, 0, Outcome::TwoPlayers, {72}},
                      KeyCase{"F2InTwoPlayers", Before::TwoPlayers, kDown, kF2, 0, Outcome::Nothing, {}},
                      KeyCase{"F2AfterCross", Before::AfterCross, kDown, kF2, 0, Outcome::Nothing, {}},
                      KeyCase{"F3", Before::TwoPlayers, kDown, kF3, 0, Outcome::OnePlayer, {72}},
                      KeyCase{"F3InOnePlayer", Before::Fresh, kDown, kF3, 0, Outcome::Nothing, {}},
                      KeyCase{"F4", Before::Hard, kDown, kF4, 0, Outcome::Easy, {72}},
                      KeyCase{"F5", Before::Fresh, kDown, kF5, 0, Outcome::Normal, {72}},
                      KeyCase{"F6", Before::Fresh, kDown, kF6, 0, Outcome::Hard, {72}},
                      KeyCase{"F4InTwoPlayers", Before::TwoPlayers, kDown, kF4, 0, Outcome::Nothing, {}},
                      KeyCase{"F6InTwoPlayers", Before::TwoPlayers, kDown, kF6, 0, Outcome::Nothing, {}},
                      KeyCase{"F5AfterCross", Before::AfterCross, kDown, kF5, 0, Outcome::Nothing, {}},
                      KeyCase{"F7", Before::Fresh, kDown, kF7, 0, Outcome::Nothing, {}},
                      KeyCase{"F8", Before::Fresh, kDown, kF8, 0, Outcome::About, {74, 70}},
                      KeyCase{"F9", Before::Fresh, kDown, kF9, 0, Outcome::Nothing, {}},
                      KeyCase{"Keypad5", Before::Fresh, kDown, kKeypad0 + 5, 0, Outcome::CrossOn5, {64}},
                      KeyCase{"KeypadOnTakenCell", Before::AfterCross, kDown, kKeypad0 + 7, 0, Outcome::Nothing, {}},
                      KeyCase{"KeypadAfterWin", Before::GameOver, kDown, kKeypad0 + 1, 0, Outcome::Nothing, {}},
                      KeyCase{"Keypad0Pressed", Before::GameOver, kDown, kKeypad0, 0, Outcome::Nothing, {}},
                      KeyCase{"ShiftDigitPressed", Before::Fresh, kDown, '3', kShift, Outcome::Nothing, {}},
                      KeyCase{"EnterReleased", Before::Fresh, kUp, 13, 0, Outcome::Nothing, {}},
                      KeyCase{"F1Released", Before::Fresh, kUp, kF1, 0, Outcome::Nothing, {}},
                      KeyCase{"Keypad5Released", Before::Fresh, kUp, kKeypad0 + 5, 0, Outcome::Nothing, {}},
                      KeyCase{"DigitWithoutShift", Before::Fresh, kUp, '3', 0, Outcome::Nothing, {}},
                      KeyCase{"DigitWithAltOnly", Before::Fresh, kUp, '3', kAlt, Outcome::Nothing, {}},
                      KeyCase{"AWithoutAlt", Before::Fresh, kUp, 'A', kShift | kCtrl, Outcome::Nothing, {}},
                      KeyCase{"Keypad0DuringGame", Before::AfterCross, kUp, kKeypad0, 0, Outcome::Nothing, {}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// --- the keypad --------------------------------------------------------------------

TEST_F(KeysTest, KeypadPlaysBothSidesInTwoPlayerMode) {
  Prepare(Before::TwoPlayers);
  // Cells 1 2 3 5 4 6 8 7 9 fill the board without a line; the keypad names
  // cell 1 by 7, cell 7 by 1, and so on.
  const std::string after[] = {"X........", "XO.......", "XOX......", "XOX.O....", "XOXXO....",
                               "XOXXOO...", "XOXXOO.X.", "XOXXOOOX.", "XOXXOOOXX"};
  // Entry i is the key that leads to after[i]. Crosses take the even entries: keys 7, 9, 4, 2 and
  // 3 fill cells 1, 3, 4, 8 and 9, which hold no line.
  const int keys[] = {7, 8, 9, 5, 4, 6, 2, 1, 3};
  for (int i = 0; i < 9; ++i) {
    ClearClips();
    backend.KeyDown(kKeypad0 + keys[i]);
    EXPECT_EQ(Board(), after[i]) << "keypad " << keys[i];
    // A nought: the cross is refused first, cut short by the nought's sound.
    EXPECT_EQ(ClipIds(), (i % 2 == 0 ? Clips{sounds::kMark} : Clips{sounds::kRefused, sounds::kMark}))
        << "keypad " << keys[i];
  }

  ClearClips();
  // The board is full by now, so these nine presses cover each cell once.
  for (int key = 1; key <= 9; ++key) backend.KeyDown(kKeypad0 + key);
  EXPECT_EQ(ClipIds(), Clips{}) << "taken cells are passed over in silence";
}

TEST_F(KeysTest, KeypadPlaysOnlyCrossesAgainstTheComputer) {
  backend.KeyDown(kKeypad0 + 5);
  ClearClips();
  // In two-player mode this press would put a nought on cell 1. Against the computer it gives the
  // refusal sound alone and leaves the board as it was.
  backend.KeyDown(kKeypad0 + 7);  // during the computer's wait: refused
  EXPECT_EQ(ClipIds(), Clips{sounds::kRefused});
  EXPECT_EQ(Board(), "....X....");
  backend.Advance(500);
  EXPECT_EQ(Board(), "..O.X....") << "the computer's reply to a centre cross on Easy";
}

// --- keys acting on release ------------------------------------------------------------

TEST_F(KeysTest, ShiftDigitsPlayTheNineSounds) {
  // KeyPress sends press and release. The press is silent, so each digit adds one clip, and the
  // extra release of 3 below adds the second kCheer at the end of the list.
  for (char digit = '1'; digit <= '9'; ++digit) backend.KeyPress(digit, kShift);
  backend.KeyUp('3', kShift | kCtrl);  // only the Shift bit is looked at
  EXPECT_EQ(ClipIds(), (Clips{sounds::kRefused, sounds::kMark, sounds::kCheer, sounds::kAbout, sounds::kChoice,
                              sounds::kReally, sounds::kHelp, sounds::kWait, sounds::kAboutTune, sounds::kCheer}));
  // The keys play the help, about and wait sounds without opening the screens that go with them.
  EXPECT_EQ(app.ActiveScreen(), &forms.form111);
}

TEST_F(KeysTest, AltAShowsTheCreditLineAtAnyTime) {
  backend.KeyUp('A', kAlt);
  EXPECT_EQ(ClipIds(), Clips{sounds::kAbout});
  EXPECT_EQ(Main().Image5.ToolTipText.get(), screens::Form111::kCreditLine);

  // Overwrites the credit line, so the second check cannot pass on the text left by the first.
  Main().Image5.ToolTipText = " Help ";
  Prepare(Before::GameOver);
  backend.KeyUp('A', kAlt | kCtrl);  // only the Alt bit is looked at
  EXPECT_EQ(ClipIds(), Clips{sounds::kAbout});
  EXPECT_EQ(Main().Image5.ToolTipText.get(), screens::Form111::kCreditLine);
}

TEST_F(KeysTest, Keypad0TeasesTheMascotAfterTheGame) {
  Prepare(Before::GameOver);
  // The mascot is cheering at this point. Teasing must stop both cheering timers and start Timer3,
  // so the test first makes sure there is something to stop.
  ASSERT_TRUE(Main().Timer1.Enabled);
  backend.KeyUp(kKeypad0);
  EXPECT_EQ(ClipIds(), Clips{sounds::kRefused});
  // After this key the tease begins with the smiling face.
  EXPECT_EQ(Main().Image15.Picture, Main().rboy1(1).Picture);
  EXPECT_FALSE(Main().Timer1.Enabled);
  EXPECT_FALSE(Main().Timer2.Enabled);
  EXPECT_TRUE(Main().Timer3.Enabled);
}

}  // namespace
