/*
 * Maps rectangles and pointer positions between a screen's own layout and the display it is shown
 * on. Fit::Of picks one of three cases and stores the offset or the shrunk rectangle for it; the
 * conversions then switch on that choice, so a Fit has to be built again when either size or the
 * scale changes. Rectangles round outward to cover every pixel touched, while pointer positions
 * stay in floating point.
 */
#include "platform/ui/fit.h"

#include <algorithm>

#include "platform/ui/geometry.h"

namespace ui {

namespace {

// The product is formed in 64 bits before dividing, so large sizes do not overflow an int.
int Lower(long long v, long long num, long long den) { return static_cast<int>(v * num / den); }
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
  const long long w = static_cast<long long>(display.w) * fit.scale, h = static_cast<long long>(display.h) * fit.scale;
  // Cross-multiplying compares w / layout.w with h / layout.h without rounding. A 1920 x 1080
  // layout on 1024 x 768 at scale 1 gives 1105920 <= 1474560, so width is the limit: shown is 1024
  // x 576 and its y is 96.
  if (w * layout.h <= h * layout.w) {
    fit.shown.w = static_cast<int>(w);
    fit.shown.h = std::max(1, Lower(layout.h, w, layout.w));
  } else {
    fit.shown.h = static_cast<int>(h);
    fit.shown.w = std::max(1, Lower(layout.w, h, layout.h));
  }
  fit.shown.x = static_cast<int>((w - fit.shown.w) / 2);
  fit.shown.y = static_cast<int>((h - fit.shown.h) / 2);
  return fit;
}

Span SourceSpan(int d0, int d1, int shown, int layout) {
  const int s0 = Lower(d0, layout, shown), s1 = Lower(d1, layout, shown);
  // Where pixels are enlarged, both ends can round down to the same source pixel; the span still
  // holds one.
  return {s0, std::max(s0 + 1, s1)};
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
  // A screen pixel d reads layout pixels from d * layout / shown, so the
  // first one reaching r.x is below r.x * shown / layout by at most one.
  const int x0 = std::max(0, Lower(r.x, shown.w, layout.w) - 1), y0 = std::max(0, Lower(r.y, shown.h, layout.h) - 1);
  const int x1 = std::min(shown.w, Upper(r.x + r.w, shown.w, layout.w) + 1);
  const int y1 = std::min(shown.h, Upper(r.y + r.h, shown.h, layout.h) + 1);
  if (x1 <= x0 || y1 <= y0) return {};
  // The display's layout pixels holding those screen pixels.
  const int left = (shown.x + x0) / scale, top = (shown.y + y0) / scale;
  const int right = Upper(shown.x + x1, 1, scale), bottom = Upper(shown.y + y1, 1, scale);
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
  // The scale comes first because shown is in screen pixels. A pointer in the margin left of the
  // picture gives a negative position.
  return (twips * static_cast<float>(scale) - static_cast<float>(shown.x) * kTwipsPerPixel) *
         static_cast<float>(layout.w) / static_cast<float>(shown.w);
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
  return (twips * static_cast<float>(scale) - static_cast<float>(shown.y) * kTwipsPerPixel) *
         static_cast<float>(layout.h) / static_cast<float>(shown.h);
}

}  // namespace ui
