#include "platform/ui/bitmap.h"

#include <algorithm>
#include <cstring>

namespace ui {

Bitmap::Bitmap(int physicalW, int physicalH, std::uint32_t fill)
    : physicalWidth(physicalW), physicalHeight(physicalH), pixels(static_cast<size_t>(physicalW) * physicalH, fill) {}

Bitmap Bitmap::OfLayout(int w, int h, int scale, std::uint32_t fill) {
  Bitmap b(w * scale, h * scale, fill);
  b.scale = scale;
  return b;
}

Bitmap::Bitmap(const PixelView& copyOf)
    : physicalWidth(copyOf.physicalWidth), physicalHeight(copyOf.physicalHeight), scale(copyOf.scale) {
  pixels.reserve(static_cast<size_t>(physicalWidth) * physicalHeight);
  for (int y = 0; y < physicalHeight; ++y) {
    for (int x = 0; x < physicalWidth; ++x) pixels.push_back(copyOf.PhysicalAt(x, y));
  }
}

void Canvas::FillRect(int x, int y, int w, int h, std::uint32_t argb) const {
  if (w <= 0 || h <= 0) return;
  const int physicalX0 = std::max(x * scale, 0), physicalY0 = std::max(y * scale, 0);
  const int physicalX1 = std::min((x + w) * scale, physicalWidth);
  const int physicalY1 = std::min((y + h) * scale, physicalHeight);
  for (int row = physicalY0; row < physicalY1; ++row) {
    std::fill(&PhysicalAt(physicalX0, row), &PhysicalAt(physicalX0, row) + std::max(0, physicalX1 - physicalX0), argb);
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

// Blends the physical row `d` of `width` pixels from a source row read left
// to right from `s`; returns the bits that changed in any pixel.
template <typename Reader>
std::uint32_t BlendRow(std::uint32_t* d, int width, Reader s) {
  std::uint32_t changed = 0;
  for (int n = 0; n < width; ++n, ++s, ++d) {
    // Most pixels of a picture are opaque or clear: those take no mixing.
    const std::uint32_t from = *s;
    const std::uint32_t alpha = from >> 24;
    if (alpha == 0) continue;
    const std::uint32_t mixed = alpha == 255 ? from : Mix(*d, from);
    changed |= mixed ^ *d;
    *d = mixed;
  }
  return changed;
}

// Blends the physical rectangle `to` of the canvas from a source whose row
// `i`, read left to right from `row(i)`, lands on row `to.y + i`, and is the
// source's row `sourceRow(i)`; returns whether any pixel changed. On a canvas
// finer than the source, the rows that read one source row over rows that
// hold the same pixels come out the same: the first is blended, the others
// copied from it (at 4x from a 2x drawing, half the rows).
template <typename RowReader, typename SourceRow>
bool BlendRows(const Canvas& c, const PhysicalRect& to, RowReader row, SourceRow sourceRow) {
  std::uint32_t changed = 0;
  const std::size_t bytes = static_cast<std::size_t>(to.w) * sizeof(std::uint32_t);
  for (int i = 0; i < to.h;) {
    int end = i + 1;
    while (end < to.h && sourceRow(end) == sourceRow(i)) ++end;
    std::uint32_t* first = &c.PhysicalAt(to.x, to.y + i);
    bool alike = true;
    for (int j = i + 1; j < end && alike; ++j) alike = std::memcmp(&c.PhysicalAt(to.x, to.y + j), first, bytes) == 0;
    changed |= BlendRow(first, to.w, row(i));
    for (int j = i + 1; j < end; ++j) {
      std::uint32_t* d = &c.PhysicalAt(to.x, to.y + j);
      if (alike) {
        std::memcpy(d, first, bytes);
      } else {
        changed |= BlendRow(d, to.w, row(j));
      }
    }
    i = end;
  }
  return changed != 0;
}

// Reads a row of ARGB pixels or of palette indices, each as its colour.
struct ArgbPixels {
  const std::uint32_t* at;
  std::uint32_t operator*() const { return *at; }
  ArgbPixels& operator++() {
    ++at;
    return *this;
  }
};
struct PalettePixels {
  const std::uint8_t* at;
  const std::uint32_t* palette;
  std::uint32_t operator*() const { return palette[*at]; }
  PalettePixels& operator++() {
    ++at;
    return *this;
  }
};

// Walks a source row for a canvas whose physical pixels are `repeat` times finer:
// each source pixel is read `repeat` times, starting `phase` reads into the
// first one.
template <typename Pixels>
struct RepeatedRow {
  Pixels pixels;
  int repeat;
  int phase;
  std::uint32_t operator*() const { return *pixels; }
  RepeatedRow& operator++() {
    if (++phase == repeat) {
      phase = 0;
      ++pixels;
    }
    return *this;
  }
};

// Walks a source row for a canvas whose physical pixels stand in no whole
// ratio to the source's: canvas pixel n of the row reads source pixel
// (first + n) * num / den.
template <typename Pixels>
struct SampledRow {
  Pixels pixels;
  int num, den;
  int at;     // canvas pixels from the source's left edge
  int taken;  // source pixels stepped over so far
  std::uint32_t operator*() const { return *pixels; }
  SampledRow& operator++() {
    const int next = static_cast<int>(static_cast<long long>(++at) * num / den);
    for (; taken < next; ++taken) ++pixels;
    return *this;
  }
};

// Blends `src`, its top-left at the canvas's physical pixel (physicalX,
// physicalY), inside the physical rectangle `to`.
template <typename Pixels, typename FirstOfRow>
bool BlendScaled(const Canvas& c, const PixelView& src, const PhysicalRect& to, int physicalX, int physicalY,
                 FirstOfRow first) {
  const int num = src.scale, den = c.scale;
  // The source row or column that a canvas pixel this far from the source's
  // corner reads.
  const auto sourceOf = [&](int canvasOffset) {
    return static_cast<int>(static_cast<long long>(canvasOffset) * num / den);
  };
  const int dx = to.x - physicalX, dy = to.y - physicalY;
  const auto sourceRow = [&](int i) { return sourceOf(dy + i); };
  if (num == den)
    return BlendRows(
        c, to, [&](int i) { return first(dy + i, dx); }, [&](int i) { return i; });
  if (den % num == 0) {
    const int repeat = den / num;
    return BlendRows(
        c, to,
        [&](int i) {
          return RepeatedRow<Pixels>{first(sourceOf(dy + i), sourceOf(dx)), repeat, dx % repeat};
        },
        sourceRow);
  }
  return BlendRows(
      c, to,
      [&](int i) {
        const int sx = sourceOf(dx);
        return SampledRow<Pixels>{first(sourceOf(dy + i), sx), num, den, dx, sx};
      },
      sourceRow);
}

}  // namespace

bool Canvas::Blend(const PixelView& src, int x, int y, int cx, int cy, int cw, int ch) const {
  if (src.physicalWidth <= 0 || src.physicalHeight <= 0 || cw <= 0 || ch <= 0) return false;
  // Where the source lands, and the clip, in the canvas's physical pixels.
  const int s = scale, k = src.scale;
  const int physicalX = x * s, physicalY = y * s;
  const int physicalW = static_cast<int>(static_cast<long long>(src.physicalWidth) * s / k);
  const int physicalH = static_cast<int>(static_cast<long long>(src.physicalHeight) * s / k);
  const int x0 = std::max({physicalX, cx * s, 0}), y0 = std::max({physicalY, cy * s, 0});
  const int x1 = std::min({physicalX + physicalW, (cx + cw) * s, physicalWidth});
  const int y1 = std::min({physicalY + physicalH, (cy + ch) * s, physicalHeight});
  if (x1 <= x0 || y1 <= y0) return false;
  const PhysicalRect to{x0, y0, x1 - x0, y1 - y0};
  // The source pixel at (column, row), read as its colour.
  const auto offset = [&](int row, int column) {
    return static_cast<std::ptrdiff_t>(row) * src.physicalWidth + column;
  };
  if (src.argb) {
    return BlendScaled<ArgbPixels>(*this, src, to, physicalX, physicalY,
                                   [&](int row, int column) { return ArgbPixels{src.argb + offset(row, column)}; });
  }
  return BlendScaled<PalettePixels>(*this, src, to, physicalX, physicalY, [&](int row, int column) {
    return PalettePixels{src.indices + offset(row, column), src.palette};
  });
}

void Bitmap::CopyRect(const Bitmap& src, const PixelRect& r) {
  const PhysicalRect c = Intersect(ToPhysical(r, scale), {0, 0, std::min(physicalWidth, src.physicalWidth),
                                                          std::min(physicalHeight, src.physicalHeight)});
  for (int row = c.y; row < c.y + c.h; ++row) std::copy_n(&src.PhysicalAt(c.x, row), c.w, &PhysicalAt(c.x, row));
}

// --- rectangles and regions ----------------------------------------------------

namespace {

template <typename Rect>
Rect CommonPart(const Rect& a, const Rect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

template <typename Rect>
Rect Bounding(const Rect& a, const Rect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

PixelRect Intersect(const PixelRect& a, const PixelRect& b) { return CommonPart(a, b); }
PhysicalRect Intersect(const PhysicalRect& a, const PhysicalRect& b) { return CommonPart(a, b); }
PixelRect Union(const PixelRect& a, const PixelRect& b) { return Bounding(a, b); }
PhysicalRect Union(const PhysicalRect& a, const PhysicalRect& b) { return Bounding(a, b); }

void Subtract(const PixelRect& a, const PixelRect& b, std::vector<PixelRect>& out) {
  const PixelRect common = Intersect(a, b);
  if (common.Empty()) {
    if (!a.Empty()) out.push_back(a);
    return;
  }
  // The bands above and below the common part, then what is left beside it.
  if (common.y > a.y) out.push_back({a.x, a.y, a.w, common.y - a.y});
  if (common.y + common.h < a.y + a.h) out.push_back({a.x, common.y + common.h, a.w, a.y + a.h - common.y - common.h});
  if (common.x > a.x) out.push_back({a.x, common.y, common.x - a.x, common.h});
  if (common.x + common.w < a.x + a.w)
    out.push_back({common.x + common.w, common.y, a.x + a.w - common.x - common.w, common.h});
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
