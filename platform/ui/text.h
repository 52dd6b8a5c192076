#pragma once
// Text drawing for labels and tooltips, with the sans-serif faces built into
// the program (metrics compatible with the classic desktop sans face). The
// glyphs are rendered from the faces at build time (tools/fontbake), so the
// program needs no font engine.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/ui/bitmap.h"

namespace ui {

struct TextSize {
  int width = 0;
  int height = 0;
};

// Sizes are in points at 96 dots per inch. A size that was not baked is drawn
// at the nearest baked pixel size of the same weight. Text is measured in
// layout pixels; it is rendered for a display of `scale` physical pixels to a
// layout pixel from the glyphs baked for that size, so it stays sharp.
TextSize MeasureText(std::string_view text, float points, bool bold);
Bitmap RenderText(std::string_view text, float points, bool bold, std::uint32_t argb, int scale = 1);
// The characters of `text` that RenderText would draw as the missing-character
// box at this size and scale, each once, in the order they first appear.
std::vector<char32_t> MissingGlyphs(std::string_view text, float points, bool bold, int scale = 1);

namespace baked {

// One character of a baked face. Pen positions are in 1/64 pixel; the box is
// the glyph bitmap as the font engine lays it out, the ink is the part of it
// that is not blank and is kept in the face's masks (8-bit coverage, rows).
struct Glyph {
  char32_t code;  // 0 for the face's missing-character box
  std::int16_t advance;
  std::int8_t boxLeft, boxTop;  // from the pen on the baseline; top counts up
  std::uint8_t boxWidth, boxRows;
  std::int8_t inkLeft, inkTop;
  std::uint8_t inkWidth, inkRows;
  std::uint32_t mask;  // offset of the ink in Face::masks
};

// Moves the second character by `amount` (1/64 pixel) when it follows the first.
struct Kerning {
  char32_t first, second;
  std::int16_t amount;
};

// A face at one pixel size. Glyphs are sorted by code, kerning by (first, second).
struct Face {
  int pixels;
  bool bold;
  int ascent;  // baseline from the top of a line
  int height;  // of a line
  std::span<const Glyph> glyphs;
  std::span<const Kerning> kerning;
  std::span<const std::uint8_t> masks;
};

}  // namespace baked

std::span<const baked::Face> BakedFaces();  // written by tools/fontbake

}  // namespace ui
