#include "platform/bitmap.h"

#include <algorithm>

namespace ui {

Bitmap::Bitmap(int w, int h, std::uint32_t fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}

Bitmap::Bitmap(const PixelView& copyOf) : width(copyOf.width), height(copyOf.height) {
  pixels.reserve(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(copyOf.At(x, y));
  }
}

void Canvas::FillRect(int x, int y, int w, int h, std::uint32_t argb) const {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, width), y1 = std::min(y + h, height);
  for (int yy = y0; yy < y1; ++yy) {
    std::fill(&At(x0, yy), &At(x0, yy) + std::max(0, x1 - x0), argb);
  }
}

namespace {

std::uint32_t Mix(std::uint32_t dst, std::uint32_t src) {
  const std::uint32_t a = src >> 24;
  if (a == 255) return src;
  if (a == 0) return dst;
  const std::uint32_t da = dst >> 24;
  auto ch = [&](int shift) {
    const std::uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
    return ((s * a + d * (255 - a)) / 255) << shift;
  };
  const std::uint32_t outA = a + da * (255 - a) / 255;
  return (outA << 24) | ch(16) | ch(8) | ch(0);
}

// Blends the rectangle `to` of the canvas from a source whose row `i`, read
// left to right from `row(i)`, lands on row `to.y + i`; returns whether any
// pixel changed.
template <typename RowReader>
bool BlendRows(const Canvas& c, const PixelRect& to, RowReader row) {
  std::uint32_t changed = 0;
  for (int i = 0; i < to.h; ++i) {
    auto s = row(i);
    std::uint32_t* d = &c.At(to.x, to.y + i);
    for (int n = 0; n < to.w; ++n, ++s, ++d) {
      const std::uint32_t mixed = Mix(*d, *s);
      changed |= mixed ^ *d;
      *d = mixed;
    }
  }
  return changed != 0;
}

// Walks a row of palette indices, reading each as its colour.
struct PaletteRow {
  const std::uint8_t* index;
  const std::uint32_t* palette;
  std::uint32_t operator*() const { return palette[*index]; }
  PaletteRow& operator++() {
    ++index;
    return *this;
  }
};

}  // namespace

bool Canvas::Blend(const PixelView& src, int x, int y, int cx, int cy, int cw, int ch) const {
  const int x0 = std::max({x, cx, 0}), y0 = std::max({y, cy, 0});
  const int x1 = std::min({x + src.width, cx + cw, width});
  const int y1 = std::min({y + src.height, cy + ch, height});
  if (x1 <= x0 || y1 <= y0) return false;
  const PixelRect to{x0, y0, x1 - x0, y1 - y0};
  // Offset in the source of the pixel that lands on (x0, y0 + i).
  const auto first = [&](int i) { return static_cast<std::ptrdiff_t>(y0 - y + i) * src.width + (x0 - x); };
  if (src.argb) return BlendRows(*this, to, [&](int i) { return src.argb + first(i); });
  return BlendRows(*this, to, [&](int i) { return PaletteRow{src.indices + first(i), src.palette}; });
}

void Bitmap::CopyRect(const Bitmap& src, const PixelRect& r) {
  const PixelRect c = Intersect(r, {0, 0, std::min(width, src.width), std::min(height, src.height)});
  for (int yy = c.y; yy < c.y + c.h; ++yy) std::copy_n(&src.At(c.x, yy), c.w, &At(c.x, yy));
}

// --- rectangles and regions ----------------------------------------------------

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

namespace {

// Presenting a rectangle costs a fixed amount besides its pixels (a copy to
// the window and a request to the display server), reckoned here as a block
// of 64 x 64 pixels; and a frame is seldom worth more than eight rectangles.
constexpr long long kRectCost = 64 * 64;
constexpr std::size_t kMaxRects = 8;

// What drawing the bounding box costs beyond drawing the two apart.
long long JoinCost(const PixelRect& a, const PixelRect& b) { return Union(a, b).Area() - a.Area() - b.Area(); }

}  // namespace

void Region::Add(PixelRect r) {
  if (r.Empty()) return;
  // A join grows the rectangle, which may then join one already passed.
  for (std::size_t i = 0; i < rects_.size();) {
    if (JoinCost(rects_[i], r) <= kRectCost) {
      r = Union(rects_[i], r);
      rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(i));
      i = 0;
    } else {
      ++i;
    }
  }
  rects_.push_back(r);
  if (rects_.size() > kMaxRects) JoinClosestPair();
}

void Region::JoinClosestPair() {
  std::size_t best0 = 0, best1 = 1;
  for (std::size_t i = 0; i < rects_.size(); ++i) {
    for (std::size_t j = i + 1; j < rects_.size(); ++j) {
      if (JoinCost(rects_[i], rects_[j]) < JoinCost(rects_[best0], rects_[best1])) {
        best0 = i;
        best1 = j;
      }
    }
  }
  const PixelRect joined = Union(rects_[best0], rects_[best1]);
  rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(best1));
  rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(best0));
  Add(joined);
}

}  // namespace ui
