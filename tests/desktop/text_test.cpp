// Text drawn from the baked faces: every size and picture is held against
// SDL_ttf drawing the same string from the font files the faces were baked
// from, at the same pixel size.

#include "platform/ui/text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using ui::Bitmap;
using ui::MeasureText;
using ui::RenderText;
using ui::TextSize;

// The game's own strings at the sizes it draws them.
struct GameText {
  const char* text;
  float points;
  bool bold;
};

constexpr GameText kGameTexts[] = {
    {"  www.example.com", 9.75f, true},  // the about screen's address label
    {" Easy ", 8.25f, false},            // tooltips
    {" Normal ", 8.25f, false},
    {" Hard ", 8.25f, false},
    {" Help ", 8.25f, false},
    {"Demo Screen", 8.25f, false},
    {" Tic-Tac-Toe (c) 2026 by Wren Halloway ", 8.25f, false},
};

// Pangrams, every covered character, kerned pairs, overlapping and hidden
// characters, a character no face has, blanks.
const std::vector<std::string> kSamples = {
    "The quick brown fox jumps over the lazy dog.",
    "PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS!",
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~",
    "\u00A0¡¢£¤¥¦§¨©ª«¬\u00AD®¯°±²³´µ¶·¸¹º»¼½¾¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞß",
    "àáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ",
    "€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ",
    "AVATAR Tomorrow, Yes; LT P. Wo Ty 11 111 ‘‘quoted’’ “It’s” f/j",
    "jjj ___ ÅÂÊ ÿÿ",
    "T\u00ADo A\u00ADV soft\u00ADhyphen\u00AD",
    "a\uE000b",
    " ",
    "   ",
    "",
};

std::string FontFile(bool bold) {
  return std::string(TICTACTOE_SOURCE_DIR) + "/assets/fonts/LiberationSans-" + (bold ? "Bold" : "Regular") + ".ttf";
}

int Pixels(float points) { return static_cast<int>(std::lround(points * 96.0f / 72.0f)); }

class BakedTextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
  static void TearDownTestSuite() {
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    fonts_.clear();
    TTF_Quit();
  }

  static TTF_Font* Font(int pixels, bool bold) {
    TTF_Font*& font = fonts_[{pixels, bold}];
    if (!font) font = TTF_OpenFont(FontFile(bold).c_str(), pixels);
    return font;
  }

  static TextSize ReferenceSize(const std::string& text, int pixels, bool bold) {
    TextSize size;
    EXPECT_EQ(TTF_SizeUTF8(Font(pixels, bold), text.c_str(), &size.width, &size.height), 0);
    return size;
  }

  // SDL_ttf's picture of the text as a bitmap; empty where it draws nothing.
  static Bitmap ReferencePicture(const std::string& text, int pixels, bool bold, std::uint32_t argb) {
    const SDL_Color colour{static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8), static_cast<Uint8>(argb),
                           255};
    SDL_Surface* drawn = TTF_RenderUTF8_Blended(Font(pixels, bold), text.c_str(), colour);
    if (!drawn) return {};
    SDL_Surface* argbSurface = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(drawn);
    Bitmap out(argbSurface->w, argbSurface->h);
    for (int y = 0; y < out.physicalHeight; ++y) {
      const auto* row = static_cast<const std::uint8_t*>(argbSurface->pixels) + y * argbSurface->pitch;
      for (int x = 0; x < out.physicalWidth; ++x) out.PhysicalAt(x, y) = reinterpret_cast<const std::uint32_t*>(row)[x];
    }
    SDL_FreeSurface(argbSurface);
    return out;
  }

  // Same size and the same ARGB value in every pixel.
  static void ExpectSamePicture(const Bitmap& actual, const Bitmap& expected, const std::string& what) {
    ASSERT_EQ(actual.physicalWidth, expected.physicalWidth) << what;
    ASSERT_EQ(actual.physicalHeight, expected.physicalHeight) << what;
    int wrong = 0;
    for (std::size_t i = 0; i < actual.pixels.size(); ++i) wrong += actual.pixels[i] != expected.pixels[i];
    EXPECT_EQ(wrong, 0) << what;
  }

  static void ExpectLikeSdlTtf(const std::string& text, float points, bool bold, std::uint32_t argb) {
    const std::string what = "\"" + text + "\" at " + std::to_string(points) + (bold ? " pt bold" : " pt");
    const TextSize size = MeasureText(text, points, bold), reference = ReferenceSize(text, Pixels(points), bold);
    EXPECT_EQ(size.width, reference.width) << what;
    EXPECT_EQ(size.height, reference.height) << what;
    ExpectSamePicture(RenderText(text, points, bold, argb), ReferencePicture(text, Pixels(points), bold, argb), what);
  }

  static std::vector<std::pair<float, bool>> BakedSizes() {
    std::vector<std::pair<float, bool>> sizes;
    for (const auto& face : ui::BakedFaces()) sizes.emplace_back(face.pixels * 72.0f / 96.0f, face.bold);
    return sizes;
  }

  static inline std::map<std::pair<int, bool>, TTF_Font*> fonts_;
};

TEST_F(BakedTextTest, GameTextsMatchSdlTtf) {
  for (const GameText& t : kGameTexts) {
    ExpectLikeSdlTtf(t.text, t.points, t.bold, t.bold ? 0xFFFF0000u : 0xFF000000u);
  }
}

TEST_F(BakedTextTest, SamplesMatchSdlTtfAtEveryBakedSize) {
  ASSERT_FALSE(BakedSizes().empty());
  for (const auto& [points, bold] : BakedSizes()) {
    for (const std::string& text : kSamples) ExpectLikeSdlTtf(text, points, bold, 0xFF2040C0u);
  }
}

// Strings of characters that kern, overlap or hide, picked at random, so that
// placements over whole strings are covered beyond the samples.
TEST_F(BakedTextTest, RandomStringsMatchSdlTtf) {
  const std::vector<std::string> pieces = {"A", "V",      "W", "Y", "T", "L", "P", "F", "o", "a", "e", "y",
                                           "v", "w",      ".", ",", "1", "j", "f", "r", " ", "‘", "’", "“",
                                           "”", "\u00AD", "Å", "ÿ", "_", "/", "-", "—", "…", "™", "€"};
  std::mt19937 random(2026);
  for (const auto& [points, bold] : BakedSizes()) {
    for (int i = 0; i < 150; ++i) {
      std::string text;
      const int length = 1 + static_cast<int>(random() % 10);
      for (int k = 0; k < length; ++k) text += pieces[random() % pieces.size()];
      ExpectLikeSdlTtf(text, points, bold, 0xFF000000u);
    }
  }
}

// Only the two sizes the game draws are baked, each at the scales 1 to 5 a
// display may show them at; any other size of a weight is drawn at that
// weight's nearest baked size.
TEST_F(BakedTextTest, OnlyTheGamesSizesAreBakedAndOthersUseThem) {
  std::vector<std::pair<float, bool>> expected;
  for (int scale = 1; scale <= 5; ++scale) {
    expected.emplace_back(8.25f * static_cast<float>(scale), false);
    expected.emplace_back(9.75f * static_cast<float>(scale), true);
  }
  EXPECT_EQ(BakedSizes(), expected);
  struct Case {
    float points;
    bool bold;
    float baked;  // the baked size drawn instead
  };
  for (const Case c :
       {Case{6.0f, false, 8.25f}, Case{12.0f, false, 8.25f}, Case{8.25f, true, 9.75f}, Case{20.0f, true, 19.5f}}) {
    const std::string what = std::to_string(c.points) + (c.bold ? " pt bold" : " pt");
    const std::string text = "Wren Halloway";
    const TextSize size = MeasureText(text, c.points, c.bold), baked = MeasureText(text, c.baked, c.bold);
    EXPECT_EQ(size.width, baked.width) << what;
    EXPECT_EQ(size.height, baked.height) << what;
    ExpectSamePicture(RenderText(text, c.points, c.bold, 0xFF000000u), RenderText(text, c.baked, c.bold, 0xFF000000u),
                      what);
  }
  EXPECT_NE(MeasureText("Wren", 8.25f, true).width, MeasureText("Wren", 8.25f, false).width);
}

// Text for a display of scale s is the same text baked at s times the size,
// not the small glyphs blown up; a scale with no bake of its own draws the
// glyphs of the largest scale that divides it, as blocks.
TEST_F(BakedTextTest, TextForALargerScaleIsDrawnFromItsOwnGlyphs) {
  const std::string text = "Demo Screen";
  const struct {
    int scale;
    int drawnAt;  // the scale of the glyphs used
  } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 3}, {7, 1}, {8, 4}};
  for (const auto& c : cases) {
    const std::string what = "scale " + std::to_string(c.scale);
    const Bitmap drawn = RenderText(text, 8.25f, false, 0xFF000000u, c.scale);
    EXPECT_EQ(drawn.scale, c.drawnAt) << what;
    const Bitmap reference = ReferencePicture(text, 11 * c.drawnAt, false, 0xFF000000u);
    ASSERT_NO_FATAL_FAILURE(ExpectSamePicture(drawn, reference, what));
  }
}

// Cut and stray UTF-8 bytes read as a missing character each and never past the end.
TEST_F(BakedTextTest, MalformedUtf8DrawsTheMissingBox) {
  const TextSize missing = MeasureText("a\uE000", 8.25f, false);
  for (const char* text : {"a\xE2\x80", "a\xC3", "a\xF0\x9F\x98", "a\x80"}) {
    const TextSize size = MeasureText(text, 8.25f, false);
    EXPECT_EQ(size.width, missing.width) << text;
    EXPECT_EQ(size.height, missing.height) << text;
    EXPECT_EQ(RenderText(text, 8.25f, false, 0xFF000000u).physicalWidth, missing.width) << text;
  }
}

TEST(BakedTextLinking, GameNeedsNoFontEngine) {
  FILE* ldd = popen("ldd '" TICTACTOE_GAME_BINARY "'", "r");
  ASSERT_NE(ldd, nullptr);
  std::string libraries;
  char buf[512];
  while (std::fgets(buf, sizeof buf, ldd)) libraries += buf;
  ASSERT_EQ(pclose(ldd), 0) << libraries;
  // SDL itself is loaded at run time, after the first frame.
  EXPECT_NE(libraries.find("libX11"), std::string::npos) << libraries;
  for (const char* engine : {"libSDL2_ttf", "libharfbuzz", "libfreetype"}) {
    EXPECT_EQ(libraries.find(engine), std::string::npos) << engine << " in\n" << libraries;
  }
}

}  // namespace
