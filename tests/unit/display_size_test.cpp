// The desktop changes size while the game runs (a monitor's resolution
// changed, the window manager gave the full-screen window a new size): the
// frame follows at once, whole; the screen in front keeps the layout it
// was loaded with, and the next screen that loads lays itself out for the
// new size.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/keys.h"
#include "tests/support/e2e_layout.h"

namespace {

struct SizeChange {
  int fromWidth, fromHeight;
  int toWidth, toHeight;
};

class DisplaySizeTest : public ::testing::TestWithParam<SizeChange> {};

bool SamePixels(const ui::Bitmap& a, const ui::Bitmap& b) {
  return a.physicalWidth == b.physicalWidth && a.physicalHeight == b.physicalHeight && a.pixels == b.pixels;
}

TEST_P(DisplaySizeTest, FrameFollowsAtOnceAndTheNextLoadLaysOutForTheNewSize) {
  const SizeChange change = GetParam();
  e2e::Model game(change.fromWidth, change.fromHeight);
  game.forms.Start();
  game.backend.Advance(2500);
  game.app.PresentIfDirty();
  const float titleLeft = game.Main().Image5.Left, boardTop = game.Main().Picture1.Top;

  game.backend.ResizeDisplay(change.toWidth, change.toHeight);
  EXPECT_EQ(game.app.ScreenWidth(), change.toWidth * 15.0f);
  EXPECT_EQ(game.app.ScreenHeight(), change.toHeight * 15.0f);
  game.app.PresentIfDirty();
  const ui::Bitmap& shown = game.backend.Shown();
  ASSERT_EQ(shown.physicalWidth, change.toWidth);
  ASSERT_EQ(shown.physicalHeight, change.toHeight);
  EXPECT_TRUE(SamePixels(shown, game.app.RenderAfresh())) << "the display does not show the whole new frame";
  EXPECT_EQ(game.Main().Image5.Left, titleLeft) << "the main screen was laid out again while in front";
  EXPECT_EQ(game.Main().Picture1.Top, boardTop) << "the main screen was laid out again while in front";

  // A new game loads the main screen again: now it is where a game started
  // on a display of the new size has it, pixel for pixel.
  game.backend.KeyPress(ui::keys::kEnter);
  game.backend.Advance(2500);
  game.app.PresentIfDirty();
  e2e::Model fresh(change.toWidth, change.toHeight);
  fresh.forms.Start();
  fresh.backend.Advance(2500);
  ASSERT_EQ(game.app.FrontScreen(), &game.forms.form111);
  EXPECT_EQ(game.Main().Image5.Left, fresh.Main().Image5.Left);
  EXPECT_EQ(game.Main().Picture1.Top, fresh.Main().Picture1.Top);
  EXPECT_TRUE(SamePixels(game.backend.Shown(), fresh.app.RenderAfresh()))
      << "the new game's main screen differs from one started at the new size";
}

// The smallest rectangle holding every pixel that is not black.
ui::PhysicalRect Drawn(const ui::Bitmap& frame) {
  ui::PhysicalRect box;
  for (int y = 0; y < frame.physicalHeight; ++y) {
    for (int x = 0; x < frame.physicalWidth; ++x) {
      if ((frame.PhysicalAt(x, y) & 0xFFFFFFu) != 0) box = ui::Union(box, {x, y, 1, 1});
    }
  }
  return box;
}

// The desktop shrinks below the size the main screen was laid out for: the
// screen is shown whole, smaller, centred, until the next screen loads; the
// pointer lands on what it is shown over.
TEST(DisplayShrinkTest, TheScreenInFrontIsShownWholeAndTakesClicksWhereItShowsThem) {
  e2e::Model game(1920, 1080);
  game.forms.Start();
  game.backend.Advance(2500);
  game.app.PresentIfDirty();
  const ui::PhysicalRect before = Drawn(game.app.RenderAfresh());
  ASSERT_GT(before.x + before.w, 1024) << "the main screen should reach past where 1024 pixels end";

  game.backend.ResizeDisplay(1024, 768);
  game.app.PresentIfDirty();
  // 1920 x 1080 shrunk to 1024 x 576, 96 rows of black above and below.
  const double scale = 1024.0 / 1920.0;
  const ui::PhysicalRect after = Drawn(game.backend.Shown());
  EXPECT_NEAR(after.x, before.x * scale, 2);
  EXPECT_NEAR(after.x + after.w, (before.x + before.w) * scale, 2);
  EXPECT_NEAR(after.y, 96 + before.y * scale, 2);
  EXPECT_NEAR(after.y + after.h, 96 + (before.y + before.h) * scale, 2);
  EXPECT_TRUE(game.backend.Shown().pixels == game.app.RenderAfresh().pixels);

  // A cross on cell 5 of the crosses board, clicked where it is shown now.
  const ui::Element& cell = game.Main().ImgAnnTool(5);
  const float x = (cell.ScreenLeft() + cell.Width / 2) * static_cast<float>(scale);
  const float y = 96 * 15 + (cell.ScreenTop() + cell.Height / 2) * static_cast<float>(scale);
  game.backend.Click(x, y);
  EXPECT_EQ(game.Main().Command(5).DisabledPicture.get(), game.forms.form1.E().DemoCross())
      << "the click did not put a cross on cell 5";
  game.backend.Advance(500);
  game.app.PresentIfDirty();
  EXPECT_TRUE(game.backend.Shown().pixels == game.app.RenderAfresh().pixels)
      << "the move was drawn where the shrunk screen does not show it";
}

// The desktop changes size and with it, perhaps, its scale. The screen in
// front keeps its layout: on a display with room for it, it is shown as it
// was, centred; on one without, shrunk to fit and centred. Either way the
// pointer lands on what it is shown over.
struct Move {
  int fromWidth, fromHeight, fromScale;  // layout pixels, and physical pixels to one
  int toWidth, toHeight, toScale;
  double factor;         // physical pixels of the new display to a layout pixel of the old
  int offsetX, offsetY;  // where the old layout's corner is shown, in physical pixels
};

class DisplayMoveTest : public ::testing::TestWithParam<Move> {};

TEST_P(DisplayMoveTest, TheScreenInFrontIsShownCentredAndTakesClicksWhereItShowsThem) {
  const Move m = GetParam();
  e2e::Model game(m.fromWidth, m.fromHeight, m.fromScale);
  game.forms.Start();
  game.backend.Advance(2500);
  game.app.PresentIfDirty();
  const ui::Bitmap first = game.app.RenderAfresh();
  const ui::PhysicalRect before = Drawn(first);  // in the old physical pixels

  game.backend.ResizeDisplay(m.toWidth, m.toHeight, m.toScale);
  game.app.PresentIfDirty();
  const ui::Bitmap& shown = game.backend.Shown();
  ASSERT_EQ(shown.physicalWidth, m.toWidth * m.toScale);
  ASSERT_EQ(shown.physicalHeight, m.toHeight * m.toScale);
  EXPECT_TRUE(shown.pixels == game.app.RenderAfresh().pixels) << "the display does not show the whole new frame";
  const double k = m.factor / m.fromScale;  // new physical pixels to an old one
  const ui::PhysicalRect after = Drawn(shown);
  EXPECT_NEAR(after.x, m.offsetX + before.x * k, 2);
  EXPECT_NEAR(after.y, m.offsetY + before.y * k, 2);
  EXPECT_NEAR(after.x + after.w, m.offsetX + (before.x + before.w) * k, 2);
  EXPECT_NEAR(after.y + after.h, m.offsetY + (before.y + before.h) * k, 2);

  // A cross on cell 5 of the crosses board, clicked where it is shown now.
  const ui::Element& cell = game.Main().ImgAnnTool(5);
  auto toTwips = [&](float layoutTwips, int offset) {
    return static_cast<float>((offset + layoutTwips / 15 * m.factor) / m.toScale * 15);
  };
  game.backend.Click(toTwips(cell.ScreenLeft() + cell.Width / 2, m.offsetX),
                     toTwips(cell.ScreenTop() + cell.Height / 2, m.offsetY));
  EXPECT_EQ(game.Main().Command(5).DisabledPicture.get(), game.forms.form1.E().DemoCross())
      << "the click did not put a cross on cell 5";
  game.backend.Advance(500);
  game.app.PresentIfDirty();
  EXPECT_TRUE(game.backend.Shown().pixels == game.app.RenderAfresh().pixels)
      << "the move was drawn where the screen does not show it";
}

INSTANTIATE_TEST_SUITE_P(, DisplayMoveTest,
                         ::testing::Values(
                             // Grown at the same scale: shown as it was, centred.
                             Move{1024, 768, 1, 1280, 1024, 1, 1.0, 128, 128},
                             // From 1080p (doubled) to a display with room for the layout at 1x.
                             Move{960, 540, 2, 1280, 1024, 1, 1.0, 160, 242},
                             // From 1024 x 768 to 1080p, which lays out 960 x 540 at twice the
                             // size: the old layout, larger, is shrunk into 1440 x 1080.
                             Move{1024, 768, 1, 960, 540, 2, 1080.0 / 768, 240, 0},
                             // From 4K to 1080p: the same layout, half the physical pixels.
                             Move{960, 540, 4, 960, 540, 2, 2.0, 0, 0}),
                         [](const ::testing::TestParamInfo<Move>& info) {
                           const Move& m = info.param;
                           return std::to_string(m.fromWidth * m.fromScale) + "x" +
                                  std::to_string(m.fromHeight * m.fromScale) + "To" +
                                  std::to_string(m.toWidth * m.toScale) + "x" + std::to_string(m.toHeight * m.toScale);
                         });

// The elements of `c` that show something but do not lie wholly on the
// display. (A label without a caption shows nothing: the main screen keeps
// one far below the display as a flag.)
void CollectCutOff(const ui::Container& c, const ui::App& app, std::vector<std::string>& cutOff) {
  for (const ui::Element* e : c.Children()) {
    if (!e->VisibleInTree() || !e->IsVisual()) continue;
    if (auto* label = dynamic_cast<const ui::Label*>(e); label && label->Caption.get().empty()) continue;
    if (e->ScreenLeft() < 0 || e->ScreenTop() < 0 || e->ScreenLeft() + e->Width > app.ScreenWidth() ||
        e->ScreenTop() + e->Height > app.ScreenHeight()) {
      cutOff.push_back(e->Name());
    }
    if (auto* box = dynamic_cast<const ui::PictureBox*>(e)) CollectCutOff(*box, app, cutOff);
  }
}

// The smallest layout area a display gets, 960 x 540 layout pixels, holds
// every screen whole: the WAIT screen, the main screen in play and at a
// game's end with the mascot up, help, about with its sweep, and exit.
TEST(SmallestLayoutTest, HoldsEveryScreenWhole) {
  e2e::Model game(960, 540);
  auto expectWhole = [&](const std::string& when) {
    std::vector<std::string> cutOff;
    const ui::Screen* front = game.app.FrontScreen();
    ASSERT_TRUE(front && front->Elements()) << when;
    CollectCutOff(*front->Elements(), game.app, cutOff);
    EXPECT_TRUE(cutOff.empty()) << when << ": " << ::testing::PrintToString(cutOff) << " reach off the display";
    const ui::PhysicalRect drawn = Drawn(game.app.RenderAfresh());
    EXPECT_GT(drawn.x, 0) << when;
    EXPECT_GT(drawn.y, 0) << when;
    EXPECT_LT(drawn.x + drawn.w, 960) << when;
    EXPECT_LT(drawn.y + drawn.h, 540) << when;
  };
  game.forms.Start();
  expectWhole("the WAIT screen");
  game.backend.Advance(2500);
  expectWhole("the main screen");
  for (int cell : {1, 9, 7, 8}) {  // crosses win against Easy
    game.ClickOn(game.Main().ImgAnnTool(cell));
    game.backend.Advance(500);
  }
  ASSERT_TRUE(game.Main().Image15.Visible) << "no mascot at the game's end";
  expectWhole("the main screen with the mascot");
  game.backend.KeyPress(ui::keys::kF1);
  expectWhole("the help screen");
  game.backend.KeyPress(ui::keys::kEscape);
  game.backend.KeyPress(ui::keys::kF8);
  for (int step = 0; step < 12; ++step) {
    expectWhole("the about screen, step " + std::to_string(step));
    game.backend.Advance(164);
  }
  game.backend.Advance(2500);
  game.backend.KeyPress(ui::keys::kEscape);
  ASSERT_EQ(game.app.FrontScreen(), &game.forms.form3);
  expectWhole("the exit screen");
}

INSTANTIATE_TEST_SUITE_P(, DisplaySizeTest,
                         ::testing::Values(SizeChange{1024, 768, 1280, 1024}, SizeChange{1920, 1080, 1024, 768},
                                           SizeChange{1280, 1024, 1920, 1080}),
                         [](const ::testing::TestParamInfo<SizeChange>& info) {
                           const SizeChange& c = info.param;
                           return std::to_string(c.fromWidth) + "x" + std::to_string(c.fromHeight) + "To" +
                                  std::to_string(c.toWidth) + "x" + std::to_string(c.toHeight);
                         });

}  // namespace
