// The about screen on an 800 x 600 display, reached through the main screen's
// ABOUT button and F8: its layout, the sweep of tile copies, the return to
// the main screen, later visits, and a press on ABOUT released elsewhere.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "media/sounds.h"
#include "platform/ui/keys.h"
#include "tests/unit/game_fixture.h"

namespace {

namespace sounds = media::sounds;

namespace keys = ui::keys;
constexpr int kTileTop = 3330 / 15;  // the sweep's row in pixels: whole half of (9000 - 2340)
constexpr std::uint32_t kBlack = 0xFF000000u;

class AboutScreenTest : public GameFixture {
 protected:
  AboutScreenTest() : GameFixture(800, 600) {}

  screens::AboutElements& About() { return forms.about.E(); }

  // The head of the sweep, the copy painted last at ScrollX, is on screen in
  // full from the left edge, with black right of it and above and below.
  void ExpectSweepHeadAt(int scrollX) {
    ASSERT_EQ(forms.about.ScrollX, scrollX);
    const ui::PictureRef& tile = About().Image2.Picture.get();
    ASSERT_TRUE(tile);
    const ui::PixelView& pixels = tile->Pixels();
    const ui::Bitmap& frame = backend.Snapshot();
    const int left = scrollX / 15, right = left + pixels.physicalWidth;
    const bool clearOnRight = right * 15 < About().Image1.Left;  // short of the logo
    for (int y = 0; y < pixels.physicalHeight; ++y) {
      for (int x = std::max(0, left); x < right; ++x) {
        ASSERT_EQ(frame.PhysicalAt(x, kTileTop + y), pixels.PhysicalAt(x - left, y))
            << "at " << x << ", " << kTileTop + y;
      }
      if (clearOnRight) {
        ASSERT_EQ(frame.PhysicalAt(right, kTileTop + y), kBlack);
      }
    }
    EXPECT_EQ(frame.PhysicalAt(std::max(0, left), kTileTop - 1), kBlack);
    EXPECT_EQ(frame.PhysicalAt(std::max(0, left), kTileTop + pixels.physicalHeight), kBlack);
  }

  // Nothing is erased: every earlier copy still shows its left-most 450
  // twips (30 pixels), each covered from there on by the next copy.
  void ExpectEarlierStripsLeftOf(int headX) {
    const ui::PixelView& pixels = About().Image2.Picture.get()->Pixels();
    const ui::Bitmap& frame = backend.Snapshot();
    for (int copyX = headX - 450; copyX >= 0; copyX -= 450) {
      for (int y = 0; y < pixels.physicalHeight; ++y) {
        for (int x = 0; x < 30; ++x) {
          ASSERT_EQ(frame.PhysicalAt(copyX / 15 + x, kTileTop + y), pixels.PhysicalAt(x, y)) << "copy at " << copyX;
        }
      }
    }
  }

  void ExpectBackOnMainScreen() {
    EXPECT_EQ(app.ActiveScreen(), &forms.form111);
    EXPECT_TRUE(forms.about.IsLoaded()) << "the game never closes the about screen";
    EXPECT_FALSE(About().Timer1.Enabled);
    EXPECT_FALSE(About().Timer2.Enabled);
    EXPECT_FALSE(About().Image5.Visible);
    EXPECT_EQ(app.CursorCounter(), 0);
  }
};

TEST_F(AboutScreenTest, PressOnAboutLoadsItHiddenLaidOutAsInTheWorkedExample) {
  StartGame();
  ClearClips();
  PressOn(Main().Image12);
  ASSERT_TRUE(forms.about.IsLoaded());
  EXPECT_FALSE(forms.about.IsShown());
  EXPECT_EQ(app.ActiveScreen(), &forms.form111);
  EXPECT_EQ(ClipIds(), std::vector<int>{sounds::kAboutTune});
  EXPECT_EQ(app.CursorCounter(), 0);

  auto& e = About();
  EXPECT_EQ(e.Image5.Left.get(), 3232.5f);  // plain half of 6465
  EXPECT_EQ(e.Image5.Top.get(), static_cast<float>(1693.2));
  EXPECT_EQ(e.Image1.Left.get(), 4582.0f);  // whole half of 9165: the remainder dropped
  EXPECT_EQ(e.Image1.Top.get(), 3817.0f);   // whole half of 7635
  EXPECT_EQ(e.Image2.Left.get(), 4830.0f);
  EXPECT_EQ(e.Image2.Top.get(), 3330.0f);
  EXPECT_EQ(e.Label1.Top.get(), 5670.0f);
  EXPECT_EQ(forms.about.ScrollX, -2340);

  EXPECT_EQ(e.Label1.Caption.get(), "  www.example.com");
  EXPECT_EQ(e.Label1.ForeColor.get(), 0xFFFF0000u);
  EXPECT_TRUE(e.Label1.FontBold);
  EXPECT_EQ(e.Label1.FontSize.get(), 9.75f);
  ASSERT_GT(e.Label1.Width.get(), 0.0f) << "sized to its text";
  EXPECT_EQ(e.Label1.Left.get(), static_cast<float>(static_cast<int>(12000 - e.Label1.Width.get()) / 2));

  EXPECT_EQ(e.Timer1.Interval.get(), 3000);
  EXPECT_TRUE(e.Timer1.Enabled);
  EXPECT_EQ(e.Timer2.Interval.get(), 164);
  EXPECT_TRUE(e.Timer2.Enabled);
}

TEST_F(AboutScreenTest, FirstVisitSweepsCopiesInFromTheLeftAndReturnsAfter2500ms) {
  StartGame();
  ClearClips();
  PressOn(Main().Image12);
  backend.Advance(400);  // two sweep ticks on the hidden screen paint nothing
  EXPECT_EQ(forms.about.ScrollX, -2340 + 2 * 450);
  EXPECT_TRUE(forms.about.PaintLayer().pixels.empty());

  ReleaseOn(Main().Image12);  // the click; the return is now 2500 ms away
  EXPECT_EQ(app.ActiveScreen(), &forms.about);
  EXPECT_EQ(ClipIds(), (std::vector<int>{sounds::kAboutTune, sounds::kAbout}));
  EXPECT_EQ(app.CursorCounter(), -1);
  EXPECT_EQ(forms.about.ScrollX, -2340) << "Activate starts the sweep afresh";

  backend.Advance(92);  // the third tick since the press, the first one seen
  ExpectSweepHeadAt(-1890);
  backend.Advance(164);
  ExpectSweepHeadAt(-1440);
  backend.Advance(164);
  ExpectSweepHeadAt(-990);

  backend.Advance(2899 - 820);  // fifteen steps in all
  EXPECT_EQ(app.ActiveScreen(), &forms.about);
  ExpectSweepHeadAt(-2340 + 15 * 450);
  ExpectEarlierStripsLeftOf(-2340 + 15 * 450);
  backend.Advance(1);
  ExpectBackOnMainScreen();
  EXPECT_EQ(ClipIds(), (std::vector<int>{sounds::kAboutTune, sounds::kAbout}));
}

TEST_F(AboutScreenTest, LaterVisitsShowNoBannerAndNoSweep) {
  StartGame();
  ClickOn(Main().Image12);
  backend.Advance(2500);
  ASSERT_EQ(app.ActiveScreen(), &forms.form111);

  for (int visit = 2; visit <= 3; ++visit) {
    SCOPED_TRACE(visit);
    ClearClips();
    ClickOn(Main().Image12);
    EXPECT_EQ(app.ActiveScreen(), &forms.about);
    EXPECT_EQ(ClipIds(), std::vector<int>{sounds::kAbout}) << "no Load, so no tune";
    EXPECT_EQ(app.CursorCounter(), -1);
    EXPECT_FALSE(About().Image5.Visible);
    EXPECT_TRUE(forms.about.PaintLayer().pixels.empty()) << "redrawn as it came to the front";
    EXPECT_EQ(backend.Snapshot().PhysicalAt(0, kTileTop), kBlack);

    backend.Advance(2499);
    EXPECT_EQ(app.ActiveScreen(), &forms.about);
    EXPECT_EQ(forms.about.ScrollX, -2340);
    EXPECT_TRUE(forms.about.PaintLayer().pixels.empty());
    backend.Advance(1);
    ExpectBackOnMainScreen();
  }
}

TEST_F(AboutScreenTest, F8LoadsAndShowsAtOnceAndKeysAndClicksDoNothing) {
  StartGame();
  ClearClips();
  backend.KeyDown(keys::kF1 + 7);
  EXPECT_EQ(app.ActiveScreen(), &forms.about);
  EXPECT_EQ(ClipIds(), (std::vector<int>{sounds::kAboutTune, sounds::kAbout}));

  for (int key : {keys::kF1 + 7, keys::kEnter, keys::kSpace, keys::kEscape, keys::kF1, keys::kF1 + 9}) {
    backend.KeyPress(key);
  }
  ClickOn(About().Image1);
  ClickOn(About().Label1);
  backend.Click(15, 15);
  EXPECT_EQ(app.ActiveScreen(), &forms.about);
  EXPECT_EQ(ClipIds(), (std::vector<int>{sounds::kAboutTune, sounds::kAbout}));
  EXPECT_FALSE(forms.form2.IsLoaded());
  EXPECT_FALSE(forms.form3.IsLoaded());

  backend.Advance(2499);
  EXPECT_EQ(app.ActiveScreen(), &forms.about);
  backend.Advance(1);
  ExpectBackOnMainScreen();
}

// ABOUT pressed and released elsewhere loads the about screen hidden (clip
// 74, the sweep running unseen) and arms its return timer, whose tick then
// only switches the timer off: help, REALLY? and WAIT stay in front for as
// long as the player keeps them there, and the cursor is back after each.
TEST_F(AboutScreenTest, StrayPressOnAboutNeverPullsTheMainScreenInFront) {
  StartGame();
  ClearClips();
  auto strayPress = [this] {
    PressOn(Main().Image12);
    backend.MouseUp(15, 15);
    EXPECT_FALSE(forms.about.IsShown());
    EXPECT_TRUE(About().Timer1.Enabled);
  };
  auto expectBackOnMain = [this] {
    EXPECT_EQ(app.ActiveScreen(), &forms.form111);
    EXPECT_EQ(app.FrontScreen(), &forms.form111);
    EXPECT_FALSE(forms.form1.IsLoaded());
    EXPECT_FALSE(forms.form2.IsLoaded());
    EXPECT_FALSE(forms.form3.IsLoaded());
    EXPECT_EQ(app.CursorCounter(), 0);
    EXPECT_TRUE(backend.CursorVisible());
  };

  strayPress();
  backend.KeyPress(keys::kF1);
  ASSERT_EQ(app.ActiveScreen(), &forms.form2);
  backend.Advance(10000);
  EXPECT_EQ(app.ActiveScreen(), &forms.form2);
  EXPECT_FALSE(About().Timer1.Enabled) << "its one tick switched it off";
  backend.KeyPress(keys::kEscape);
  expectBackOnMain();

  strayPress();
  backend.KeyPress(keys::kEscape);
  ASSERT_EQ(app.ActiveScreen(), &forms.form3);
  backend.Advance(10000);
  EXPECT_EQ(app.ActiveScreen(), &forms.form3);
  backend.KeyPress(keys::kRight);
  backend.KeyPress(keys::kEnter);  // NO
  expectBackOnMain();

  strayPress();
  backend.Advance(1000);
  ClickOn(Main().Image6);  // NEW GAME: the about screen's tick falls due 2 s into the WAIT screen
  backend.Advance(2499);
  EXPECT_EQ(app.ActiveScreen(), &forms.form1);
  backend.Advance(1);
  expectBackOnMain();

  const std::vector<int> clips = ClipIds();
  EXPECT_EQ(std::count(clips.begin(), clips.end(), sounds::kAboutTune), 1) << "the about screen loaded once";
  EXPECT_EQ(std::count(clips.begin(), clips.end(), sounds::kWait), 1) << "the WAIT screen activated once";
  EXPECT_EQ(std::count(clips.begin(), clips.end(), sounds::kAbout), 0) << "no clip 70 without a click";
  EXPECT_TRUE(forms.about.PaintLayer().pixels.empty()) << "the sweep ran unseen";

  // The unseen sweep can run for the rest of the run: it stops growing once
  // its copies land past the right edge of the screen.
  backend.Advance(60000);
  EXPECT_LE(forms.about.ScrollX, 12000 + 450);

  // A real visit afterwards sweeps and returns as ever.
  ClickOn(Main().Image12);
  EXPECT_EQ(app.ActiveScreen(), &forms.about);
  backend.Advance(164);
  ExpectSweepHeadAt(-1890);
  backend.Advance(2499 - 164);
  EXPECT_EQ(app.ActiveScreen(), &forms.about);
  backend.Advance(1);
  ExpectBackOnMainScreen();
}

}  // namespace
