// The ring round the cell a gamepad acts on, at scales 1, 2 and 4: drawn
// only in the gap round its cell (the cell's picture and everything else as
// without it), its sides exactly three layout pixels of physical pixels
// wide, its corners shaded at the display's own resolution rather than
// enlarged from a coarser drawing, and shown only once a pad is used.

#include "platform/ui/focus_ring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "tests/support/test_game.h"

namespace {

struct Display {
  int width, height, scale;
};

void PrintTo(const Display& d, std::ostream* os) { *os << d.width * d.scale << "x" << d.height * d.scale; }

class FocusRingTest : public ::testing::TestWithParam<Display> {
 protected:
  FocusRingTest() : game(GetParam().width, GetParam().height, GetParam().scale) {}

  TestGame<> game;
};

TEST_P(FocusRingTest, IsDrawnInTheGapRoundItsCellAtTheDisplaysResolution) {
  const int s = GetParam().scale;
  game.StartGame();
  screens::Form111& main = game.forms.form111;
  main.MovePadFocus(1, -1);  // cell 3, the crosses board's top right
  game.app.PresentIfDirty();
  const ui::Bitmap without = game.app.RenderAfresh();
  EXPECT_FALSE(game.Main().PadRing.Visible) << "no ring before a pad is used";
  main.ShowPadFocus(true);
  ASSERT_TRUE(game.Main().PadRing.Visible);
  const ui::Bitmap with = game.app.RenderAfresh();

  const ui::PixelRect cell = game.Main().ImgAnnTool3.LayoutRect();
  const ui::PixelRect ring = game.Main().PadRing.LayoutRect();
  ASSERT_EQ(ring, (ui::PixelRect{cell.x - 4, cell.y - 4, cell.w + 8, cell.h + 8}));
  const std::uint32_t color = game.Main().PadRing.Color;
  int changed = 0;
  int partial = 0;
  bool finerThanBlocks = false;
  for (int y = 0; y < with.physicalHeight; ++y) {
    for (int x = 0; x < with.physicalWidth; ++x) {
      if (with.PhysicalAt(x, y) == without.PhysicalAt(x, y)) continue;
      ++changed;
      const int lx = x / s, ly = y / s;
      const bool inRing = lx >= ring.x && ly >= ring.y && lx < ring.x + ring.w && ly < ring.y + ring.h;
      const bool inCell = lx >= cell.x && ly >= cell.y && lx < cell.x + cell.w && ly < cell.y + cell.h;
      ASSERT_TRUE(inRing && !inCell) << "changed at physical (" << x << ", " << y << ")";
      if (with.PhysicalAt(x, y) != color) ++partial;
      // A layout pixel whose physical pixels differ: drawn per physical pixel.
      if (s > 1 && with.PhysicalAt(x, y) != with.PhysicalAt(lx * s, ly * s)) finerThanBlocks = true;
    }
  }
  EXPECT_GT(changed, 0);
  EXPECT_GT(partial, 0) << "the corners are shaded";
  if (s > 1) {
    EXPECT_TRUE(finerThanBlocks) << "the corners are drawn at the display's resolution, not as blocks";
  }

  // The middle of each side: the ring's colour across exactly 3 layout
  // pixels of physical pixels, from the ring's outer edge inwards.
  const int x0 = ring.x * s, y0 = ring.y * s, x1 = (ring.x + ring.w) * s, y1 = (ring.y + ring.h) * s;
  const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
  const int width = ui::FocusRing::kThickness * s;
  for (int i = 0; i < width; ++i) {
    EXPECT_EQ(with.PhysicalAt(x0 + i, my), color) << "left side, " << i;
    EXPECT_EQ(with.PhysicalAt(x1 - 1 - i, my), color) << "right side, " << i;
    EXPECT_EQ(with.PhysicalAt(mx, y0 + i), color) << "top side, " << i;
    EXPECT_EQ(with.PhysicalAt(mx, y1 - 1 - i), color) << "bottom side, " << i;
  }
  EXPECT_EQ(with.PhysicalAt(x0 + width, my), without.PhysicalAt(x0 + width, my)) << "inside the ring's width";
  EXPECT_EQ(with.PhysicalAt(x0 - 1, my), without.PhysicalAt(x0 - 1, my)) << "outside the ring";

  // Shown on the screen too, where the App draws what changed.
  game.app.PresentIfDirty();
  EXPECT_EQ(game.backend.Shown().pixels, with.pixels);
  main.ShowPadFocus(false);
  game.app.PresentIfDirty();
  EXPECT_EQ(game.backend.Shown().pixels, without.pixels) << "gone once the mouse moves";
}

INSTANTIATE_TEST_SUITE_P(Scales, FocusRingTest,
                         ::testing::Values(Display{1024, 768, 1}, Display{960, 540, 2}, Display{960, 540, 4}),
                         [](const ::testing::TestParamInfo<Display>& info) {
                           return "Scale" + std::to_string(info.param.scale);
                         });

}  // namespace
