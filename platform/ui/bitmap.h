#pragma once
// A plain 32-bit ARGB pixel buffer (0xAARRGGBB, not premultiplied) and the
// few drawing operations the toolkit needs. Used for rendered text, paint
// layers and the composed frame; pictures are drawn from their baked pixels.
//
// Screens are laid out, and everything is placed and drawn, in layout
// pixels. A buffer's own pixels are physical pixels: `scale` of them to a
// layout pixel each way (docs/display-scale.md). The frame and text are at the
// display's scale, a picture at 1 or (a finer drawing) 2. Drawing takes layout
// pixels and fills each from the finest pixels there are, so text and
// pictures stay crisp; the names of physical values say so.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ui {

// A rectangle of layout pixels: top-left corner and size.
struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;

  bool Empty() const { return w <= 0 || h <= 0; }
  long long Area() const { return Empty() ? 0 : static_cast<long long>(w) * h; }
  bool Contains(const PixelRect& r) const { return r.x >= x && r.y >= y && r.x + r.w <= x + w && r.y + r.h <= y + h; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The common part of two rectangles (empty when they do not meet).
PixelRect Intersect(const PixelRect& a, const PixelRect& b);
// The smallest rectangle holding both; an empty one adds nothing.
PixelRect Union(const PixelRect& a, const PixelRect& b);
// Appends to `out` the parts of `a` outside `b`: at most four rectangles,
// none overlapping another.
void Subtract(const PixelRect& a, const PixelRect& b, std::vector<PixelRect>& out);

// A rectangle of physical pixels: top-left corner and size.
struct PhysicalRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;

  bool Empty() const { return w <= 0 || h <= 0; }
  friend bool operator==(const PhysicalRect&, const PhysicalRect&) = default;
};

// The physical pixels that show the layout pixels `r` at `scale`.
inline PhysicalRect ToPhysical(const PixelRect& r, int scale) {
  return {r.x * scale, r.y * scale, r.w * scale, r.h * scale};
}
// As for layout rectangles.
PhysicalRect Intersect(const PhysicalRect& a, const PhysicalRect& b);
PhysicalRect Union(const PhysicalRect& a, const PhysicalRect& b);

// The parts of the display to redraw, kept to a few rectangles: a rectangle
// joins another when drawing their bounding box costs about as much as
// drawing both, and past a handful the closest two are joined.
class Region {
 public:
  void Add(PixelRect r);
  void Clear() { rects_.clear(); }
  bool Empty() const { return rects_.empty(); }
  std::span<const PixelRect> Rects() const { return rects_; }

 private:
  void JoinClosestPair();
  std::vector<PixelRect> rects_;
};

struct Bitmap;
struct PixelView;

// Writable ARGB pixels owned elsewhere, rows `physicalStride` pixels apart: a
// bitmap's, or the window's own, where the frame is composed in place. Drawing
// takes layout pixels, each of them scale x scale of the canvas's pixels.
struct Canvas {
  int physicalWidth = 0;
  int physicalHeight = 0;
  int physicalStride = 0;
  std::uint32_t* pixels = nullptr;
  int scale = 1;

  Canvas() = default;
  Canvas(int physicalW, int physicalH, int physicalRowPixels, std::uint32_t* p, int physicalPerLayoutPixel = 1)
      : physicalWidth(physicalW),
        physicalHeight(physicalH),
        physicalStride(physicalRowPixels),
        pixels(p),
        scale(physicalPerLayoutPixel) {}
  Canvas(Bitmap& bitmap);  // NOLINT: a bitmap is drawn on wherever a canvas is

  bool Empty() const { return physicalWidth <= 0 || physicalHeight <= 0 || !pixels; }
  // The layout pixels the canvas covers; the last column or row only in part
  // when its size is no whole multiple of the scale.
  PixelRect Bounds() const { return {0, 0, (physicalWidth + scale - 1) / scale, (physicalHeight + scale - 1) / scale}; }
  std::uint32_t& PhysicalAt(int physicalX, int physicalY) const {
    return pixels[static_cast<std::ptrdiff_t>(physicalY) * physicalStride + physicalX];
  }

  void FillRect(int x, int y, int w, int h, std::uint32_t argb) const;  // clipped, opaque
  void FillRect(const PixelRect& r, std::uint32_t argb) const { FillRect(r.x, r.y, r.w, r.h, argb); }
  // Draws `src` with its top-left at (x, y), blending by its alpha; clipped
  // to the canvas and to the clip rectangle (cx, cy, cw, ch). Returns
  // whether any pixel changed. Each of the source's pixels covers
  // scale / src.scale of the canvas's physical pixels each way.
  bool Blend(const PixelView& src, int x, int y, int cx, int cy, int cw, int ch) const;
  bool Blend(const PixelView& src, int x, int y, const PixelRect& clip) const {
    return Blend(src, x, y, clip.x, clip.y, clip.w, clip.h);
  }
};

// Read-only pixels owned elsewhere: a bitmap's ARGB pixels, or a picture's
// baked into the program at build time, which are ARGB too or, for a picture
// of at most 256 colours, one byte per pixel into a palette of ARGB colours.
// `scale` of its physical pixels make a layout pixel each way.
struct PixelView {
  int physicalWidth = 0;
  int physicalHeight = 0;
  const std::uint32_t* argb = nullptr;    // row-major, physicalWidth * physicalHeight; or
  const std::uint8_t* indices = nullptr;  // row-major, physicalWidth * physicalHeight, into
  const std::uint32_t* palette = nullptr;
  int scale = 1;

  PixelView() = default;
  PixelView(int physicalW, int physicalH, const std::uint32_t* p, int physicalPerLayoutPixel = 1)
      : physicalWidth(physicalW), physicalHeight(physicalH), argb(p), scale(physicalPerLayoutPixel) {}
  PixelView(int physicalW, int physicalH, const std::uint8_t* i, const std::uint32_t* colours,
            int physicalPerLayoutPixel = 1)
      : physicalWidth(physicalW),
        physicalHeight(physicalH),
        indices(i),
        palette(colours),
        scale(physicalPerLayoutPixel) {}
  PixelView(const Bitmap& bitmap);  // NOLINT: a bitmap is drawn wherever pixels are

  std::uint32_t PhysicalAt(int physicalX, int physicalY) const {
    const std::size_t i = static_cast<std::size_t>(physicalY) * static_cast<std::size_t>(physicalWidth) +
                          static_cast<std::size_t>(physicalX);
    return argb ? argb[i] : palette[indices[i]];
  }
};

// Owned ARGB pixels, `scale` physical pixels to a layout pixel each way.
struct Bitmap {
  int physicalWidth = 0;
  int physicalHeight = 0;
  std::vector<std::uint32_t> pixels;  // row-major, physicalWidth * physicalHeight
  int scale = 1;

  Bitmap() = default;
  Bitmap(int physicalW, int physicalH, std::uint32_t fill = 0);
  explicit Bitmap(const PixelView& copyOf);
  // A bitmap of `w` x `h` layout pixels at `scale`.
  static Bitmap OfLayout(int w, int h, int scale, std::uint32_t fill = 0);
  // Whether it is `w` x `h` layout pixels at `scale`.
  bool IsLayout(int w, int h, int atScale) const {
    return physicalWidth == w * atScale && physicalHeight == h * atScale && scale == atScale;
  }

  const std::uint32_t& PhysicalAt(int physicalX, int physicalY) const {
    return pixels[static_cast<size_t>(physicalY) * physicalWidth + physicalX];
  }
  std::uint32_t& PhysicalAt(int physicalX, int physicalY) {
    return pixels[static_cast<size_t>(physicalY) * physicalWidth + physicalX];
  }

  void FillRect(int x, int y, int w, int h, std::uint32_t argb) { Canvas(*this).FillRect(x, y, w, h, argb); }
  void FillRect(const PixelRect& r, std::uint32_t argb) { FillRect(r.x, r.y, r.w, r.h, argb); }
  bool Blend(const PixelView& src, int x, int y, const PixelRect& clip) { return Canvas(*this).Blend(src, x, y, clip); }
  bool Blend(const PixelView& src, int x, int y) {
    const Canvas canvas(*this);
    return canvas.Blend(src, x, y, canvas.Bounds());
  }
  // Copies the rectangle `r` of `src`, a bitmap of the same size and scale,
  // to the same place here.
  void CopyRect(const Bitmap& src, const PixelRect& r);
};

inline PixelView::PixelView(const Bitmap& bitmap)
    : physicalWidth(bitmap.physicalWidth),
      physicalHeight(bitmap.physicalHeight),
      argb(bitmap.pixels.data()),
      scale(bitmap.scale) {}
inline Canvas::Canvas(Bitmap& bitmap)
    : physicalWidth(bitmap.physicalWidth),
      physicalHeight(bitmap.physicalHeight),
      physicalStride(bitmap.physicalWidth),
      pixels(bitmap.pixels.data()),
      scale(bitmap.scale) {}

}  // namespace ui
