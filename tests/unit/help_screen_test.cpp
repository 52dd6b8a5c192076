// The help screen on an 800 x 600 display: how it is laid out, the clips and
// the cursor around a visit, and which keys and presses close it.

#include <string>
#include <vector>

#include "media/sounds.h"
#include "platform/ui/keys.h"
#include "tests/unit/game_fixture.h"

namespace {

namespace sounds = media::sounds;

namespace keys = ui::keys;
// Function key codes run consecutively, so nine past F1 is F10.
constexpr int kF10 = keys::kF1 + 9;

class HelpScreenTest : public GameFixture {
 protected:
  HelpScreenTest() : GameFixture(800, 600) {}

  // The clips are cleared before Show, because showing the screen itself starts the help clip.
  // ClipIds() then holds this visit's sounds alone.
  void OpenHelp() {
    ClearClips();
    forms.form2.Show();
  }

  // Relies on OpenHelp having emptied the clip list: of the two kHelp clips one comes from opening
  // and one from closing, so a stray sound during the visit fails here too.
  void ExpectBackOnMainScreen() {
    EXPECT_FALSE(forms.form2.IsLoaded());
    EXPECT_EQ(app.ActiveScreen(), &forms.form111);
    EXPECT_EQ(ClipIds(), (std::vector<int>{sounds::kHelp, sounds::kHelp}));
    EXPECT_EQ(app.CursorCounter(), 0);
    EXPECT_TRUE(backend.CursorVisible());
  }
};

TEST_F(HelpScreenTest, OpensWithClip76AndHiddenCursorBesideTheNoughtsBoard) {
  StartGame();
  OpenHelp();
  EXPECT_EQ(app.ActiveScreen(), &forms.form2);
  EXPECT_EQ(ClipIds(), std::vector<int>{sounds::kHelp});
  // Opening lowers the counter from 0 to -1, and a negative counter hides the cursor.
  EXPECT_EQ(app.CursorCounter(), -1);
  EXPECT_FALSE(backend.CursorVisible());

  const auto& picture = forms.form2.E().Image1;
  // At 15 twips to the pixel this is 414 by 247 pixels, and the 600 pixel display height is the
  // 9000 twips used for Top.
  EXPECT_EQ(picture.Width.get(), 6210.0f);
  EXPECT_EQ(picture.Height.get(), 3705.0f);
  EXPECT_EQ(picture.Left.get(), Main().ImgAnnTool10.Left.get());
  EXPECT_EQ(picture.Top.get(), 2647.5f);  // (9000 - 3705) / 2, the half twip kept
}

TEST_F(HelpScreenTest, EscAndF10CloseOnReleaseOnly) {
  StartGame();
  // The second round also shows that the screen opens and closes properly again after an earlier
  // visit.
  for (int key : {keys::kEscape, kF10}) {
    SCOPED_TRACE(key);
    OpenHelp();
    backend.KeyDown(key);
    EXPECT_EQ(app.ActiveScreen(), &forms.form2);
    EXPECT_FALSE(forms.form3.IsLoaded()) << "the press must not reach the main screen's exit key";

    backend.KeyUp(key);
    ExpectBackOnMainScreen();
  }
}

TEST_F(HelpScreenTest, OtherKeysDoNothing) {
  StartGame();
  OpenHelp();
  // Several of these keys act on the main screen, such as F1, Enter, F8 (kF1 + 7) and keypad 5.
  // One that leaked through would add a clip or change the active screen.
  for (int key : {keys::kF1, keys::kEnter, keys::kSpace, keys::kLeft, keys::kRight, keys::kUp, keys::kDown,
                  keys::kNumpad0 + 5, keys::kF1 + 7, keys::kA}) {
    SCOPED_TRACE(key);
    backend.KeyPress(key);
    backend.KeyPress(key, keys::kShiftBit | keys::kCtrlBit | keys::kAltBit);
  }
  // Five idle seconds show that no timer closes the screen.
  backend.Advance(5000);
  EXPECT_EQ(app.ActiveScreen(), &forms.form2);
  EXPECT_EQ(ClipIds(), std::vector<int>{sounds::kHelp});
  EXPECT_EQ(app.CursorCounter(), -1);
}

// The press closes the screen; the release lands on the main screen but
// starts no click there, whatever lies under the pointer.
TEST_F(HelpScreenTest, AnyButtonClosesAtThePressAndTheReleaseClicksNothing) {
  struct Place {
    const char* what;
    float x, y;
  };
  StartGame();
  // This first visit serves to measure the picture. Its centre is copied into places as plain
  // numbers, so nothing reads the picture after Close.
  OpenHelp();
  const auto& picture = forms.form2.E().Image1;
  const std::vector<Place> places = {
      {"help picture", CentreX(picture), CentreY(picture)},
      {"black corner", 15, 15},
      {"over the title", CentreX(Main().Image5), CentreY(Main().Image5)},
      {"over a free crosses cell", CentreX(Main().ImgAnnTool5), CentreY(Main().ImgAnnTool5)},
  };
  forms.form2.Close();
  for (int button : {keys::kLeftButton, keys::kRightButton, keys::kMiddleButton}) {
    for (const Place& p : places) {
      SCOPED_TRACE(std::string(p.what) + ", button " + std::to_string(button));
      OpenHelp();
      ASSERT_EQ(app.ActiveScreen(), &forms.form2);
      backend.MouseDown(p.x, p.y, button);
      EXPECT_FALSE(forms.form2.IsLoaded());
      backend.MouseUp(p.x, p.y, button);
      ExpectBackOnMainScreen();
      // Placing a cross hides its cell, so a cell still visible proves that the release over it
      // was not taken as a click.
      EXPECT_TRUE(Main().ImgAnnTool5.Visible) << "no cross was placed";
    }
  }
}

// A quick second press waits while the closing clip plays and is handled
// inside it, by the screen that is closing: the cursor is raised only once.
TEST_F(HelpScreenTest, SecondPressDuringTheClosingClipRaisesTheCursorOnce) {
  StartGame();
  OpenHelp();
  // All four events are queued before Pump, so the second press is already waiting when the first
  // one starts the closing clip, and starting a clip handles waiting input.
  for (int press = 0; press < 2; ++press) {
    backend.QueueMouse(ui::InputEvent::Kind::MouseDown, 15, 15);
    backend.QueueMouse(ui::InputEvent::Kind::MouseUp, 15, 15);
  }
  backend.Pump();
  EXPECT_FALSE(forms.form2.IsLoaded());
  EXPECT_EQ(app.ActiveScreen(), &forms.form111);
  // Raising twice would leave 1 here. The next visit would then lower it to just 0 and the cursor
  // would stay visible.
  EXPECT_EQ(app.CursorCounter(), 0);

  OpenHelp();
  EXPECT_FALSE(backend.CursorVisible()) << "the next visit hides the cursor again";
}

TEST_F(HelpScreenTest, KeepsTheGameAndTheMainScreenTimersGoing) {
  StartGame();
  const auto mode = forms.form111.PlayMode;
  const auto level = forms.form111.LevelCode;
  ClickOn(Main().ImgAnnTool5);  // the computer's answer is now 500 ms away
  ASSERT_FALSE(Main().ImgAnnTool5.Visible);
  ClearClips();

  forms.form2.Show();
  // Exactly the computer's delay: its nought lands while help is open, which adds the mark clip
  // and returns the turn from 1 to 0.
  backend.Advance(500);
  EXPECT_EQ(app.ActiveScreen(), &forms.form2);
  EXPECT_EQ(forms.form111.TurnState, 0) << "the computer moved behind the help screen";
  EXPECT_EQ(ClipIds(), (std::vector<int>{sounds::kHelp, sounds::kMark}));

  backend.KeyPress(keys::kEscape);
  EXPECT_EQ(app.ActiveScreen(), &forms.form111);
  EXPECT_FALSE(Main().ImgAnnTool5.Visible);
  EXPECT_EQ(forms.form111.PlayMode, mode);
  EXPECT_EQ(forms.form111.LevelCode, level);
  EXPECT_EQ(app.CursorCounter(), 0);
}

}  // namespace
