#pragma once
// A plain 32-bit ARGB pixel buffer (0xAARRGGBB, not premultiplied) and the
// few drawing operations the toolkit needs. Used for decoded pictures,
// rendered text, paint layers and the composed frame.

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
};

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // row-major, width * height

  Bitmap() = default;
  Bitmap(int w, int h, std::uint32_t fill = 0);

  const std::uint32_t& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  std::uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }

  void Fill(std::uint32_t argb);
  void FillRect(int x, int y, int w, int h, std::uint32_t argb);  // clipped, opaque
  // Draws `src` with its top-left at (x, y), blending by its alpha; clipped
  // to this bitmap and to the clip rectangle (cx, cy, cw, ch).
  void Blend(const Bitmap& src, int x, int y, int cx, int cy, int cw, int ch);
  void Blend(const Bitmap& src, int x, int y) { Blend(src, x, y, 0, 0, width, height); }
};

// Decodes a GIF, BMP or ICO image (whole file bytes) to ARGB. Transparent
// colours and icon masks become alpha 0. Returns an empty bitmap on failure.
Bitmap DecodeImage(std::span<const std::uint8_t> file);

}  // namespace ui
