// Play mode and strength on the main screen: the two displays, the strength
// word and LevelCode, the lock from the first cross, the pressed look, and
// what Activate restores when the screen comes back or a new game starts.

#include <string>
#include <vector>

#include "media/sounds.h"
#include "tests/unit/board_scenario.h"

namespace {

namespace sounds = media::sounds;

using Clips = std::vector<int>;

class OptionsTest : public BoardScenario {
 protected:
  void SetUp() override {
    StartGame();
    ClearClips();
  }

  // Which display is up: "one", "two", or "mixed" when neither is whole.
  std::string Display() {
    auto& e = Main();
    const bool one[] = {e.Image18.Visible, e.Image20.Visible, e.Image23.Visible,
                        e.Image2.Visible,  e.Image22.Visible, e.Image27.Visible};
    const bool two[] = {e.Image19.Visible, e.Image21.Visible};
    auto all = [](const auto& flags, bool v) {
      for (bool f : flags) {
        if (f != v) return false;
      }
      return true;
    };
    if (all(one, true) && all(two, false)) return "one";
    if (all(one, false) && all(two, true)) return "two";
    return "mixed";
  }

  // The strength word Image27 shows, by the holder it shares its picture with.
  std::string Word() {
    auto& e = Main();
    if (e.Image27.Picture == e.Image24.Picture) return "EASY";
    if (e.Image27.Picture == e.Image25.Picture) return "NORMAL";
    if (e.Image27.Picture == e.Image26.Picture) return "HARD";
    return e.Image27.Picture.get() ? "?" : "none";
  }

  void NewGame() {
    AskForNewGame();
    backend.Advance(2500);
    ClearClips();
  }
};

TEST_F(OptionsTest, FirstGameIsOnePlayerEasy) {
  EXPECT_EQ(Display(), "one");
  EXPECT_EQ(Word(), "EASY");
  EXPECT_EQ(forms.form111.LevelCode, 2);
  EXPECT_EQ(Main().Image6.Picture, Main().Image7.Picture);
  EXPECT_EQ(Main().Image9.Picture, Main().Image10.Picture);
  EXPECT_EQ(Main().Image12.Picture, Main().Image13.Picture);
  Play("X1 w");
  EXPECT_EQ(Views(), "x...o.... X...t.... t...O....");
}

TEST_F(OptionsTest, StrengthClicksSetWordAndCodeAndTheShownOneIsSilent) {
  struct Step {
    ui::Image& square;
    const char* word;
    int index, code;
    Clips clips;
  };
  auto& e = Main();
  const Step steps[] = {
      {e.Image23, "EASY", 0, 2, {}},   {e.Image2, "NORMAL", 1, 5, {72}}, {e.Image2, "NORMAL", 1, 5, {}},
      {e.Image22, "HARD", 2, 6, {72}}, {e.Image23, "EASY", 0, 2, {72}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.word);
    ClearClips();
    ClickOn(step.square);
    EXPECT_EQ(Word(), step.word);
    EXPECT_EQ(forms.form111.LevelIndex, step.index);
    EXPECT_EQ(forms.form111.LevelCode, step.code);
    EXPECT_EQ(ClipIds(), step.clips);
  }
}

TEST_F(OptionsTest, TwoPlayerModeHasNoComputer) {
  ClickOn(Main().Image20);
  EXPECT_EQ(ClipIds(), Clips{sounds::kChoice});
  EXPECT_EQ(Display(), "two");
  EXPECT_EQ(forms.form111.PlayMode, 2);
  Play("X1");
  backend.Advance(2000);
  EXPECT_EQ(Views(), "x........ X........ t........");
  EXPECT_FALSE(Main().Timer5.Enabled);
  Play("O5");
  EXPECT_EQ(Views(), "x...o.... X...t.... t...O....");
}

// A cell clicked right behind a mode choice, while its clip starts, waits
// until the display shows the new mode: the cross is judged by the mode the
// player chose, never by the one he left.
TEST_F(OptionsTest, CrossWaitingDuringAModeSwitchIsJudgedByTheNewMode) {
  struct Case {
    const char* what;
    bool startTwoPlayers;
    ui::Image screens::Form111Elements::*mode;
    const char* display;
    bool replied;
  };
  const Case cases[] = {
      {"TWO PLAYERS, then a cross", false, &screens::Form111Elements::Image20, "two", false},
      {"ONE PLAYER, then a cross", true, &screens::Form111Elements::Image19, "one", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewGame();
    if (c.startTwoPlayers) ClickOn(Main().Image20);
    ClearClips();
    const ui::Image& mode = Main().*c.mode;
    backend.QueueMouse(ui::InputEvent::Kind::MouseDown, CentreX(mode), CentreY(mode));
    backend.QueueMouse(ui::InputEvent::Kind::MouseUp, CentreX(mode), CentreY(mode));
    backend.QueueMouse(ui::InputEvent::Kind::MouseDown, CentreX(Main().ImgAnnTool1), CentreY(Main().ImgAnnTool1));
    backend.QueueMouse(ui::InputEvent::Kind::MouseUp, CentreX(Main().ImgAnnTool1), CentreY(Main().ImgAnnTool1));
    backend.Pump();
    EXPECT_EQ(Display(), c.display);
    EXPECT_EQ(Main().Timer5.Enabled, c.replied);
    backend.Advance(2000);
    EXPECT_EQ(Views(), c.replied ? "x...o.... X...t.... t...O...." : "x........ X........ t........");
    EXPECT_EQ(ClipIds(), c.replied ? (Clips{sounds::kChoice, sounds::kMark, sounds::kMark})
                                   : (Clips{sounds::kChoice, sounds::kMark}));
  }
}

TEST_F(OptionsTest, HardThenTwoPlayersThenOnePlayerIsEasy) {
  ClickOn(Main().Image22);
  ClickOn(Main().Image20);
  ClickOn(Main().Image19);
  EXPECT_EQ(ClipIds(), (Clips{sounds::kChoice, sounds::kChoice, sounds::kChoice}));
  EXPECT_EQ(Display(), "one");
  EXPECT_EQ(Word(), "EASY");
  EXPECT_EQ(forms.form111.LevelCode, 2);
  EXPECT_EQ(forms.form111.PlayMode, 0);
  Play("X1 w");  // Hard would take 9
  EXPECT_EQ(Views(), "x...o.... X...t.... t...O....");
}

// One player: the player may place the nought during the computer's wait;
// the computer's own attempt is then refused.
TEST_F(OptionsTest, PlayersOwnNoughtDuringTheWait) {
  Play("X1");
  backend.Advance(100);
  Play("O2");
  backend.Advance(400);
  EXPECT_EQ(ClipIds(), (Clips{sounds::kMark, sounds::kMark, sounds::kRefused}));
  EXPECT_EQ(Views(), "xo....... Xt....... tO.......");
  EXPECT_EQ(forms.form111.TurnState, 0);
  EXPECT_FALSE(Main().Timer5.Enabled);
}

TEST_F(OptionsTest, PlayersOwnWinningNoughtLeavesTheComputerOut) {
  Play("X1 w X9 w X8");  // replies 5 and 3; 3-5-7 is open
  backend.Advance(100);
  Play("O7");
  backend.Advance(400);
  EXPECT_EQ(ClipIds(), (Clips{sounds::kMark, sounds::kMark, sounds::kMark, sounds::kMark, sounds::kMark, sounds::kMark,
                              sounds::kCheer}));
  EXPECT_EQ(Views(), "x.O.O.Oxx X.t.t.tXX t.O.O.Ott");
  EXPECT_EQ(Main().Image15.Left, NoughtsPlace());
  EXPECT_FALSE(Main().Timer5.Enabled);
}

TEST_F(OptionsTest, ChoicesLockAtTheFirstCrossButSquaresStillLookPressed) {
  auto& e = Main();
  PressOn(e.Image2);
  EXPECT_EQ(e.Image2.BorderStyle, 1);
  ReleaseOn(e.Image2);
  EXPECT_EQ(e.Image2.BorderStyle, 0);
  EXPECT_EQ(Word(), "NORMAL");

  Play("X1");
  ClearClips();
  for (ui::Image* choice : {&e.Image20, &e.Image23, &e.Image22}) ClickOn(*choice);
  EXPECT_EQ(ClipIds(), Clips{});
  EXPECT_EQ(Display(), "one");
  EXPECT_EQ(Word(), "NORMAL");
  EXPECT_EQ(forms.form111.LevelCode, 5);
  PressOn(e.Image22);
  EXPECT_EQ(e.Image22.BorderStyle, 1);
  ReleaseOn(e.Image22);
  EXPECT_EQ(e.Image22.BorderStyle, 0);
  EXPECT_EQ(forms.form111.LevelCode, 5);
}

TEST_F(OptionsTest, NewGameKeepsTheChoices) {
  ClickOn(Main().Image22);
  NewGame();
  EXPECT_EQ(Display(), "one");
  EXPECT_EQ(Word(), "HARD");
  EXPECT_EQ(forms.form111.LevelCode, 6);
  Play("X1 w");
  EXPECT_EQ(Views(), "x.......o X.......t t.......O");

  NewGame();
  ClickOn(Main().Image20);
  NewGame();
  EXPECT_EQ(Display(), "two");
  EXPECT_EQ(forms.form111.LevelCode, 2);
  Play("X1");
  backend.Advance(1000);
  EXPECT_EQ(Views(), "x........ X........ t........");
}

// Coming back to a finished game brings the cheering back with its sound,
// and the menu buttons lose any hover picture.
TEST_F(OptionsTest, ComingBackAfterTheEndCheersAgain) {
  ClickOn(Main().Image20);
  Play("X1 O4 X2 O5 X3 O6");  // the last nought is refused and teases
  EXPECT_EQ(Timers(), "--34-");
  Main().Image6.Picture = Main().Image8.Picture;
  forms.form2.Show();
  forms.form2.Close();
  EXPECT_EQ(app.ActiveScreen(), &forms.form111);
  EXPECT_EQ(ClipIds().back(), sounds::kCheer);
  EXPECT_EQ(Timers(), "12-4-");
  EXPECT_EQ(Main().Image6.Picture, Main().Image7.Picture);
  EXPECT_EQ(Display(), "two");
}

}  // namespace
