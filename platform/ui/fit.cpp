/*
 * Works out where a screen's layout lands on a display and converts between the two. Fit::Of picks
 * the kind and stores either an offset in layout pixels or a rectangle in physical ones; the other
 * methods only read that. ToDisplay rounds outwards for redrawing, the ToLayout pair goes the
 * other way for the pointer, and SourceRun gives the layout pixels behind a run of shown ones.
 */
#include "platform/ui/fit.h"

#include <algorithm>

#include "platform/ui/geometry.h"

namespace ui {

namespace {

int Lower(long long v, long long num, long long den) { return static_cast<int>(v * num / den); }
// Rounds up, for v of zero or more: 5 * 2 / 3 gives 4 where Lower gives 3.
int Upper(long long v, long long num, long long den) { return static_cast<int>((v * num + den - 1) / den); }

}  // namespace

Fit Fit::Of(const PixelRect& layout, const PixelRect& display, int scale) {
  Fit fit;
  fit.layout = layout;
  fit.scale = std::max(scale, 1);
  if (layout.Empty() || display.Empty() || (layout.w == display.w && layout.h == display.h)) return fit;
  if (layout.w <= display.w && layout.h <= display.h) {
    fit.kind = Kind::Centred;
    fit.dx = (display.w - layout.w) / 2;
    fit.dy = (display.h - layout.h) / 2;
    return fit;
  }
  // The same factor both ways, the largest that shows the whole layout.
  fit.kind = Kind::Shrunk;
  const long long physicalW = static_cast<long long>(display.w) * fit.scale;
  const long long physicalH = static_cast<long long>(display.h) * fit.scale;
  PhysicalRect& shown = fit.physicalShown;
  // Compares the two factors by cross-multiplying, without a division. A 1920 x 1080 layout on
  // 1024 x 768 at scale 1 is limited by its width: it is shown 1024 x 576, with y = 96.
  if (physicalW * layout.h <= physicalH * layout.w) {
    shown.w = static_cast<int>(physicalW);
    // At least one pixel, since ToLayoutY divides by this height.
    shown.h = std::max(1, Lower(layout.h, physicalW, layout.w));
  } else {
    shown.h = static_cast<int>(physicalH);
    shown.w = std::max(1, Lower(layout.w, physicalH, layout.h));
  }
  shown.x = static_cast<int>((physicalW - shown.w) / 2);
  shown.y = static_cast<int>((physicalH - shown.h) / 2);
  return fit;
}

PixelRun SourceRun(int physicalFirst, int physicalAfterLast, int physicalShown, int layout) {
  const int first = Lower(physicalFirst, layout, physicalShown);
  const int afterLast = Lower(physicalAfterLast, layout, physicalShown);
  // A run is never empty, even where both ends round to the same pixel. With 1920 shown on 1024,
  // physical pixel 1 reads layout pixels 1 and 2.
  return {first, std::max(first + 1, afterLast)};
}

PixelRect Fit::ToDisplay(const PixelRect& r) const {
  if (r.Empty()) return {};
  switch (kind) {
    case Kind::Whole:
      return r;
    case Kind::Centred:
      return {r.x + dx, r.y + dy, r.w, r.h};
    case Kind::Shrunk:
      break;
  }
  // The physical pixel d of the shown layout reads layout pixels from
  // d * layout / shown, so the first one reaching r.x is below
  // r.x * shown / layout by at most one.
  const PhysicalRect& shown = physicalShown;
  const int physicalX0 = std::max(0, Lower(r.x, shown.w, layout.w) - 1);
  const int physicalY0 = std::max(0, Lower(r.y, shown.h, layout.h) - 1);
  const int physicalX1 = std::min(shown.w, Upper(r.x + r.w, shown.w, layout.w) + 1);
  const int physicalY1 = std::min(shown.h, Upper(r.y + r.h, shown.h, layout.h) + 1);
  if (physicalX1 <= physicalX0 || physicalY1 <= physicalY0) return {};
  // The display's layout pixels holding those physical pixels.
  const int left = (shown.x + physicalX0) / scale, top = (shown.y + physicalY0) / scale;
  const int right = Upper(shown.x + physicalX1, 1, scale), bottom = Upper(shown.y + physicalY1, 1, scale);
  return {left, top, right - left, bottom - top};
}

float Fit::ToLayoutX(float twips) const {
  switch (kind) {
    case Kind::Whole:
      return twips;
    case Kind::Centred:
      return twips - static_cast<float>(dx) * kTwipsPerPixel;
    case Kind::Shrunk:
      break;
  }
  // From layout twips to physical ones, less the margin, then stretched back. The result is not
  // clamped, so a pointer in the margin lands outside the layout.
  return (twips * static_cast<float>(scale) - static_cast<float>(physicalShown.x) * kTwipsPerPixel) *
         static_cast<float>(layout.w) / static_cast<float>(physicalShown.w);
}

float Fit::ToLayoutY(float twips) const {
  switch (kind) {
    case Kind::Whole:
      return twips;
    case Kind::Centred:
      return twips - static_cast<float>(dy) * kTwipsPerPixel;
    case Kind::Shrunk:
      break;
  }
  return (twips * static_cast<float>(scale) - static_cast<float>(physicalShown.y) * kTwipsPerPixel) *
         static_cast<float>(layout.h) / static_cast<float>(physicalShown.h);
}

}  // namespace ui
