#pragma once
// Where a screen laid out for one display is shown on another. A screen keeps
// the layout it loaded with until the next screen loads, so when the desktop
// changes size the screen in front may be smaller than the display (it is
// shown centred, pixel for pixel) or larger (it is shown whole, shrunk with
// the same factor both ways, and centred). Clicks land on what they are shown
// over, and a change to the screen is redrawn where it is shown.

#include "platform/ui/bitmap.h"

namespace ui {

struct Fit {
  enum class Kind {
    Whole,    // laid out for this display
    Centred,  // laid out for a smaller one: moved by (dx, dy)
    Shrunk,   // laid out for a larger one: drawn on `physicalShown`
  };
  Kind kind = Kind::Whole;
  PixelRect layout;  // what the screen was laid out for
  int dx = 0, dy = 0;
  PhysicalRect physicalShown;  // of the display's frame
  int scale = 1;               // the display's

  // How a screen laid out for `layout` is shown on `display`, whose frame
  // has `scale` physical pixels to a layout pixel.
  static Fit Of(const PixelRect& layout, const PixelRect& display, int scale);

  // The display's layout pixels that show the screen's layout pixels `r`.
  PixelRect ToDisplay(const PixelRect& r) const;
  // A pointer position on the display, in twips, as a position in the
  // screen's layout.
  float ToLayoutX(float twips) const;
  float ToLayoutY(float twips) const;
};

// A half-open run of layout pixels along one axis: first, and the one after
// the last.
struct PixelRun {
  int first = 0;
  int afterLast = 0;
};
// The layout pixels that the physical pixels [physicalFirst,
// physicalAfterLast) are drawn from, when `layout` pixels are shown on
// `physicalShown` physical pixels along the same axis.
PixelRun SourceRun(int physicalFirst, int physicalAfterLast, int physicalShown, int layout);

}  // namespace ui
