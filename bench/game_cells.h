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

// What changes while the mascot cheers after the bench's winning game, in
// the display's physical pixels:
// the mascot's face (every 70 ms) and the YOU WIN banner (every 200 ms).
struct CheerRects {
  int mascot[4] = {}, banner[4] = {};  // x, y, width, height
};

CheerRects CheeringRects(int physicalWidth, int physicalHeight);

}  // namespace bench
