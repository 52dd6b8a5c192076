// The main screen's menu row, title and credit hot spot: which button lights
// under the pointer, what stays lit, and where each click leads.

#include <string>
#include <vector>

#include "media/sounds.h"
#include "tests/unit/game_fixture.h"

namespace {

namespace sounds = media::sounds;

using Clips = std::vector<int>;

class MenuTest : public GameFixture {
 protected:
  void SetUp() override {
    StartGame();
    ClearClips();
  }

  // The lit buttons, e.g. "ABOUT"; "" when all three show their normal
  // picture, "?" for a button showing neither of its pictures.
  std::string Lit() {
    auto& e = Main();
    struct Button {
      const char* word;
      const ui::Image& button;
      const ui::Image& normal;
      const ui::Image& hover;
    } buttons[] = {{"NEW GAME", e.Image6, e.Image7, e.Image8},
                   {"ABOUT", e.Image12, e.Image13, e.Image14},
                   {"EXIT", e.Image9, e.Image10, e.Image11}};
    std::string lit;
    for (const Button& b : buttons) {
      if (b.button.Picture == b.hover.Picture) {
        if (!lit.empty()) lit += '+';
        lit += b.word;
      } else if (!(b.button.Picture == b.normal.Picture)) {
        return "?";
      }
    }
    return lit;
  }

  void LightAll() {
    auto& e = Main();
    e.Image6.Picture = e.Image8.Picture;
    e.Image12.Picture = e.Image14.Picture;
    e.Image9.Picture = e.Image11.Picture;
  }

  // A point on the menu row, `dx` twips right of the element's left edge.
  void MoveAlongRow(const ui::Element& from, float dx) {
    backend.MouseMove(from.ScreenLeft() + dx, CentreY(Main().Image6));
  }

  void MoveOverBackground() { backend.MouseMove(30, 30); }

  void EndTwoPlayerGame() {
    ClickOn(Main().Image20);
    for (int k : {1, 13, 2, 14, 3}) ClickOn(Main().ImgAnnTool(k));
    ASSERT_TRUE(Main().rboy(0).Visible);
  }
};

// --- hover ------------------------------------------------------------------------

TEST_F(MenuTest, EachButtonLightsOnlyOverItsWord) {
  auto& e = Main();
  struct Spot {
    const ui::Element& from;
    float dx;
    const char* lit;
  } row[] = {
      {e.Image6, 5, "NEW GAME"},  // NEW GAME: the whole button
      {e.Image6, 2245, "NEW GAME"},
      {e.Image6, 2255, ""},  // the gap between NEW GAME and ABOUT: the background
      {e.Image6, 2345, ""},
      {e.Image12, 5, ""},  // ABOUT's blank left margin
      {e.Image12, 420, ""},
      {e.Image12, 430, "ABOUT"},  // ABOUT's word, reaching 140 into EXIT, which lies below it
      {e.Image12, 1000, "ABOUT"},
      {e.Image9, 135, "ABOUT"},
      {e.Image9, 145, ""},  // ABOUT's right and EXIT's left margin
      {e.Image9, 695, ""},
      {e.Image9, 705, "EXIT"},  // EXIT's word
      {e.Image9, 1575, "EXIT"},
      {e.Image9, 1585, ""},  // EXIT's right margin, its label reaching past the button
      {e.Image9, 2380, ""},
      {e.Image9, 2395, ""},  // the background beyond
  };
  for (const Spot& spot : row) {
    LightAll();  // every hover handler sets all three, so none may be left lit by chance
    MoveAlongRow(spot.from, spot.dx);
    EXPECT_EQ(Lit(), spot.lit) << spot.from.Name() << " + " << spot.dx;
  }
}

TEST_F(MenuTest, ALitButtonStaysLitUntilAMoveIsReportedElsewhere) {
  auto& e = Main();
  MoveOver(e.Image12);
  ASSERT_EQ(Lit(), "ABOUT");
  // Elements without a move handler: the selectors, the strength squares,
  // the demo screen, the boards, the title.
  for (const ui::Element* quiet : std::initializer_list<const ui::Element*>{
           &e.Image18, &e.Image20, &e.Image23, &e.Picture1, &e.ImgAnnTool5, &e.ImgAnnTool14, &e.Image5}) {
    MoveOver(*quiet);
    EXPECT_EQ(Lit(), "ABOUT") << quiet->Name();
  }
  MoveOverBackground();
  EXPECT_EQ(Lit(), "");

  MoveOver(e.Image6);
  MoveOver(e.Image9);  // straight onto another button
  EXPECT_EQ(Lit(), "EXIT");
  MoveOver(e.Label1(0));
  EXPECT_EQ(Lit(), "");

  // Coming back to the main screen turns them all to normal.
  MoveOver(e.Image6);
  backend.KeyPress(112);  // F1: help
  ASSERT_TRUE(forms.form2.IsShown());
  backend.KeyUp(27);
  ASSERT_EQ(app.ActiveScreen(), &forms.form111);
  EXPECT_EQ(Lit(), "");
}

// --- clicks ---------------------------------------------------------------------

struct MenuClick {
  const char* name;
  ui::Image screens::Form111Elements::*target;
  const char* screen;
  Clips clips;
};

void PrintTo(const MenuClick& c, std::ostream* os) { *os << c.name; }

class MenuClickTest : public MenuTest, public ::testing::WithParamInterface<MenuClick> {};

TEST_P(MenuClickTest, OpensItsScreen) {
  const MenuClick& c = GetParam();
  ClearClips();
  ClickOn(Main().*c.target);
  ASSERT_NE(app.ActiveScreen(), nullptr);
  EXPECT_EQ(app.ActiveScreen()->Name(), c.screen);
  EXPECT_EQ(ClipIds(), c.clips);
}

INSTANTIATE_TEST_SUITE_P(Menu, MenuClickTest,
                         ::testing::Values(MenuClick{"NewGame", &screens::Form111Elements::Image6, "Form1", {73}},
                                           MenuClick{"About", &screens::Form111Elements::Image12, "About", {74, 70}},
                                           MenuClick{"Exit", &screens::Form111Elements::Image9, "Form3", {75}},
                                           MenuClick{"Title", &screens::Form111Elements::Image5, "Form2", {76}}),
                         [](const ::testing::TestParamInfo<MenuClick>& info) { return std::string(info.param.name); });

TEST_F(MenuTest, NewGameStartsTheWaitScreensTimerAndBringsBackTheTitlesTooltip) {
  ClickOn(Main().Image17);
  ASSERT_EQ(Main().Image5.ToolTipText.get(), screens::Form111::kCreditLine);
  ClickOn(Main().Image6);
  EXPECT_TRUE(forms.form1.E().Timer1.Enabled);
  const auto serial = forms.form111.LoadSerial();
  backend.Advance(2500);
  EXPECT_EQ(app.ActiveScreen(), &forms.form111);
  EXPECT_GT(forms.form111.LoadSerial(), serial);
  EXPECT_EQ(Main().Image5.ToolTipText.get(), " Help ");
}

TEST_F(MenuTest, AboutReturnsTwoAndAHalfSecondsAfterTheClick) {
  PressOn(Main().Image12);
  EXPECT_EQ(forms.about.E().Timer1.Interval, 3000);
  backend.Advance(1000);  // a long press
  ReleaseOn(Main().Image12);
  ASSERT_EQ(app.ActiveScreen(), &forms.about);
  EXPECT_EQ(forms.about.E().Timer1.Interval, 2500);
  EXPECT_TRUE(forms.about.E().Timer1.Enabled);
  backend.Advance(2499);
  EXPECT_EQ(app.ActiveScreen(), &forms.about);
  backend.Advance(1);
  EXPECT_EQ(app.ActiveScreen(), &forms.form111);
}

TEST_F(MenuTest, AboutPressedAndReleasedOutsideOnlyArmsTheHiddenAboutScreen) {
  EndTwoPlayerGame();
  ClearClips();
  PressOn(Main().Image12);
  backend.MouseUp(30, 30);

  EXPECT_TRUE(forms.about.IsLoaded());
  EXPECT_FALSE(forms.about.IsShown());
  EXPECT_EQ(app.ActiveScreen(), &forms.form111);
  EXPECT_FALSE(Main().Timer2.Enabled);
  EXPECT_EQ(forms.about.E().Timer1.Interval, 3000);
  EXPECT_TRUE(forms.about.E().Timer1.Enabled);
  backend.Advance(2000);
  EXPECT_EQ(ClipIds(), Clips{sounds::kAboutTune}) << "the about screen's own clip, and no cheer";
}

TEST_F(MenuTest, CreditHotSpotOnTheTitlesCornerOnly) {
  auto& title = Main().Image5;
  const float left = title.ScreenLeft(), top = title.ScreenTop();
  struct Spot {
    float dx, dy;
    bool credit;
  } spots[] = {{5, 5, true}, {95, 95, true}, {105, 50, false}, {50, 105, false}, {2700, 300, false}};
  for (const Spot& s : spots) {
    Main().Image5.ToolTipText = " Help ";
    ClearClips();
    backend.Click(left + s.dx, top + s.dy);
    if (s.credit) {
      EXPECT_EQ(ClipIds(), Clips{sounds::kAbout});
      EXPECT_EQ(Main().Image5.ToolTipText.get(), screens::Form111::kCreditLine);
      EXPECT_EQ(app.ActiveScreen(), &forms.form111);
    } else {
      EXPECT_EQ(app.ActiveScreen(), &forms.form2) << s.dx << ", " << s.dy;
      EXPECT_EQ(Main().Image5.ToolTipText.get(), " Help ");
      backend.Click(30, 30);  // any press closes the help screen
    }
  }
}

TEST_F(MenuTest, CreditHotSpotStillAnswersOverTheHiddenTitle) {
  EndTwoPlayerGame();
  ASSERT_FALSE(Main().Image5.Visible);
  ClearClips();
  ClickOn(Main().Image17);
  EXPECT_EQ(ClipIds(), (Clips{sounds::kAbout}));
  EXPECT_EQ(Main().Image5.ToolTipText.get(), screens::Form111::kCreditLine);
}

}  // namespace
