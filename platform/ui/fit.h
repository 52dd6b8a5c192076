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
    Centred,  // laid out for a smaller one: moved by (dx, dy) layout pixels
    Shrunk,   // laid out for a larger one: drawn on `shown`
  };
  Kind kind = Kind::Whole;
  PixelRect layout;  // the screen's layout, in its own layout pixels
  int dx = 0, dy = 0;
  PixelRect shown;  // in screen pixels, `scale` to a layout pixel of the display
  int scale = 1;

  // How a screen laid out for `layout` is shown on `display` (both in layout
  // pixels), shown at `scale` screen pixels to a layout pixel.
  static Fit Of(const PixelRect& layout, const PixelRect& display, int scale);

  // The display's layout pixels that show the screen's layout pixels `r`.
  PixelRect ToDisplay(const PixelRect& r) const;
  // A pointer position on the display, in twips, as a position in the
  // screen's layout.
  float ToLayoutX(float twips) const;
  float ToLayoutY(float twips) const;
};

// The layout pixels that screen pixels [d0, d1) along one axis are drawn
// from, when `layout` pixels are shown on `shown` screen pixels.
struct Span {
  int first, end;
};
Span SourceSpan(int d0, int d1, int shown, int layout);

}  // namespace ui
