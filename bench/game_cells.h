#pragma once
// Where the game shows the crosses board's cells on a display of a given
// size, learnt from the game itself on the headless backend (kept apart from
// the bench's Xlib, whose macros clash with the toolkit's names).

namespace bench {

// The middle of each cell, 1 to 9, in the display's physical pixels.
struct Cells {
  int x[10] = {}, y[10] = {};
};

Cells CrossesCells(int physicalWidth, int physicalHeight);

}  // namespace bench
