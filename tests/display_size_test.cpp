// The desktop changes size while the game runs (a monitor's resolution
// changed, the window manager gave the full-screen window a new size): the
// frame follows at once, whole; the screen in front keeps the layout it
// was loaded with, and the next screen that loads lays itself out for the
// new size.

#include <gtest/gtest.h>

#include <vector>

#include "e2e_layout.h"
#include "platform/keys.h"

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

INSTANTIATE_TEST_SUITE_P(, DisplaySizeTest,
                         ::testing::Values(SizeChange{1024, 768, 1280, 1024}, SizeChange{1920, 1080, 1024, 768},
                                           SizeChange{1280, 1024, 1920, 1080}),
                         [](const ::testing::TestParamInfo<SizeChange>& info) {
                           const SizeChange& c = info.param;
                           return std::to_string(c.fromWidth) + "x" + std::to_string(c.fromHeight) + "To" +
                                  std::to_string(c.toWidth) + "x" + std::to_string(c.toHeight);
                         });

}  // namespace
