#pragma once
// A plain 32-bit ARGB pixel buffer (0xAARRGGBB, not premultiplied) and the
// few drawing operations the toolkit needs. Used for rendered text, paint
// layers and the composed frame; pictures are drawn from their baked pixels.
//
// Screens are laid out in layout pixels. On a large display each layout
// pixel is shown as scale x scale pixels of the screen, and pixels carry the
// scale they were drawn for: a frame or text at the display's scale, a picture
// at 1 or (a finer drawing) 2. Drawing takes layout pixels and fills each from
// the finest pixels there are, so text and pictures stay crisp.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ui {

// A rectangle of pixels: top-left corner and size.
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

// Writable ARGB pixels owned elsewhere, rows `stride` pixels apart: a bitmap's,
// or the window's own, where the frame is composed in place. Its pixels are
// `scale` to a layout pixel each way; width, height and At() count its own
// pixels, the drawing operations take layout pixels.
struct Canvas {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::uint32_t* pixels = nullptr;
  int scale = 1;

  Canvas() = default;
  Canvas(int w, int h, int rowPixels, std::uint32_t* p, int pixelsPerLayoutPixel = 1)
      : width(w), height(h), stride(rowPixels), pixels(p), scale(pixelsPerLayoutPixel) {}
  Canvas(Bitmap& bitmap);  // NOLINT: a bitmap is drawn on wherever a canvas is

  bool Empty() const { return width <= 0 || height <= 0 || !pixels; }
  std::uint32_t& At(int x, int y) const { return pixels[static_cast<std::ptrdiff_t>(y) * stride + x]; }
  // The same pixels, one to a layout pixel: for drawing pixel by pixel.
  Canvas Unscaled() const { return Canvas(width, height, stride, pixels); }

  void FillRect(int x, int y, int w, int h, std::uint32_t argb) const;  // clipped, opaque
  void FillRect(const PixelRect& r, std::uint32_t argb) const { FillRect(r.x, r.y, r.w, r.h, argb); }
  // Draws `src` with its top-left at (x, y), blending by its alpha; clipped
  // to the canvas and to the clip rectangle (cx, cy, cw, ch). Returns
  // whether any pixel changed. Each of the source's pixels covers
  // scale / src.scale of the canvas's each way.
  bool Blend(const PixelView& src, int x, int y, int cx, int cy, int cw, int ch) const;
  bool Blend(const PixelView& src, int x, int y, const PixelRect& clip) const {
    return Blend(src, x, y, clip.x, clip.y, clip.w, clip.h);
  }
};

// Read-only pixels owned elsewhere: a bitmap's ARGB pixels, or a picture's
// baked into the program at build time, which are ARGB too or, for a picture
// of at most 256 colours, one byte per pixel into a palette of ARGB colours.
// `scale` of its pixels make a layout pixel each way.
struct PixelView {
  int width = 0;
  int height = 0;
  const std::uint32_t* argb = nullptr;    // row-major, width * height; or
  const std::uint8_t* indices = nullptr;  // row-major, width * height, into
  const std::uint32_t* palette = nullptr;
  int scale = 1;

  PixelView() = default;
  PixelView(int w, int h, const std::uint32_t* p, int pixelsPerLayoutPixel = 1)
      : width(w), height(h), argb(p), scale(pixelsPerLayoutPixel) {}
  PixelView(int w, int h, const std::uint8_t* i, const std::uint32_t* colours, int pixelsPerLayoutPixel = 1)
      : width(w), height(h), indices(i), palette(colours), scale(pixelsPerLayoutPixel) {}
  PixelView(const Bitmap& bitmap);  // NOLINT: a bitmap is drawn wherever pixels are

  std::uint32_t At(int x, int y) const {
    const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    return argb ? argb[i] : palette[indices[i]];
  }
};

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // row-major, width * height
  int scale = 1;                      // pixels to a layout pixel, each way

  Bitmap() = default;
  Bitmap(int w, int h, std::uint32_t fill = 0);
  explicit Bitmap(const PixelView& copyOf);

  const std::uint32_t& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  std::uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }

  void FillRect(int x, int y, int w, int h, std::uint32_t argb) { Canvas(*this).FillRect(x, y, w, h, argb); }
  void FillRect(const PixelRect& r, std::uint32_t argb) { FillRect(r.x, r.y, r.w, r.h, argb); }
  bool Blend(const PixelView& src, int x, int y, const PixelRect& clip) { return Canvas(*this).Blend(src, x, y, clip); }
  bool Blend(const PixelView& src, int x, int y) { return Canvas(*this).Blend(src, x, y, 0, 0, width, height); }
  // Copies the rectangle `r` (layout pixels) of `src`, a bitmap of the same
  // size and scale, to the same place here.
  void CopyRect(const Bitmap& src, const PixelRect& r);
};

inline PixelView::PixelView(const Bitmap& bitmap)
    : width(bitmap.width), height(bitmap.height), argb(bitmap.pixels.data()), scale(bitmap.scale) {}
inline Canvas::Canvas(Bitmap& bitmap)
    : width(bitmap.width),
      height(bitmap.height),
      stride(bitmap.width),
      pixels(bitmap.pixels.data()),
      scale(bitmap.scale) {}

}  // namespace ui
