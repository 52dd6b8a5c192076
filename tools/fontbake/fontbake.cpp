// Bakes the game's two faces into a C++ source of glyph masks, metrics and
// kerning at the pixel sizes its labels and tooltips use, so the program draws
// text without a font engine (platform/ui/text.cpp).
// Usage: fontbake OUTPUT.cpp REGULAR.ttf BOLD.ttf [CHARACTERS.txt]
// With a list of characters (assets/fonts/characters.txt) only those are
// baked, for each weight its own; without, every character of Characters(),
// which the tests use to hold the drawing against SDL_ttf.
//
// The pictures are SDL_ttf's own: each glyph's bitmap and box come from
// SDL_ttf, and pen advances and kerning from the HarfBuzz shaping that SDL_ttf
// runs, set up as SDL_ttf sets it up, in 1/64 pixel. Drawing a string from
// these tables then gives SDL_ttf's size and pixels.
#include <SDL.h>
#include <SDL_ttf.h>
#include <ft2build.h>
#include <hb-ft.h>
#include <hb.h>

#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/utf8.h"

namespace {

using ui::DecodeUtf8;
using ui::Utf8;

// Only what the game draws, as pixels at 96 dpi: the tooltips at 8.25 pt and
// the about screen's address at 9.75 pt bold, each at every whole scale a
// display may show the layout at (1 to 5 physical pixels to a layout pixel).
struct BakedSize {
  int pixels;
  bool bold;
};
constexpr int kMaxScale = 5;
constexpr auto kSizes = [] {
  std::array<BakedSize, 2 * kMaxScale> sizes{};
  for (int scale = 1; scale <= kMaxScale; ++scale) {
    sizes[2 * (scale - 1)] = {11 * scale, false};
    sizes[2 * (scale - 1) + 1] = {13 * scale, true};
  }
  return sizes;
}();

// The missing-character box: a code point no font maps.
constexpr char32_t kMissing = 0xFFFF;

// Printable ASCII, Latin-1 and the other printable characters of the Windows
// Latin-1 code page (typographic quotes and dashes, bullet, ellipsis, euro, trade mark).
std::vector<char32_t> AllCharacters() {
  std::vector<char32_t> codes;
  for (char32_t c = 0x20; c < 0x7F; ++c) codes.push_back(c);
  for (char32_t c = 0xA0; c <= 0xFF; ++c) codes.push_back(c);
  for (char32_t c :
       {0x0152, 0x0153, 0x0160, 0x0161, 0x0178, 0x017D, 0x017E, 0x0192, 0x02C6, 0x02DC, 0x2013, 0x2014, 0x2018, 0x2019,
        0x201A, 0x201C, 0x201D, 0x201E, 0x2020, 0x2021, 0x2022, 0x2026, 0x2030, 0x2039, 0x203A, 0x20AC, 0x2122}) {
    codes.push_back(c);
  }
  return codes;
}

// The characters to bake for each weight, sorted, each once.
struct Characters {
  std::vector<char32_t> regular, bold;
  const std::vector<char32_t>& For(bool isBold) const { return isBold ? bold : regular; }
};

Characters AllOfThem() { return {AllCharacters(), AllCharacters()}; }

// Reads lines `regular "..."` and `bold "..."`; blank lines and those starting
// with # are skipped.
Characters ReadCharacters(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file);
  Characters chars;
  bool seen[2] = {false, false};
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t open = line.find('"'), close = line.rfind('"');
    const std::string weight = line.substr(0, line.find(' '));
    if (open == std::string::npos || close <= open || (weight != "regular" && weight != "bold")) {
      throw std::runtime_error(file + ": cannot read the line: " + line);
    }
    const bool isBold = weight == "bold";
    if (seen[isBold]) throw std::runtime_error(file + ": " + weight + " is listed twice");
    seen[isBold] = true;
    std::vector<char32_t> codes = DecodeUtf8(line.substr(open + 1, close - open - 1));
    if (std::find(codes.begin(), codes.end(), ui::kMalformedUtf8) != codes.end()) {
      throw std::runtime_error(file + ": malformed UTF-8 in the list of characters");
    }
    std::sort(codes.begin(), codes.end());
    if (std::adjacent_find(codes.begin(), codes.end()) != codes.end()) {
      throw std::runtime_error(file + ": a character is listed twice for " + weight);
    }
    (isBold ? chars.bold : chars.regular) = std::move(codes);
  }
  if (!seen[0] || !seen[1]) throw std::runtime_error(file + ": needs a regular and a bold line");
  return chars;
}

std::string Hex(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(c));
  return buf;
}

struct Glyph {
  char32_t code = 0;
  int advance = 0;
  int boxLeft = 0, boxTop = 0, boxWidth = 0, boxRows = 0;
  int inkLeft = 0, inkTop = 0, inkWidth = 0, inkRows = 0;
  std::size_t mask = 0;
};

struct Kerning {
  char32_t first, second;
  int amount;
};

struct Face {
  int pixels = 0;
  bool bold = false;
  int ascent = 0, height = 0;
  std::vector<Glyph> glyphs;
  std::vector<Kerning> kerning;
  std::vector<std::uint8_t> masks;
};

struct Shaped {
  std::vector<unsigned> glyphs;  // glyph indices
  std::vector<int> pens;         // where each glyph is drawn, 1/64 pixel
  int end = 0;                   // the pen after the last glyph
};

// One face at one size, opened both through SDL_ttf and through FreeType and
// HarfBuzz with SDL_ttf's settings (size at 72 dpi, normal hinting, kerning on).
class Font {
 public:
  Font(const std::string& file, int pixels) {
    ttf_ = TTF_OpenFont(file.c_str(), pixels);
    if (!ttf_) throw std::runtime_error("cannot open " + file + ": " + TTF_GetError());
    if (FT_Init_FreeType(&library_) || FT_New_Face(library_, file.c_str(), 0, &face_) ||
        FT_Set_Char_Size(face_, 0, pixels * 64, 0, 0)) {
      throw std::runtime_error("FreeType cannot open " + file);
    }
    shaper_ = hb_ft_font_create_referenced(face_);
    hb_ft_font_set_load_flags(shaper_, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL);
  }
  ~Font() {
    if (shaper_) hb_font_destroy(shaper_);
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
    if (ttf_) TTF_CloseFont(ttf_);
  }
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  TTF_Font* Ttf() const { return ttf_; }
  unsigned GlyphIndex(char32_t c) const { return FT_Get_Char_Index(face_, c); }

  Shaped Shape(const std::string& text) const {
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.c_str(), -1, 0, -1);
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    const hb_feature_t kerning{HB_TAG('k', 'e', 'r', 'n'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
    hb_shape(shaper_, buffer, &kerning, 1);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    Shaped out;
    for (unsigned i = 0; i < count; ++i) {
      if (pos[i].y_offset || pos[i].y_advance) throw std::runtime_error("vertical placement in " + text);
      out.glyphs.push_back(info[i].codepoint);
      out.pens.push_back(out.end + pos[i].x_offset);
      out.end += pos[i].x_advance;
    }
    hb_buffer_destroy(buffer);
    return out;
  }

 private:
  TTF_Font* ttf_ = nullptr;
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  hb_font_t* shaper_ = nullptr;
};

// The glyph's box from SDL_ttf, and its ink cropped from SDL_ttf's picture of
// it alone, placed relative to the pen.
Glyph Bake(const Font& font, char32_t code, char32_t drawn, int advance, std::vector<std::uint8_t>& masks) {
  Glyph g;
  g.code = code;
  g.advance = advance;
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  if (TTF_GlyphMetrics32(font.Ttf(), drawn, &minX, &maxX, &minY, &maxY, nullptr) != 0) {
    throw std::runtime_error("no metrics for " + Hex(drawn));
  }
  g.boxLeft = minX;
  g.boxWidth = maxX - minX;
  g.boxTop = maxY;
  g.boxRows = maxY - minY;

  SDL_Surface* picture = TTF_RenderGlyph32_Blended(font.Ttf(), drawn, SDL_Color{255, 255, 255, 255});
  if (!picture) return g;  // nothing to draw, such as a space of zero width
  if (picture->format->format != SDL_PIXELFORMAT_ARGB8888) {
    SDL_FreeSurface(picture);
    throw std::runtime_error("unexpected pixel format");
  }
  auto alpha = [picture](int x, int y) {
    const auto* row = static_cast<const std::uint8_t*>(picture->pixels) + y * picture->pitch;
    return static_cast<std::uint8_t>(reinterpret_cast<const std::uint32_t*>(row)[x] >> 24);
  };
  int x0 = picture->w, y0 = picture->h, x1 = -1, y1 = -1;
  for (int y = 0; y < picture->h; ++y) {
    for (int x = 0; x < picture->w; ++x) {
      if (!alpha(x, y)) continue;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  }
  if (x1 >= 0) {
    // SDL_ttf shifts the picture right and down when the box reaches left of
    // the pen or above the line.
    const int penX = std::max(0, -g.boxLeft);
    const int baseline = std::max(0, g.boxTop - TTF_FontAscent(font.Ttf())) + TTF_FontAscent(font.Ttf());
    g.inkLeft = x0 - penX;
    g.inkTop = baseline - y0;
    g.inkWidth = x1 - x0 + 1;
    g.inkRows = y1 - y0 + 1;
    g.mask = masks.size();
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) masks.push_back(alpha(x, y));
    }
  }
  SDL_FreeSurface(picture);
  if (g.inkWidth && (g.inkLeft < g.boxLeft || g.inkLeft + g.inkWidth > g.boxLeft + g.boxWidth || g.inkTop > g.boxTop ||
                     g.inkTop - g.inkRows < g.boxTop - g.boxRows)) {
    throw std::runtime_error("ink outside the box of " + Hex(drawn));
  }
  return g;
}

Face BakeFace(const std::string& file, int pixels, bool bold, const std::vector<char32_t>& characters) {
  const Font font(file, pixels);
  Face face;
  face.pixels = pixels;
  face.bold = bold;
  face.ascent = TTF_FontAscent(font.Ttf());
  face.height = TTF_FontHeight(font.Ttf());

  const Shaped missing = font.Shape(Utf8(kMissing));
  if (missing.glyphs.size() != 1 || missing.glyphs[0] != 0) throw std::runtime_error("no missing-character box");
  face.glyphs.push_back(Bake(font, 0, kMissing, missing.end, face.masks));

  std::vector<char32_t> kerned;  // the characters that take part in kerning
  std::vector<int> advances;
  for (char32_t c : characters) {
    const Shaped alone = font.Shape(Utf8(c));
    if (alone.glyphs.size() != 1) throw std::runtime_error(Hex(c) + " is not one glyph");
    if (alone.glyphs[0] != font.GlyphIndex(c)) {
      // The shaper hides characters such as the soft hyphen: no room, no ink,
      // and the characters on either side still kern.
      if (alone.end != 0) throw std::runtime_error(Hex(c) + " shaped as another glyph");
      face.glyphs.push_back(Glyph{.code = c});
      continue;
    }
    if (alone.glyphs[0] == 0) throw std::runtime_error(Hex(c) + " is missing from " + file);
    face.glyphs.push_back(Bake(font, c, c, alone.end, face.masks));
    kerned.push_back(c);
    advances.push_back(alone.end);
  }
  for (std::size_t a = 0; a < kerned.size(); ++a) {
    for (std::size_t b = 0; b < kerned.size(); ++b) {
      const Shaped pair = font.Shape(Utf8(kerned[a]) + Utf8(kerned[b]));
      if (pair.glyphs.size() != 2) throw std::runtime_error("ligature in " + Utf8(kerned[a]) + Utf8(kerned[b]));
      const int amount = pair.pens[1] - advances[a];
      // Whatever the shaper moves, the pen after the pair must agree with the second glyph's advance.
      if (pair.end != pair.pens[1] + advances[b]) throw std::runtime_error("uneven pair adjustment");
      if (amount) face.kerning.push_back({kerned[a], kerned[b], amount});
    }
  }
  return face;
}

template <typename T>
void CheckRange(T value, int lo, int hi, const char* what) {
  if (value < lo || value > hi) throw std::runtime_error(std::string(what) + " out of range");
}

std::string Write(const std::vector<Face>& faces) {
  std::string out;
  out += "// Generated by tools/fontbake from the faces in assets/fonts (SIL Open Font License). Do not edit.\n";
  out += "#include \"platform/ui/text.h\"\n\nnamespace {\n\nusing ui::baked::Glyph;\nusing ui::baked::Kerning;\n";
  std::string table;
  char buf[160];
  for (const Face& f : faces) {
    const std::string name = std::string(f.bold ? "Bold" : "Regular") + std::to_string(f.pixels);
    out += "\nconst Glyph k" + name + "Glyphs[] = {\n";
    for (const Glyph& g : f.glyphs) {
      CheckRange(g.advance, -32768, 32767, "advance");
      for (int v : {g.boxLeft, g.boxTop, g.inkLeft, g.inkTop}) CheckRange(v, -128, 127, "bearing");
      for (int v : {g.boxWidth, g.boxRows, g.inkWidth, g.inkRows}) CheckRange(v, 0, 255, "size");
      std::snprintf(buf, sizeof buf, "    {%s, %d, %d, %d, %d, %d, %d, %d, %d, %d, %zu},\n", Hex(g.code).c_str(),
                    g.advance, g.boxLeft, g.boxTop, g.boxWidth, g.boxRows, g.inkLeft, g.inkTop, g.inkWidth, g.inkRows,
                    g.mask);
      out += buf;
    }
    out += "};\n";
    std::string kerning = "{}";
    if (!f.kerning.empty()) {
      kerning = "k" + name + "Kerning";
      out += "const Kerning " + kerning + "[] = {\n";
      for (const Kerning& k : f.kerning) {
        CheckRange(k.amount, -32768, 32767, "kerning");
        std::snprintf(buf, sizeof buf, "    {%s, %s, %d},\n", Hex(k.first).c_str(), Hex(k.second).c_str(), k.amount);
        out += buf;
      }
      out += "};\n";
    }
    out += "const std::uint8_t k" + name + "Masks[] = {";
    for (std::size_t i = 0; i < f.masks.size(); ++i) {
      if (i % 24 == 0) out += "\n   ";
      out += ' ';
      out += std::to_string(f.masks[i]);
      out += ',';
    }
    if (f.masks.empty()) out += "0";
    out += "\n};\n";
    table += "    {" + std::to_string(f.pixels) + ", " + (f.bold ? "true" : "false") + ", " + std::to_string(f.ascent) +
             ", " + std::to_string(f.height) + ", k" + name + "Glyphs, " + kerning + ", k" + name + "Masks},\n";
  }
  out += "\nconst ui::baked::Face kFaces[] = {\n" + table + "};\n\n}  // namespace\n\n";
  out += "std::span<const ui::baked::Face> ui::BakedFaces() { return kFaces; }\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: fontbake OUTPUT.cpp REGULAR.ttf BOLD.ttf [CHARACTERS.txt]\n");
    return 2;
  }
  if (TTF_Init() != 0) {
    std::fprintf(stderr, "fontbake: %s\n", TTF_GetError());
    return 1;
  }
  std::string source;
  try {
    const Characters characters = argc == 5 ? ReadCharacters(argv[4]) : AllOfThem();
    std::vector<Face> faces;
    for (const BakedSize size : kSizes) {
      faces.push_back(BakeFace(argv[size.bold ? 3 : 2], size.pixels, size.bold, characters.For(size.bold)));
    }
    source = Write(faces);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fontbake: %s\n", e.what());
    TTF_Quit();
    return 1;
  }
  TTF_Quit();
  std::ofstream out(argv[1], std::ios::binary);
  out << source;
  return out ? 0 : 1;
}
