#include "platform/bitmap.h"

#include <SDL.h>

#include <algorithm>

#include "platform/image_decode.h"
#include "platform/sdl_surface.h"

namespace ui {

Bitmap::Bitmap(int w, int h, std::uint32_t fill)
    : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}

void Bitmap::Fill(std::uint32_t argb) { std::fill(pixels.begin(), pixels.end(), argb); }

void Bitmap::FillRect(int x, int y, int w, int h, std::uint32_t argb) {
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

}  // namespace

void Bitmap::Blend(const Bitmap& src, int x, int y, int cx, int cy, int cw, int ch) {
  const int x0 = std::max({x, cx, 0}), y0 = std::max({y, cy, 0});
  const int x1 = std::min({x + src.width, cx + cw, width});
  const int y1 = std::min({y + src.height, cy + ch, height});
  for (int yy = y0; yy < y1; ++yy) {
    const std::uint32_t* s = &src.At(x0 - x, yy - y);
    std::uint32_t* d = &At(x0, yy);
    for (int xx = x0; xx < x1; ++xx, ++s, ++d) *d = Mix(*d, *s);
  }
}

Bitmap DecodeImage(std::span<const std::uint8_t> file) {
  // Each decoder checks its own signature and gives nothing for other formats.
  for (auto decode : {DecodeGif, DecodeBmp, DecodeIco}) {
    Bitmap bitmap = decode(file);
    if (!bitmap.pixels.empty()) return bitmap;
  }
  return {};
}

Bitmap BitmapFromSurface(SDL_Surface* surface) {
  Bitmap out;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return out;
  out = Bitmap(argb->w, argb->h);
  SDL_LockSurface(argb);
  for (int y = 0; y < argb->h; ++y) {
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
    std::copy(row, row + argb->w, &out.At(0, y));
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return out;
}

}  // namespace ui
