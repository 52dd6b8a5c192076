// Redrawing only what changed. The changed rectangles of a frame are kept to
// a few; and a real game on the headless backend, whose display is updated
// only inside the rectangles each present brings, must show after every step
// exactly what a frame composed afresh shows.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/bitmap.h"
#include "platform/ui/keys.h"
#include "tests/unit/game_fixture.h"

namespace {

using ui::PixelRect;
using Rects = std::vector<PixelRect>;

Rects RectsOf(const ui::Region& region) { return Rects(region.Rects().begin(), region.Rects().end()); }

TEST(DamageRegionTest, JoinsRectanglesOnlyWhenTheBoundingBoxCostsLittleMore) {
  const struct {
    const char* what;
    Rects added;
    Rects expected;
  } cases[] = {
      {"empty adds nothing", {{5, 5, 0, 10}, {5, 5, 10, -1}}, {}},
      {"inside another", {{0, 0, 100, 100}, {10, 10, 5, 5}}, {{0, 0, 100, 100}}},
      {"holding another", {{10, 10, 5, 5}, {0, 0, 100, 100}}, {{0, 0, 100, 100}}},
      {"overlapping halves", {{0, 0, 100, 100}, {50, 0, 100, 100}}, {{0, 0, 150, 100}}},
      {"close neighbours", {{0, 0, 10, 10}, {20, 0, 10, 10}}, {{0, 0, 30, 10}}},
      {"far apart", {{0, 0, 10, 10}, {500, 500, 10, 10}}, {{0, 0, 10, 10}, {500, 500, 10, 10}}},
      {"long thin strips far apart", {{0, 0, 1000, 1}, {0, 700, 1000, 1}}, {{0, 0, 1000, 1}, {0, 700, 1000, 1}}},
      {"a bridge joins both", {{0, 0, 10, 10}, {300, 0, 10, 10}, {0, 0, 310, 10}}, {{0, 0, 310, 10}}},
  };
  for (const auto& c : cases) {
    ui::Region region;
    for (const PixelRect& r : c.added) region.Add(r);
    EXPECT_EQ(RectsOf(region), c.expected) << c.what;
  }
}

TEST(DamageRegionTest, ManyScatteredRectanglesBecomeAFewThatStillCoverThemAll) {
  ui::Region region;
  Rects added;
  for (int i = 0; i < 40; ++i) {
    added.push_back({(i % 8) * 120, (i / 8) * 150, 6, 6});
    region.Add(added.back());
  }
  const Rects kept = RectsOf(region);
  EXPECT_LE(kept.size(), 8u);
  for (const PixelRect& r : added) {
    bool covered = false;
    for (const PixelRect& k : kept) covered = covered || k.Contains(r);
    EXPECT_TRUE(covered) << r.x << "," << r.y;
  }
}

class DamageTest : public GameFixture {
 protected:
  // Presents what changed, then holds the display against a fresh frame.
  void ExpectShownIsFresh(const std::string& step) {
    app.PresentIfDirty();
    const ui::Bitmap fresh = app.RenderAfresh();
    const ui::Bitmap& shown = backend.Shown();
    ASSERT_EQ(shown.physicalWidth, fresh.physicalWidth) << step;
    ASSERT_EQ(shown.physicalHeight, fresh.physicalHeight) << step;
    if (shown.pixels == fresh.pixels) return;
    int wrong = 0, firstX = 0, firstY = 0;
    for (int y = 0; y < fresh.physicalHeight; ++y) {
      for (int x = 0; x < fresh.physicalWidth; ++x) {
        if (shown.PhysicalAt(x, y) == fresh.PhysicalAt(x, y)) continue;
        if (wrong++ == 0) firstX = x, firstY = y;
      }
    }
    EXPECT_EQ(wrong, 0) << step << ": first wrong pixel at " << firstX << "," << firstY;
  }

  // Moves the clock on to the next timer or tooltip deadline, at most
  // `limitMs` away, checking the display there.
  void StepChecked(const std::string& step, std::int64_t limitMs = 1000) {
    const std::int64_t next = app.NextDeadlineUs();
    const std::int64_t ms = next < 0 ? limitMs : std::min((next - app.NowUs()) / 1000, limitMs);
    backend.Advance(std::max<std::int64_t>(ms, 1));
    ExpectShownIsFresh(step + " at " + std::to_string(app.Now()) + " ms");
  }
  void RunChecked(const std::string& step, std::int64_t ms) {
    const std::int64_t end = app.Now() + ms;
    while (app.Now() < end) StepChecked(step, end - app.Now());
  }

  // Every rectangle of the last present lies inside one of `areas`.
  ::testing::AssertionResult LastPresentInside(const Rects& areas) {
    for (const PixelRect& r : backend.LastPresented()) {
      bool inside = false;
      for (const PixelRect& a : areas) inside = inside || a.Contains(r);
      if (!inside) {
        return ::testing::AssertionFailure() << "presented " << r.x << "," << r.y << " " << r.w << "x" << r.h;
      }
    }
    return ::testing::AssertionSuccess();
  }

  // Crosses at 5, 1 and 7 beat the computer's noughts at 9 and 3.
  void WinOnePlayerGame(bool checked) {
    for (int cell : {5, 1, 7}) {
      ClickOn(Main().ImgAnnTool(cell));
      if (checked) {
        ExpectShownIsFresh("cross at " + std::to_string(cell));
        RunChecked("after the cross at " + std::to_string(cell), 700);
      } else {
        backend.Advance(700);
      }
    }
    ASSERT_TRUE(Main().rboy(0).Visible) << "the game should be over";
  }
};

TEST_F(DamageTest, AGameWonAndCheeredShowsWhatAFreshFrameShows) {
  forms.Start();
  ExpectShownIsFresh("WAIT screen");
  RunChecked("start-up", 2500);
  ASSERT_EQ(app.FrontScreen(), &forms.form111);

  WinOnePlayerGame(true);
  RunChecked("cheering and flashing banner", 2000);

  ClickOn(Main().Image1(5 + 8));  // the mark on the centre cell: the mascot teases
  ExpectShownIsFresh("tease");
  RunChecked("teasing", 1000);
  ClickOn(Main().Image15);  // cheers again
  RunChecked("cheering again", 1000);

  backend.KeyPress(ui::keys::kEnter);  // a new game through the WAIT screen
  ExpectShownIsFresh("new game");
  RunChecked("new game", 2600);
  EXPECT_FALSE(Main().rboy(0).Visible);
}

TEST_F(DamageTest, MenuHoverAndTooltipsShowWhatAFreshFrameShows) {
  StartGame();
  ExpectShownIsFresh("main screen");
  for (ui::Element* item : std::initializer_list<ui::Element*>{&Main().Image6, &Main().Image12, &Main().Image9}) {
    MoveOver(*item);
    ExpectShownIsFresh("hover over " + item->Name());
  }
  backend.MouseMove(15, 15);
  ExpectShownIsFresh("hover ends");
  ClickOn(Main().Image22);
  ExpectShownIsFresh("Hard chosen");

  MoveOver(Main().Image23);  // the Easy square's tooltip
  RunChecked("tooltip shows", 600);
  ASSERT_FALSE(app.TooltipText().empty());
  RunChecked("tooltip stays", 5000);
  EXPECT_TRUE(app.TooltipText().empty());

  MoveOver(Main().Picture1);  // the demo screen's tooltip, then a press hides it
  RunChecked("demo tooltip", 600);
  ASSERT_FALSE(app.TooltipText().empty());
  ClickOn(Main().ImgAnnTool5);
  ExpectShownIsFresh("press hides the tooltip and places a cross");
}

TEST_F(DamageTest, HelpExitAndAboutScreensShowWhatAFreshFrameShows) {
  StartGame();
  backend.KeyPress(ui::keys::kF1);
  ASSERT_EQ(app.FrontScreen(), &forms.form2);
  RunChecked("help", 500);
  backend.KeyPress(ui::keys::kEscape);
  ExpectShownIsFresh("help closed");

  backend.KeyPress(ui::keys::kEscape);
  ASSERT_EQ(app.FrontScreen(), &forms.form3);
  RunChecked("exit asks, YES flashing", 900);
  backend.KeyPress(ui::keys::kRight);
  RunChecked("NO flashing", 900);
  backend.KeyPress(ui::keys::kEnter);
  ASSERT_EQ(app.FrontScreen(), &forms.form111);
  ExpectShownIsFresh("exit declined");

  backend.KeyPress(ui::keys::kF8);
  ASSERT_EQ(app.FrontScreen(), &forms.about);
  RunChecked("about and its sweep", 2600);
  EXPECT_EQ(app.FrontScreen(), &forms.form111);
}

TEST_F(DamageTest, AnIdleTickPresentsNothingAndAnimationPresentsOnlyWhatMoves) {
  StartGame();
  app.PresentIfDirty();
  const int idle = backend.PresentCount();
  backend.Advance(2000);  // ten ticks of the banner timer with no banner to show
  app.PresentIfDirty();
  EXPECT_EQ(backend.PresentCount(), idle);

  WinOnePlayerGame(false);
  app.PresentIfDirty();
  const PixelRect banner = Main().rboy(0).LayoutRect();
  PixelRect mascot = Main().Image15.LayoutRect();
  int mascotOnly = 0;
  for (int tick = 0; tick < 30; ++tick) {
    const int before = backend.PresentCount();
    StepChecked("cheering");
    const PixelRect mascotNow = Union(mascot, Main().Image15.LayoutRect());  // the faces may differ in size
    EXPECT_TRUE(LastPresentInside({mascotNow, banner})) << "tick " << tick;
    if (backend.PresentCount() > before && LastPresentInside({mascotNow})) ++mascotOnly;
    mascot = Main().Image15.LayoutRect();
  }
  EXPECT_GE(mascotOnly, 10);

  // The about screen's sweep presents the tile it paints and nothing else.
  backend.KeyPress(ui::keys::kF8);
  app.PresentIfDirty();
  const PixelRect tile = forms.about.E().Image2.LayoutRect();
  for (int tick = 0; tick < 10; ++tick) {
    const int before = backend.PresentCount();
    backend.Advance(164);
    app.PresentIfDirty();
    ASSERT_EQ(backend.PresentCount(), before + 1) << "tick " << tick;
    const PixelRect band{0, tile.y, app.DisplayRect().w, tile.h};
    EXPECT_TRUE(LastPresentInside({band})) << "tick " << tick;
    ASSERT_EQ(backend.LastPresented().size(), 1u);
    EXPECT_LE(backend.LastPresented()[0].w, tile.w) << "tick " << tick;
  }
  // The about screen holds its painting only for the rows the sweep covers.
  EXPECT_EQ(forms.about.PaintBounds(), (PixelRect{0, tile.y, app.DisplayRect().w, tile.h}));
}

TEST_F(DamageTest, PaintingRedrawsOnlyWhatItChanged) {
  StartGame();
  backend.KeyPress(ui::keys::kEscape);
  auto& exit = forms.form3.E();
  exit.Timer1.Enabled = false;  // no flashing meanwhile
  exit.Picture1.PaintPicture(exit.Image3.Picture, 0, 0);
  ExpectShownIsFresh("YES painted");
  const int before = backend.PresentCount();
  exit.Picture1.PaintPicture(exit.Image3.Picture, 0, 0);
  app.PresentIfDirty();
  EXPECT_EQ(backend.PresentCount(), before);
  exit.Picture1.PaintPicture(exit.Image2.Picture, 0, 0);
  ExpectShownIsFresh("the other shade painted");
  EXPECT_TRUE(LastPresentInside({exit.Picture1.LayoutRect()}));

  // A box made smaller holds a new, empty layer at its next painting.
  exit.Picture1.Width = exit.Picture1.Width - 300;
  ExpectShownIsFresh("box made smaller");
  exit.Picture1.PaintPicture(exit.Image6.Picture, 300, 300);
  ExpectShownIsFresh("painted after the resize");
}

TEST_F(DamageTest, SettingAPropertyToTheValueItHoldsRedrawsNothing) {
  StartGame();
  auto& e = Main();
  app.PresentIfDirty();
  const int before = backend.PresentCount();
  e.Image5.Left = e.Image5.Left;
  e.Image5.Width = e.Image5.Width.get();
  e.Image6.Visible = true;
  e.Image6.Picture = e.Image6.Picture;  // the same picture object
  e.Image23.BorderStyle = e.Image23.BorderStyle.get();
  e.Image5.ToolTipText = " Something else ";  // not drawn until the pointer rests
  e.Picture1.BackColor = e.Picture1.BackColor.get();
  e.Command1.DisabledPicture = e.Command1.DisabledPicture;
  e.Label2.Caption = e.Label2.Caption.get();
  e.Image15.Left = e.Image15.Left + 1500;  // hidden: nothing to redraw
  app.PresentIfDirty();
  EXPECT_EQ(backend.PresentCount(), before);

  // Another picture object with the same pixels is a change, redrawn in place.
  const ui::PictureRef title = e.Image5.Picture;
  e.Image5.Picture = std::make_shared<const ui::Picture>(title->Name(), std::make_shared<ui::Bitmap>(title->Pixels()));
  ExpectShownIsFresh("same pixels, another picture");
  EXPECT_EQ(backend.PresentCount(), before + 1);
  EXPECT_TRUE(LastPresentInside({e.Image5.LayoutRect()}));
}

TEST_F(DamageTest, AnElementThatMovesIsRedrawnWhereItWasAndWhereItIs) {
  StartGame();
  auto& e = Main();
  app.PresentIfDirty();
  const PixelRect was = e.Image6.LayoutRect();
  e.Image6.Left = e.Image6.Left + 3000;
  const PixelRect is = e.Image6.LayoutRect();
  ExpectShownIsFresh("NEW GAME moved");
  EXPECT_TRUE(LastPresentInside({Union(was, is)}));
  long long area = 0;
  for (const PixelRect& r : backend.LastPresented()) area += r.Area();
  EXPECT_LE(area, was.Area() + is.Area() + 64 * 64);

  // A demo cell moved within the demo screen is redrawn only inside it.
  e.Command1.Left = e.Command1.Left - 600;
  ExpectShownIsFresh("demo cell moved partly out of its box");
  EXPECT_TRUE(LastPresentInside({e.Picture1.LayoutRect()}));
}

}  // namespace
