// The desktop changes size while the game runs (a monitor's resolution
// changed, the window manager gave the full-screen window a new size): the
// frame follows at once, whole; the screen in front keeps the layout it
// was loaded with, and the next screen that loads lays itself out for the
// new size.

#include <gtest/gtest.h>

#include <vector>

#include "platform/keys.h"
#include "tests/e2e_layout.h"

namespace {

struct SizeChange {
  int fromWidth, fromHeight;
  int toWidth, toHeight;
};

class DisplaySizeTest : public ::testing::TestWithParam<SizeChange> {};

bool SamePixels(const ui::Bitmap& a, const ui::Bitmap& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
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
  ASSERT_EQ(shown.width, change.toWidth);
  ASSERT_EQ(shown.height, change.toHeight);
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
ui::PixelRect Drawn(const ui::Bitmap& frame) {
  ui::PixelRect box;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if ((frame.At(x, y) & 0xFFFFFFu) != 0) box = ui::Union(box, {x, y, 1, 1});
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
  const ui::PixelRect before = Drawn(game.app.RenderAfresh());
  ASSERT_GT(before.x + before.w, 1024) << "the main screen should reach past where 1024 pixels end";

  game.backend.ResizeDisplay(1024, 768);
  game.app.PresentIfDirty();
  // 1920 x 1080 shrunk to 1024 x 576, 96 rows of black above and below.
  const double scale = 1024.0 / 1920.0;
  const ui::PixelRect after = Drawn(game.backend.Shown());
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

INSTANTIATE_TEST_SUITE_P(, DisplaySizeTest,
                         ::testing::Values(SizeChange{1024, 768, 1280, 1024}, SizeChange{1920, 1080, 1024, 768},
                                           SizeChange{1280, 1024, 1920, 1080}),
                         [](const ::testing::TestParamInfo<SizeChange>& info) {
                           const SizeChange& c = info.param;
                           return std::to_string(c.fromWidth) + "x" + std::to_string(c.fromHeight) + "To" +
                                  std::to_string(c.toWidth) + "x" + std::to_string(c.toHeight);
                         });

}  // namespace
