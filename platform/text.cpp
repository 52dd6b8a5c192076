/*
 * Measures and draws strings with SDL_ttf. Both entry points take their font from one cache,
 * filled on first use from fonts embedded in the program, and answer a failure with a zero size or
 * an empty bitmap.
 */
#include "platform/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "platform/embedded.h"
#include "platform/sdl_surface.h"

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
    // Must come after the fonts are closed, since they belong to the library.
    if (ready) TTF_Quit();
  }
};

TTF_Font* FontFor(float points, bool bold) {
  static FontCache cache;
  if (!cache.ready) return nullptr;
  // 8.25 points gives 11 pixels; sizes that round alike share a font.
  const int pixels = static_cast<int>(std::lround(points * 96.0f / 72.0f));
  // A reference into the map, so a failed open leaves null there and the next call tries again.
  auto& font = cache.fonts[{pixels, bold}];
  if (!font) {
    const std::string_view file = bold ? "LiberationSans-Bold.ttf" : "LiberationSans-Regular.ttf";
    for (const auto& f : EmbeddedFonts()) {
      if (f.path != file) continue;
      SDL_RWops* rw = SDL_RWFromConstMem(f.bytes.data(), static_cast<int>(f.bytes.size()));
      // The 1 hands rw over to be closed; the font bytes are read in place and must outlive the
      // font.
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
  // The top byte of argb is ignored: text is drawn opaque.
  const SDL_Color colour{static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8), static_cast<Uint8>(argb),
                         255};
  const std::string s(text);
  SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, s.c_str(), colour);
  if (!rendered) return out;
  out = BitmapFromSurface(rendered);
  SDL_FreeSurface(rendered);
  return out;
}

}  // namespace ui
