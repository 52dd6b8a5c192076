// The exit screen on an 800 x 600 display: its layout, the YES/NO choice and
// how it flashes, what Enter does with each answer, and the way back.

#include <vector>

#include "media/sounds.h"
#include "platform/ui/keys.h"
#include "tests/unit/game_fixture.h"

namespace {

namespace sounds = media::sounds;

namespace keys = ui::keys;

class ExitScreenTest : public GameFixture {
 protected:
  ExitScreenTest() : GameFixture(800, 600) {}

  screens::Form3Elements& Exit() { return forms.form3.E(); }

  void OpenExit() {
    ClearClips();
    forms.form3.Show();
  }

  bool YesChosen() { return Exit().Timer1.Enabled && !Exit().Timer2.Enabled; }
  bool NoChosen() { return Exit().Timer2.Enabled && !Exit().Timer1.Enabled; }

  // True when what was last painted into the box shows `picture` at (0, 0).
  static bool Shows(const ui::PictureBox& box, const ui::PictureRef& picture) {
    if (!picture || !box.HasPaint()) return false;
    const ui::Bitmap& layer = box.PaintLayer();
    const ui::PixelView& pixels = picture->Pixels();
    for (int y = 0; y < pixels.physicalHeight && y < layer.physicalHeight; ++y) {
      for (int x = 0; x < pixels.physicalWidth && x < layer.physicalWidth; ++x) {
        if ((pixels.PhysicalAt(x, y) >> 24) != 0 && layer.PhysicalAt(x, y) != pixels.PhysicalAt(x, y)) return false;
      }
    }
    return true;
  }
  bool YesShows(const ui::Image& image) { return Shows(Exit().Picture1, image.Picture); }
  bool NoShows(const ui::Image& image) { return Shows(Exit().Picture2, image.Picture); }

  // Plays a two-player game in which crosses complete the top row.
  void WinTwoPlayerGame() {
    ClickOn(Main().Image20);
    for (ui::Element* cell :
         {&Main().ImgAnnTool1, &Main().ImgAnnTool13, &Main().ImgAnnTool2, &Main().ImgAnnTool14, &Main().ImgAnnTool3}) {
      ClickOn(*cell);
    }
    ASSERT_TRUE(Main().rboy(0).Visible) << "the game should be over";
  }
};

TEST_F(ExitScreenTest, LaysOutQuestionAndBoxesAsInTheWorkedExample) {
  StartGame();
  OpenExit();
  auto& e = Exit();
  EXPECT_EQ(e.Image1.Left.get(), 2865.0f);
  EXPECT_EQ(e.Image1.Top.get(), 3442.5f);
  EXPECT_EQ(e.Picture1.Left.get(), static_cast<float>(2865 + 6270 / 3.9));
  EXPECT_NEAR(e.Picture1.Left.get(), 4472.69, 0.005);
  EXPECT_EQ(e.Picture1.Top.get(), 4870.5f);
  EXPECT_EQ(e.Picture2.Left.get(), e.Picture1.Left.get() + 2535 - 800);
  EXPECT_NEAR(e.Picture2.Left.get(), 6207.69, 0.005);
  EXPECT_EQ(e.Picture2.Top.get(), 4870.5f);

  for (const ui::PictureBox* box : {&e.Picture1, &e.Picture2}) {
    EXPECT_EQ(box->Width.get(), 2535.0f);
    EXPECT_EQ(box->Height.get(), 1095.0f);
    EXPECT_EQ(box->BorderStyle.get(), 1);
  }
  EXPECT_EQ(e.Image6.Parent(), &e.Picture1);
  EXPECT_EQ(e.Image7.Parent(), &e.Picture2);
  for (const ui::Image* blue : {&e.Image6, &e.Image7}) {
    EXPECT_EQ(blue->Left.get(), 0.0f);
    EXPECT_EQ(blue->Top.get(), 0.0f);
  }
  for (const ui::Image* holder : {&e.Image2, &e.Image3, &e.Image4, &e.Image5}) EXPECT_FALSE(holder->Visible);
}

TEST_F(ExitScreenTest, EnterAtOnceEndsTheProgramWithTheCursorShown) {
  StartGame();
  OpenExit();
  EXPECT_EQ(app.ActiveScreen(), &forms.form3);
  EXPECT_EQ(ClipIds(), std::vector<int>{sounds::kReally});
  EXPECT_EQ(app.CursorCounter(), -1);
  EXPECT_TRUE(YesChosen());

  backend.KeyDown(keys::kEnter);
  EXPECT_TRUE(app.Ended());
  EXPECT_EQ(app.CursorCounter(), 0);
  EXPECT_EQ(ClipIds(), std::vector<int>{sounds::kReally}) << "no Unload, no clip";
  EXPECT_TRUE(forms.form3.IsLoaded());
}

TEST_F(ExitScreenTest, LeftAndRightMoveTheChoiceWithClip72OnlyOnAChange) {
  StartGame();
  OpenExit();
  struct Step {
    int key;
    int shift;
    bool yes;
    std::vector<int> clips;
  };
  const std::vector<Step> steps = {
      {keys::kLeft, 0, true, {75}},
      {keys::kRight, 0, false, {75, 72}},
      {keys::kRight, 0, false, {75, 72}},
      {keys::kLeft, keys::kShiftBit | keys::kCtrlBit | keys::kAltBit, true, {75, 72, 72}},
      {keys::kLeft, 0, true, {75, 72, 72}},
      {keys::kRight, keys::kAltBit, false, {75, 72, 72, 72}},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    backend.KeyPress(steps[i].key, steps[i].shift);
    EXPECT_EQ(YesChosen(), steps[i].yes);
    EXPECT_EQ(NoChosen(), !steps[i].yes);
    EXPECT_EQ(ClipIds(), steps[i].clips);
  }
  EXPECT_EQ(app.ActiveScreen(), &forms.form3);
}

// An arrow paints the newly chosen side bright and the other side blue; the
// timers switch only after its clip.
TEST_F(ExitScreenTest, ArrowPaintsBeforeItsClipAndSwitchesAfter) {
  StartGame();
  OpenExit();
  auto& e = Exit();
  backend.KeyDown(keys::kRight);
  EXPECT_TRUE(NoShows(e.Image5));
  EXPECT_TRUE(YesShows(e.Image6));

  backend.KeyDown(keys::kLeft);
  EXPECT_TRUE(YesShows(e.Image3));
  EXPECT_TRUE(NoShows(e.Image7));

  // A Left typed ahead is handled inside Right's clip, while YES is still
  // chosen, so it does nothing and NO wins.
  ClearClips();
  backend.QueueKey(ui::InputEvent::Kind::KeyDown, keys::kRight);
  backend.QueueKey(ui::InputEvent::Kind::KeyDown, keys::kLeft);
  backend.Pump();
  EXPECT_TRUE(NoChosen());
  EXPECT_EQ(ClipIds(), std::vector<int>{sounds::kChoice});
}

// Enter typed ahead on NO is handled inside Left's clip and closes the
// screen; the rest of Left must not load the closed screen again.
TEST_F(ExitScreenTest, ScreenClosedDuringAnArrowsClipStaysClosed) {
  StartGame();
  OpenExit();
  backend.KeyDown(keys::kRight);
  ClearClips();
  backend.QueueKey(ui::InputEvent::Kind::KeyDown, keys::kLeft);
  backend.QueueKey(ui::InputEvent::Kind::KeyDown, keys::kEnter);
  backend.Pump();
  EXPECT_FALSE(forms.form3.IsLoaded());
  EXPECT_EQ(app.ActiveScreen(), &forms.form111);
  EXPECT_EQ(ClipIds(), (std::vector<int>{sounds::kChoice, sounds::kReally}));
  EXPECT_EQ(app.CursorCounter(), 0);
}

// A held Enter on NO: a repeat waiting while the closing clip plays reaches
// the screen that is closing; the cursor is raised only once all the same.
TEST_F(ExitScreenTest, EnterRepeatDuringTheClosingClipRaisesTheCursorOnce) {
  StartGame();
  OpenExit();
  backend.KeyDown(keys::kRight);
  backend.QueueKey(ui::InputEvent::Kind::KeyDown, keys::kEnter);
  backend.QueueKey(ui::InputEvent::Kind::KeyDown, keys::kEnter);
  backend.Pump();
  EXPECT_FALSE(forms.form3.IsLoaded());
  EXPECT_EQ(app.ActiveScreen(), &forms.form111);
  EXPECT_EQ(app.CursorCounter(), 0);

  OpenExit();
  EXPECT_FALSE(backend.CursorVisible()) << "the next visit hides the cursor again";
}

TEST_F(ExitScreenTest, ChosenSideFlashesEvery300msAndYesNoBlinkCarriesOverVisits) {
  StartGame();
  ASSERT_EQ(forms.form3.YesNoBlink, 0);
  OpenExit();
  backend.Advance(299);
  EXPECT_FALSE(Exit().Picture1.HasPaint());
  backend.Advance(1);
  EXPECT_TRUE(YesShows(Exit().Image2));  // darker
  EXPECT_EQ(forms.form3.YesNoBlink, 1);
  backend.Advance(300);
  EXPECT_TRUE(YesShows(Exit().Image3));  // brighter
  EXPECT_EQ(forms.form3.YesNoBlink, 0);
  backend.Advance(300);
  EXPECT_TRUE(YesShows(Exit().Image2));
  EXPECT_EQ(forms.form3.YesNoBlink, 1);

  backend.KeyDown(keys::kRight);  // the switch leaves YesNoBlink alone
  EXPECT_EQ(forms.form3.YesNoBlink, 1);
  backend.Advance(300);
  EXPECT_TRUE(NoShows(Exit().Image4));  // darker, as YesNoBlink was 1
  EXPECT_EQ(forms.form3.YesNoBlink, 0);
  EXPECT_TRUE(YesShows(Exit().Image6));  // YES stays blue
  backend.Advance(300);
  EXPECT_TRUE(NoShows(Exit().Image5));
  EXPECT_EQ(forms.form3.YesNoBlink, 1);

  backend.KeyDown(keys::kEnter);
  ASSERT_FALSE(forms.form3.IsLoaded());
  EXPECT_EQ(forms.form3.YesNoBlink, 1);

  OpenExit();
  EXPECT_TRUE(YesChosen());
  backend.Advance(300);
  EXPECT_TRUE(YesShows(Exit().Image3)) << "a fresh 0 would have painted the darker frame";
  EXPECT_EQ(forms.form3.YesNoBlink, 0);
}

TEST_F(ExitScreenTest, OtherKeysAndTheMouseDoNothing) {
  StartGame();
  OpenExit();
  for (int key : {keys::kEscape, keys::kF1 + 9, keys::kSpace, keys::kUp, keys::kDown, keys::kF1, keys::kF1 + 7,
                  keys::kNumpad0 + 5, keys::kA}) {
    SCOPED_TRACE(key);
    backend.KeyPress(key);
  }
  auto& e = Exit();
  const std::vector<const ui::Element*> targets = {&e.Picture1, &e.Image6, &e.Picture2, &e.Image7, &e.Image1};
  for (const ui::Element* target : targets) {
    ClickOn(*target);
    ClickOn(*target, keys::kRightButton);
  }
  backend.Click(15, 15);
  EXPECT_EQ(app.ActiveScreen(), &forms.form3);
  EXPECT_TRUE(YesChosen());
  EXPECT_EQ(ClipIds(), std::vector<int>{sounds::kReally});
  EXPECT_EQ(app.CursorCounter(), -1);
}

// After a won game: the question silences the cheer; NO brings the main
// screen back, whose Activate restarts the cheer; a held Enter then repeats
// on the main screen and starts a new game.
TEST_F(ExitScreenTest, NoReturnsToTheMainScreenWhichCheersAgain) {
  StartGame();
  WinTwoPlayerGame();
  ASSERT_TRUE(Main().Timer2.Enabled);
  ClearClips();

  backend.KeyDown(keys::kEscape);
  ASSERT_EQ(app.ActiveScreen(), &forms.form3);
  EXPECT_FALSE(Main().Timer2.Enabled);
  backend.Advance(2000);
  EXPECT_EQ(ClipIds(), std::vector<int>{sounds::kReally}) << "no cheer while the question is up";

  backend.KeyDown(keys::kRight);
  backend.KeyDown(keys::kEnter);
  EXPECT_FALSE(forms.form3.IsLoaded());
  EXPECT_EQ(app.ActiveScreen(), &forms.form111);
  EXPECT_EQ(app.CursorCounter(), 0);
  EXPECT_EQ(ClipIds(), (std::vector<int>{sounds::kReally, sounds::kChoice, sounds::kReally, sounds::kCheer}));
  EXPECT_TRUE(Main().rboy(0).Visible) << "the finished game is still there";
  backend.Advance(1000);
  EXPECT_EQ(ClipIds(),
            (std::vector<int>{sounds::kReally, sounds::kChoice, sounds::kReally, sounds::kCheer, sounds::kCheer}));

  backend.KeyDown(keys::kEnter);  // the held key's repeat
  EXPECT_EQ(app.ActiveScreen(), &forms.form1);
}

}  // namespace
