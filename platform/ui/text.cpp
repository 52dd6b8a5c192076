#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/ui/utf8.h"

namespace ui {

namespace {

using baked::Face;
using baked::Glyph;

const Face* FaceFor(float points, bool bold) {
  const float pixels = std::round(points * 96.0f / 72.0f);
  auto distance = [pixels](const Face& face) { return std::fabs(static_cast<float>(face.pixels) - pixels); };
  const Face* best = nullptr;
  for (const Face& face : BakedFaces()) {
    if (face.bold == bold && (!best || distance(face) < distance(*best))) best = &face;
  }
  return best;
}

// The face's glyph for a character, or its missing-character box.
const Glyph& GlyphFor(const Face& face, char32_t code) {
  auto it = std::lower_bound(face.glyphs.begin(), face.glyphs.end(), code,
                             [](const Glyph& g, char32_t c) { return g.code < c; });
  return it != face.glyphs.end() && it->code == code ? *it : face.glyphs.front();
}

int Kern(const Face& face, char32_t first, char32_t second) {
  auto it = std::lower_bound(face.kerning.begin(), face.kerning.end(), std::pair{first, second},
                             [](const baked::Kerning& k, const std::pair<char32_t, char32_t>& p) {
                               return std::pair{k.first, k.second} < p;
                             });
  return it != face.kerning.end() && it->first == first && it->second == second ? it->amount : 0;
}

struct Placed {
  const Glyph* glyph;
  int pen;  // 1/64 pixel
};

// A line of text laid out from pen 0 on the baseline at the face's ascent. The
// line's box spans the glyph boxes, the line height and the pen's end, so a
// trailing space counts; it may reach left of the pen or above the line.
struct Line {
  std::vector<Placed> glyphs;
  int left = 0, top = 0, right = 0, bottom = 0;
};

Line Lay(const Face& face, std::string_view text) {
  Line line;
  line.bottom = face.height;
  int pen = 0;
  const Glyph* previous = nullptr;
  for (char32_t code : DecodeUtf8(text)) {
    const Glyph& g = GlyphFor(face, code);
    if (g.advance == 0 && g.boxWidth == 0 && g.boxRows == 0) continue;  // hidden, such as the soft hyphen
    if (previous) pen += Kern(face, previous->code, g.code);
    const int x = (pen >> 6) + g.boxLeft, y = face.ascent - g.boxTop;
    line.left = std::min(line.left, x);
    line.right = std::max(line.right, x + g.boxWidth);
    line.top = std::min(line.top, y);
    line.bottom = std::max(line.bottom, y + g.boxRows);
    line.glyphs.push_back({&g, pen});
    pen += g.advance;
    previous = &g;
  }
  line.right = std::max(line.right, pen >> 6);
  return line;
}

// The glyphs baked for this size at the display's scale; on a display finer
// than any bake, those of the largest scale that divides it, shown as blocks.
// Sets `drawnAt` to the scale the face was baked for.
const Face* FaceForScale(float points, bool bold, int scale, int& drawnAt) {
  const Face* face = nullptr;
  for (drawnAt = std::max(scale, 1); drawnAt >= 1; --drawnAt) {
    if (scale % drawnAt != 0) continue;
    const float size = points * static_cast<float>(drawnAt);
    face = FaceFor(size, bold);
    const bool exact = face && face->pixels == static_cast<int>(std::round(size * 96.0f / 72.0f));
    if (exact || drawnAt == 1) break;
  }
  return face;
}

}  // namespace

TextSize MeasureText(std::string_view text, float points, bool bold) {
  const Face* face = FaceFor(points, bold);
  if (!face) return {};
  const Line line = Lay(*face, text);
  return {line.right - line.left, line.bottom - line.top};
}

Bitmap RenderText(std::string_view text, float points, bool bold, std::uint32_t argb, int scale) {
  int drawnAt = 1;
  const Face* face = FaceForScale(points, bold, scale, drawnAt);
  if (!face) return {};
  const Line line = Lay(*face, text);
  if (line.right == line.left) return {};
  // Transparent in the text's colour; each glyph's coverage becomes alpha.
  // Where glyphs overlap their coverages combine bit by bit, as SDL_ttf does.
  Bitmap out(line.right - line.left, line.bottom - line.top, argb & 0x00FFFFFFu);
  out.scale = drawnAt;
  for (const Placed& p : line.glyphs) {
    const Glyph& g = *p.glyph;
    const int x0 = (p.pen >> 6) + g.inkLeft - line.left, y0 = face->ascent - g.inkTop - line.top;
    const std::uint8_t* mask = face->masks.data() + g.mask;
    for (int y = std::max(0, -y0); y < g.inkRows && y0 + y < out.physicalHeight; ++y) {
      for (int x = std::max(0, -x0); x < g.inkWidth && x0 + x < out.physicalWidth; ++x) {
        out.PhysicalAt(x0 + x, y0 + y) |= std::uint32_t{mask[y * g.inkWidth + x]} << 24;
      }
    }
  }
  return out;
}

std::vector<char32_t> MissingGlyphs(std::string_view text, float points, bool bold, int scale) {
  int drawnAt = 1;
  const Face* face = FaceForScale(points, bold, scale, drawnAt);
  std::vector<char32_t> missing;
  for (char32_t code : DecodeUtf8(text)) {
    const bool has = face && &GlyphFor(*face, code) != &face->glyphs.front();
    if (!has && std::find(missing.begin(), missing.end(), code) == missing.end()) missing.push_back(code);
  }
  return missing;
}

}  // namespace ui
