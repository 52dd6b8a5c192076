/*
 * Finds where things lie on a display by playing the game on a headless backend of the matching
 * layout size. One function reads the positions of elements, the other counts the rectangles
 * presented. Both map to physical pixels alike: the display is divided by a whole scale, and half
 * of what is left over becomes the margin.
 */
#include "bench/game_cells.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <vector>

#include "platform/ui/geometry.h"
#include "tests/support/test_game.h"

namespace bench {

Cells CrossesCells(int physicalWidth, int physicalHeight) {
  const int scale = ui::WholeScaleFor(physicalWidth, physicalHeight);
  const int width = physicalWidth / scale, height = physicalHeight / scale;
  TestGame<> game(width, height, scale);
  game.StartGame();
  Cells cells;
  for (int cell = 1; cell <= 9; ++cell) {
    const ui::Element& e = game.Main().ImgAnnTool(cell);
    // At a scale of 3, a display 1925 wide has a layout of 641 and a margin of 1; layout pixel 100
    // covers 301 to 303, and its middle is 1 + 300 + 1 = 302.
    cells.x[cell] =
        (physicalWidth - width * scale) / 2 + ui::TwipsToPixels(e.ScreenLeft() + e.Width / 2) * scale + scale / 2;
    cells.y[cell] =
        (physicalHeight - height * scale) / 2 + ui::TwipsToPixels(e.ScreenTop() + e.Height / 2) * scale + scale / 2;
  }
  return cells;
}

// The bench's winning game (crosses on 1, 8, 7 and 9 against Easy) played
// on the headless backend; then a second of the cheer, the rectangles each
// frame presents counted: the mascot's changes most often, the banner's next.
CheerRects CheeringRects(int physicalWidth, int physicalHeight) {
  const int scale = ui::WholeScaleFor(physicalWidth, physicalHeight);
  const int width = physicalWidth / scale, height = physicalHeight / scale;
  TestGame<> game(width, height, scale);
  game.StartGame();
  for (const int cell : {1, 8, 7, 9}) {
    game.ClickOn(game.Main().ImgAnnTool(cell));
    // Longer than the computer's 500 ms timer, so its answer is on the board before the next
    // cross.
    game.backend.Advance(700);
  }
  game.backend.Advance(300);
  game.app.PresentIfDirty();
  std::map<std::array<int, 4>, int> seen;
  for (int ms = 0; ms < 1000; ms += 5) {
    const int before = game.backend.PresentCount();
    game.backend.Advance(5);
    game.app.PresentIfDirty();
    // Steps that present nothing are passed over, so one frame's rectangles are not counted twice.
    if (game.backend.PresentCount() == before) continue;
    for (const ui::PixelRect& r : game.backend.LastPresented()) ++seen[{r.x, r.y, r.w, r.h}];
  }
  std::vector<std::pair<int, std::array<int, 4>>> often;
  for (const auto& [r, count] : seen) often.emplace_back(count, r);
  // Sorting through reversed iterators puts the highest count first.
  std::sort(often.rbegin(), often.rend());
  CheerRects rects;
  auto place = [&](const std::array<int, 4>& layout, int* r) {
    r[0] = (physicalWidth - width * scale) / 2 + layout[0] * scale;
    r[1] = (physicalHeight - height * scale) / 2 + layout[1] * scale;
    r[2] = layout[2] * scale;
    r[3] = layout[3] * scale;
  };
  // With fewer than two distinct rectangles, the ones not found stay zero.
  if (often.size() > 0) place(often[0].second, rects.mascot);
  if (often.size() > 1) place(often[1].second, rects.banner);
  return rects;
}

}  // namespace bench
