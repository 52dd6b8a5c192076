#include "platform/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>

// Generated from assets/fonts at build time.
namespace embedded {
struct File {
  std::string_view path;
  std::span<const std::uint8_t> bytes;
};
}  // namespace embedded
std::span<const embedded::File> EmbeddedFonts();

namespace ui {

namespace {

// Fonts opened once per pixel size and weight, closed at exit.
struct FontCache {
  bool ready = TTF_Init() == 0;
  std::map<std::pair<int, bool>, TTF_Font*> fonts;
  ~FontCache() {
    for (auto& [key, font] : fonts) {
      if (font) TTF_CloseFont(font);
    }
    if (ready) TTF_Quit();
  }
};

TTF_Font* FontFor(float points, bool bold) {
  static FontCache cache;
  if (!cache.ready) return nullptr;
  const int pixels = static_cast<int>(std::lround(points * 96.0f / 72.0f));
  auto& font = cache.fonts[{pixels, bold}];
  if (!font) {
    const std::string_view file = bold ? "LiberationSans-Bold.ttf" : "LiberationSans-Regular.ttf";
    for (const auto& f : EmbeddedFonts()) {
      if (f.path != file) continue;
      SDL_RWops* rw = SDL_RWFromConstMem(f.bytes.data(), static_cast<int>(f.bytes.size()));
      font = TTF_OpenFontRW(rw, 1, pixels);
    }
  }
  return font;
}

}  // namespace

TextSize MeasureText(std::string_view text, float points, bool bold) {
  TTF_Font* font = FontFor(points, bold);
  if (!font) return {};
  int w = 0, h = 0;
  const std::string s(text);
  if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return {};
  return {w, h};
}

Bitmap RenderText(std::string_view text, float points, bool bold, std::uint32_t argb) {
  Bitmap out;
  TTF_Font* font = FontFor(points, bold);
  if (!font || text.empty()) return out;
  const SDL_Color colour{static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8), static_cast<Uint8>(argb),
                         255};
  const std::string s(text);
  SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, s.c_str(), colour);
  if (!rendered) return out;
  SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  if (!surface) return out;
  out = Bitmap(surface->w, surface->h);
  SDL_LockSurface(surface);
  for (int y = 0; y < surface->h; ++y) {
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch);
    std::copy(row, row + surface->w, &out.At(0, y));
  }
  SDL_UnlockSurface(surface);
  SDL_FreeSurface(surface);
  return out;
}

}  // namespace ui
