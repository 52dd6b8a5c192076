#include "bench/game_cells.h"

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
    cells.x[cell] =
        (physicalWidth - width * scale) / 2 + ui::TwipsToPixels(e.ScreenLeft() + e.Width / 2) * scale + scale / 2;
    cells.y[cell] =
        (physicalHeight - height * scale) / 2 + ui::TwipsToPixels(e.ScreenTop() + e.Height / 2) * scale + scale / 2;
  }
  return cells;
}

}  // namespace bench
