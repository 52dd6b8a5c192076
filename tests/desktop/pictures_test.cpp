// The pictures: every catalogue file has the exact format, size, colour table
// and transparency the screens rely on, and the program carries exactly the
// pixels SDL_image reads from it, baked in at build time, and not the file.
// Every picture drawn rather than placed pixel by pixel also has a drawing at
// twice its size under assets/pictures-2x: the same picture, only finer.

#include "media/pictures.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "media/resources.h"
#include "platform/ui/bitmap.h"

namespace {

// Copies an SDL surface of any format into an ARGB bitmap (empty on failure).
ui::Bitmap BitmapFromSurface(SDL_Surface* surface) {
  ui::Bitmap out;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return out;
  out = ui::Bitmap(argb->w, argb->h);
  SDL_LockSurface(argb);
  for (int y = 0; y < argb->h; ++y) {
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
    std::copy(row, row + argb->w, &out.PhysicalAt(0, y));
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return out;
}

using Bytes = std::span<const std::uint8_t>;

// A picture file's bytes, from the source tree's assets/.
std::vector<std::uint8_t> File(std::string_view path) {
  std::ifstream in(std::filesystem::path(TICTACTOE_SOURCE_DIR) / "assets" / path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The catalogue picture of a file "pictures/<screen>/<element>.<ext>", as the game loads it.
ui::PictureRef Load(std::string_view path) {
  const std::filesystem::path p(path);
  return media::LoadPicture(p.parent_path().filename().string(), p.stem().string());
}

enum class Kind { Gif, Bmp, Icon };

struct PictureRow {
  const char* path;  // under assets/
  Kind kind;
  int width, height;
  int colours;       // colour table size; 0 for the 24-bit BMP
  bool transparent;  // GIF: transparent black background; icon: masked around the face
};

constexpr PictureRow kCatalogue[] = {
    {"pictures/Form1/Image1.gif", Kind::Gif, 292, 105, 256, true},
    {"pictures/Form1/Image2.gif", Kind::Gif, 197, 32, 256, true},
    {"pictures/Form1/Image3.gif", Kind::Gif, 197, 32, 256, true},
    {"pictures/Form1/Picture1.gif", Kind::Gif, 32, 32, 64, false},
    {"pictures/Form1/Picture2.gif", Kind::Gif, 32, 32, 64, false},
    {"pictures/Form1/Picture3.bmp", Kind::Bmp, 32, 32, 0, false},
    {"pictures/Form1/Picture4.gif", Kind::Gif, 32, 32, 64, false},
    {"pictures/Form1/Picture5.gif", Kind::Gif, 32, 32, 64, false},
    {"pictures/Form1/Picture6.gif", Kind::Gif, 32, 32, 64, false},
    {"pictures/Form1/Picture7.gif", Kind::Gif, 32, 32, 64, false},
    {"pictures/Form111/icon.ico", Kind::Icon, 32, 32, 256, false},
    {"pictures/Form111/Command1.ico", Kind::Icon, 32, 32, 256, false},
    {"pictures/Form111/rboy1(1).ico", Kind::Icon, 32, 32, 16, true},
    {"pictures/Form111/rboy2(2).ico", Kind::Icon, 32, 32, 16, true},
    {"pictures/Form111/Image4.ico", Kind::Icon, 32, 32, 16, true},
    {"pictures/Form111/Image1(18).ico", Kind::Icon, 32, 32, 16, true},
    {"pictures/Form111/Image3.gif", Kind::Gif, 197, 32, 256, true},
    {"pictures/Form111/Image16.gif", Kind::Gif, 197, 32, 256, true},
    {"pictures/Form111/Image5.gif", Kind::Gif, 369, 43, 256, true},
    {"pictures/Form111/Image7.gif", Kind::Gif, 150, 32, 256, true},
    {"pictures/Form111/Image8.gif", Kind::Gif, 150, 32, 256, true},
    {"pictures/Form111/Image10.gif", Kind::Gif, 150, 32, 256, true},
    {"pictures/Form111/Image11.gif", Kind::Gif, 150, 32, 256, true},
    {"pictures/Form111/Image13.gif", Kind::Gif, 150, 32, 256, true},
    {"pictures/Form111/Image14.gif", Kind::Gif, 150, 32, 256, true},
    {"pictures/Form111/Image18.gif", Kind::Gif, 180, 22, 256, true},
    {"pictures/Form111/Image19.gif", Kind::Gif, 180, 22, 256, true},
    {"pictures/Form111/Image20.gif", Kind::Gif, 180, 22, 256, true},
    {"pictures/Form111/Image21.gif", Kind::Gif, 180, 22, 256, true},
    {"pictures/Form111/Image23.gif", Kind::Gif, 16, 17, 256, false},
    {"pictures/Form111/Image2.gif", Kind::Gif, 16, 17, 256, false},
    {"pictures/Form111/Image22.gif", Kind::Gif, 16, 17, 256, false},
    {"pictures/Form111/Image24.gif", Kind::Gif, 65, 19, 256, true},
    {"pictures/Form111/Image25.gif", Kind::Gif, 104, 19, 256, true},
    {"pictures/Form111/Image26.gif", Kind::Gif, 67, 19, 256, true},
    {"pictures/Form2/Image1.gif", Kind::Gif, 414, 247, 64, false},
    {"pictures/Form3/Image1.gif", Kind::Gif, 418, 68, 256, true},
    {"pictures/Form3/Image2.gif", Kind::Gif, 100, 43, 256, true},
    {"pictures/Form3/Image3.gif", Kind::Gif, 100, 43, 256, true},
    {"pictures/Form3/Image4.gif", Kind::Gif, 100, 43, 256, true},
    {"pictures/Form3/Image5.gif", Kind::Gif, 100, 43, 256, true},
    {"pictures/Form3/Image6.gif", Kind::Gif, 100, 43, 256, true},
    {"pictures/Form3/Image7.gif", Kind::Gif, 100, 43, 256, true},
    {"pictures/About/Image5.gif", Kind::Gif, 369, 43, 256, true},
    {"pictures/About/Image1.gif", Kind::Gif, 189, 91, 256, true},
    {"pictures/About/Image2.gif", Kind::Gif, 156, 156, 256, false},
};

constexpr int kFaceMaskedPixels = 410;

int U16(Bytes b, size_t at) { return b[at] | (b[at + 1] << 8); }
std::int32_t S32(Bytes b, size_t at) {
  return static_cast<std::int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24));
}

struct Rgb {
  int r, g, b;
};

struct GifFacts {
  std::string version;
  int width = 0, height = 0;
  int colours = 0;  // global colour table entries
  std::vector<Rgb> table;
  int images = 0;
  int transparentIndex = -1;
  bool complete = false;  // reached the trailer without running off the end
};

// Walks the GIF's blocks; enough of the format to check what the game relies on.
GifFacts ReadGif(Bytes b) {
  GifFacts g;
  if (b.size() < 13) return g;
  g.version.assign(b.begin(), b.begin() + 6);
  g.width = U16(b, 6);
  g.height = U16(b, 8);
  size_t at = 13;
  if (b[10] & 0x80) {
    g.colours = 2 << (b[10] & 7);
    if (at + 3 * g.colours > b.size()) return g;
    for (int i = 0; i < g.colours; ++i) g.table.push_back({b[at + 3 * i], b[at + 3 * i + 1], b[at + 3 * i + 2]});
    at += 3 * g.colours;
  }
  auto skipSubBlocks = [&] {
    while (at < b.size() && b[at] != 0) at += b[at] + 1;
    ++at;
  };
  while (at < b.size()) {
    const std::uint8_t tag = b[at++];
    if (tag == 0x3B) {
      g.complete = true;
      break;
    }
    if (tag == 0x21 && at + 1 < b.size()) {
      const std::uint8_t label = b[at++];
      if (label == 0xF9 && at + 4 < b.size() && (b[at + 1] & 1)) g.transparentIndex = b[at + 4];
      skipSubBlocks();
    } else if (tag == 0x2C && at + 9 < b.size()) {
      ++g.images;
      const std::uint8_t flags = b[at + 8];
      at += 9;
      if (flags & 0x80) at += 3 * (2 << (flags & 7));
      ++at;  // LZW minimum code size
      skipSubBlocks();
    } else {
      break;
    }
  }
  return g;
}

struct IconFacts {
  int width = 0, height = 0;
  int bitsPerPixel = 0;
  int colours = 0;
  int compression = -1;
  bool png = false;
  int maskedPixels = 0;
  std::vector<bool> masked;  // row-major, top row first
};

IconFacts ReadIcon(Bytes b) {
  IconFacts f;
  if (b.size() < 22 || U16(b, 0) != 0 || U16(b, 2) != 1 || U16(b, 4) != 1) return f;
  const size_t image = static_cast<size_t>(S32(b, 18));
  if (image + 40 > b.size()) return f;
  if (b[image] == 0x89 && b[image + 1] == 'P') {
    f.png = true;
    return f;
  }
  f.width = S32(b, image + 4);
  f.height = S32(b, image + 8) / 2;  // the colour rows and the mask rows
  f.bitsPerPixel = U16(b, image + 14);
  f.compression = S32(b, image + 16);
  const int used = S32(b, image + 32);
  f.colours = f.bitsPerPixel <= 8 ? (used ? used : 1 << f.bitsPerPixel) : 0;
  const size_t colourStride = ((f.width * f.bitsPerPixel + 31) / 32) * 4;
  const size_t maskStride = ((f.width + 31) / 32) * 4;
  const size_t mask = image + S32(b, image) + 4 * f.colours + colourStride * f.height;
  if (mask + maskStride * f.height > b.size()) return f;
  f.masked.assign(static_cast<size_t>(f.width) * f.height, false);
  for (int y = 0; y < f.height; ++y) {
    const size_t row = mask + maskStride * (f.height - 1 - y);  // stored bottom-up
    for (int x = 0; x < f.width; ++x) {
      const bool bit = (b[row + x / 8] >> (7 - x % 8)) & 1;
      f.masked[static_cast<size_t>(y) * f.width + x] = bit;
      f.maskedPixels += bit;
    }
  }
  return f;
}

std::string TestName(const testing::TestParamInfo<PictureRow>& info) {
  std::string name = std::string(info.param.path).substr(9);  // drop "pictures/"
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

class PictureCatalogueTest : public testing::TestWithParam<PictureRow> {};

TEST_P(PictureCatalogueTest, FileHasTheCatalogueFormat) {
  const PictureRow& row = GetParam();
  const std::vector<std::uint8_t> bytes = File(row.path);
  ASSERT_FALSE(bytes.empty()) << "missing";

  switch (row.kind) {
    case Kind::Gif: {
      const GifFacts g = ReadGif(bytes);
      EXPECT_EQ(g.version, "GIF89a");
      EXPECT_TRUE(g.complete);
      EXPECT_EQ(g.images, 1);
      EXPECT_EQ(g.width, row.width);
      EXPECT_EQ(g.height, row.height);
      EXPECT_EQ(g.colours, row.colours);
      if (row.transparent) {
        ASSERT_GE(g.transparentIndex, 0) << "no transparent colour";
        ASSERT_LT(g.transparentIndex, g.colours);
        const Rgb key = g.table[g.transparentIndex];
        EXPECT_TRUE(key.r == 0 && key.g == 0 && key.b == 0) << "transparent colour is not black";
        // Letters must not share the key's colour, or a decoder keying on
        // colour would punch holes in them.
        for (int i = 0; i < g.colours; ++i) {
          const Rgb c = g.table[i];
          if (i != g.transparentIndex) {
            EXPECT_FALSE(c.r == 0 && c.g == 0 && c.b == 0) << "entry " << i;
          }
        }
      } else {
        EXPECT_EQ(g.transparentIndex, -1) << "should be opaque";
      }
      break;
    }
    case Kind::Bmp: {
      ASSERT_GE(bytes.size(), 54u);
      EXPECT_EQ(bytes[0], 'B');
      EXPECT_EQ(bytes[1], 'M');
      EXPECT_EQ(S32(bytes, 14), 40);  // BITMAPINFOHEADER
      EXPECT_EQ(S32(bytes, 18), row.width);
      EXPECT_EQ(S32(bytes, 22), row.height);
      EXPECT_EQ(U16(bytes, 28), 24);  // bits per pixel
      EXPECT_EQ(S32(bytes, 30), 0);   // BI_RGB, uncompressed
      EXPECT_EQ(static_cast<size_t>(S32(bytes, 2)), bytes.size());
      break;
    }
    case Kind::Icon: {
      const IconFacts f = ReadIcon(bytes);
      EXPECT_FALSE(f.png) << "icons are classic bitmaps";
      EXPECT_EQ(f.width, row.width);
      EXPECT_EQ(f.height, row.height);
      EXPECT_EQ(f.compression, 0);
      EXPECT_EQ(f.colours, row.colours);
      EXPECT_EQ(f.bitsPerPixel, row.colours == 16 ? 4 : 8);
      EXPECT_EQ(f.maskedPixels, row.transparent ? kFaceMaskedPixels : 0);
      break;
    }
  }
}

TEST_P(PictureCatalogueTest, CarriesExactlySdlImagesPixelsAndNotTheFile) {
  const PictureRow& row = GetParam();
  const ui::PictureRef picture = Load(row.path);
  ASSERT_TRUE(picture) << "not built in";
  const std::vector<std::uint8_t> file = File(row.path);
  SDL_Surface* surface = IMG_Load_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
  ASSERT_TRUE(surface) << IMG_GetError();
  const ui::Bitmap reference = BitmapFromSurface(surface);
  SDL_FreeSurface(surface);
  const ui::Bitmap baked(picture->Pixels());
  ASSERT_EQ(baked.physicalWidth, reference.physicalWidth);
  ASSERT_EQ(baked.physicalHeight, reference.physicalHeight);
  const auto [bakedAt, referenceAt] = std::mismatch(baked.pixels.begin(), baked.pixels.end(), reference.pixels.begin());
  EXPECT_TRUE(bakedAt == baked.pixels.end()) << "first difference at pixel " << (bakedAt - baked.pixels.begin());
  EXPECT_TRUE(media::Asset(row.path).empty()) << "the file itself is built in too";
}

TEST_P(PictureCatalogueTest, DecodesToItsSizeAndLooksDrawn) {
  const PictureRow& row = GetParam();
  const ui::PictureRef picture = Load(row.path);
  ASSERT_TRUE(picture);
  const ui::Bitmap bitmap(picture->Pixels());
  ASSERT_EQ(bitmap.physicalWidth, row.width);
  ASSERT_EQ(bitmap.physicalHeight, row.height);

  std::set<std::uint32_t> colours;
  int clear = 0;
  for (std::uint32_t p : bitmap.pixels) {
    if ((p >> 24) == 0) {
      ++clear;
    } else {
      colours.insert(p);
    }
  }
  if (row.kind == Kind::Gif && row.transparent) {
    // The background shows the screen; the corners are always background.
    EXPECT_EQ(bitmap.PhysicalAt(0, 0) >> 24, 0u);
    EXPECT_EQ(bitmap.PhysicalAt(row.width - 1, row.height - 1) >> 24, 0u);
    EXPECT_GT(clear, 0);
  } else if (row.kind == Kind::Icon && row.transparent) {
    EXPECT_EQ(clear, kFaceMaskedPixels);
  } else {
    EXPECT_EQ(clear, 0) << "opaque picture has see-through pixels";
  }
  // Shading, bevels and anti-aliasing give every picture many shades.
  EXPECT_GE(colours.size(), 8u) << "flat, placeholder-like picture";
}

INSTANTIATE_TEST_SUITE_P(Catalogue, PictureCatalogueTest, testing::ValuesIn(kCatalogue), TestName);

// --- the drawings at twice the size ---------------------------------------

// The mascot's faces are placed pixel by pixel at 32 x 32: there is no finer
// drawing of them, and the game shows them enlarged.
constexpr std::string_view kHandPlaced[] = {"pictures/Form111/rboy1(1).ico", "pictures/Form111/rboy2(2).ico",
                                            "pictures/Form111/Image4.ico", "pictures/Form111/Image1(18).ico"};

bool HandPlaced(std::string_view path) {
  return std::find(std::begin(kHandPlaced), std::end(kHandPlaced), path) != std::end(kHandPlaced);
}

// "pictures/<screen>/<file>" -> "pictures-2x/<screen>/<file>".
std::string At2x(std::string_view path) { return "pictures-2x" + std::string(path.substr(8)); }

// A file as SDL_image decodes it, in ARGB (empty if it cannot).
ui::Bitmap Decode(const std::vector<std::uint8_t>& file) {
  SDL_Surface* surface = IMG_Load_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
  if (!surface) return {};
  ui::Bitmap out = BitmapFromSurface(surface);
  SDL_FreeSurface(surface);
  return out;
}

// A picture as seen on the black screens: colour over black, and where it is opaque.
struct Seen {
  int width = 0, height = 0;
  std::vector<std::array<double, 3>> colour;
  std::vector<bool> opaque;
};

Seen AsSeen(const ui::Bitmap& b) {
  Seen s{b.physicalWidth, b.physicalHeight, {}, {}};
  for (std::uint32_t p : b.pixels) {
    const bool shown = (p >> 24) != 0;
    s.opaque.push_back(shown);
    s.colour.push_back(shown ? std::array<double, 3>{double((p >> 16) & 255), double((p >> 8) & 255), double(p & 255)}
                             : std::array<double, 3>{0, 0, 0});
  }
  return s;
}

// A 2x picture reduced 2 x 2 as the eye would: the blocks' mean colour over
// black, opaque where most of the block is.
Seen Reduced2x2(const ui::Bitmap& b) {
  Seen s{b.physicalWidth / 2, b.physicalHeight / 2, {}, {}};
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      std::array<double, 3> sum{0, 0, 0};
      int shown = 0;
      for (int i = 0; i < 4; ++i) {
        const std::uint32_t p = b.PhysicalAt(2 * x + i % 2, 2 * y + i / 2);
        if ((p >> 24) == 0) continue;
        ++shown;
        sum[0] += (p >> 16) & 255;
        sum[1] += (p >> 8) & 255;
        sum[2] += p & 255;
      }
      s.colour.push_back({sum[0] / 4, sum[1] / 4, sum[2] / 4});
      s.opaque.push_back(shown >= 2);
    }
  }
  return s;
}

struct Likeness {
  double colourDifference = 0;  // mean over the pixels either shows, 0..255
  double opacityMismatch = 0;   // pixels opaque in one only, per pixel the 1x shows
};

// How alike `a` and `b` moved by (dx, dy) are, over a's pixels one in from its edges.
Likeness Compare(const Seen& a, const Seen& b, int dx, int dy) {
  double difference = 0;
  int shown = 0, mismatched = 0, shownInA = 0;
  for (int y = 1; y < a.height - 1; ++y) {
    for (int x = 1; x < a.width - 1; ++x) {
      const size_t i = static_cast<size_t>(y) * a.width + x;
      const size_t j = static_cast<size_t>(y + dy) * b.width + (x + dx);
      shownInA += a.opaque[i];
      mismatched += a.opaque[i] != b.opaque[j];
      if (!a.opaque[i] && !b.opaque[j]) continue;
      ++shown;
      for (int c = 0; c < 3; ++c) difference += std::abs(a.colour[i][c] - b.colour[j][c]) / 3;
    }
  }
  return {shown ? difference / shown : 0, shownInA ? double(mismatched) / shownInA : 0};
}

// The colour table size and transparency of a GIF, the bit depth and mask of
// an icon: what must stay the same from the 1x file to the 2x one.
struct FormatFacts {
  std::string kind;
  int colours = 0;
  bool keyed = false;
  int masked = 0;
  bool blackOutsideKey = false;
};

FormatFacts FactsOf(const std::vector<std::uint8_t>& bytes, Kind kind) {
  FormatFacts f;
  switch (kind) {
    case Kind::Gif: {
      const GifFacts g = ReadGif(bytes);
      f.kind = g.complete && g.images == 1 ? g.version : "broken GIF";
      f.colours = g.colours;
      f.keyed = g.transparentIndex >= 0;
      for (int i = 0; i < g.colours; ++i) {
        const Rgb c = g.table[i];
        f.blackOutsideKey |= i != g.transparentIndex && c.r == 0 && c.g == 0 && c.b == 0 && f.keyed;
      }
      break;
    }
    case Kind::Bmp:
      f.kind = bytes.size() >= 54 && bytes[0] == 'B' && bytes[1] == 'M' && U16(bytes, 28) == 24 && S32(bytes, 30) == 0
                   ? "BMP 24-bit"
                   : "other BMP";
      break;
    case Kind::Icon: {
      const IconFacts i = ReadIcon(bytes);
      f.kind = !i.png && i.compression == 0 ? "ICO " + std::to_string(i.bitsPerPixel) + "-bit" : "other ICO";
      f.colours = i.colours;
      f.masked = i.maskedPixels;
      break;
    }
  }
  return f;
}

class PictureAt2xTest : public testing::TestWithParam<PictureRow> {};

TEST_P(PictureAt2xTest, IsTheSamePictureDrawnAtTwiceTheSize) {
  const PictureRow& row = GetParam();
  const std::vector<std::uint8_t> file2x = File(At2x(row.path));
  if (HandPlaced(row.path)) {
    EXPECT_TRUE(file2x.empty()) << "a hand-placed picture has no 2x drawing";
    return;
  }
  ASSERT_FALSE(file2x.empty()) << At2x(row.path) << " is missing";
  const std::vector<std::uint8_t> file1x = File(row.path);

  // The same kind of file: format, colour table, transparency.
  const FormatFacts f1 = FactsOf(file1x, row.kind), f2 = FactsOf(file2x, row.kind);
  EXPECT_EQ(f2.kind, f1.kind);
  EXPECT_EQ(f2.colours, f1.colours);
  EXPECT_EQ(f2.keyed, f1.keyed);
  EXPECT_EQ(f2.masked, 4 * f1.masked);
  EXPECT_FALSE(f2.blackOutsideKey) << "letters share the transparent key's colour";

  const ui::Bitmap one = Decode(file1x), two = Decode(file2x);
  ASSERT_EQ(one.physicalWidth, row.width);
  ASSERT_EQ(two.physicalWidth, 2 * row.width);
  ASSERT_EQ(two.physicalHeight, 2 * row.height);
  // The game keeps every picture as palette indices.
  EXPECT_LE(std::set<std::uint32_t>(two.pixels.begin(), two.pixels.end()).size(), 256u);

  // Reduced 2 x 2, it is the 1x picture: transparent in the same places,
  // the same colours, and not moved: any one-pixel shift matches worse.
  const Seen a = AsSeen(one), b = Reduced2x2(two);
  const Likeness here = Compare(a, b, 0, 0);
  EXPECT_LE(here.opacityMismatch, 0.10) << "transparent in other places";
  EXPECT_LE(here.colourDifference, 12.0) << "another picture or other colours";
  double shifted = std::numeric_limits<double>::max();
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx || dy) shifted = std::min(shifted, Compare(a, b, dx, dy).colourDifference);
    }
  }
  EXPECT_GE(shifted, 1.5 * here.colourDifference) << "drawn out of place";
}

INSTANTIATE_TEST_SUITE_P(Catalogue, PictureAt2xTest, testing::ValuesIn(kCatalogue), TestName);

TEST(PictureAt2x, EveryFileHasA1xPicture) {
  std::set<std::string> listed;
  for (const auto& row : kCatalogue) listed.insert(At2x(row.path));
  const std::filesystem::path root = std::filesystem::path(TICTACTOE_SOURCE_DIR) / "assets";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "pictures-2x")) {
    if (entry.is_regular_file()) {
      EXPECT_TRUE(listed.count(entry.path().lexically_relative(root).generic_string()))
          << entry.path() << " is no catalogue picture at 2x";
    }
  }
}

TEST(PictureCatalogue, HasNoFileOutsideTheCatalogue) {
  // Everything under assets/pictures is built into the program, so a stray
  // file would only bloat it.
  std::set<std::string> listed;
  for (const auto& row : kCatalogue) listed.insert(row.path);
  const std::filesystem::path root = std::filesystem::path(TICTACTOE_SOURCE_DIR) / "assets";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "pictures")) {
    if (entry.is_regular_file()) {
      EXPECT_TRUE(listed.count(entry.path().lexically_relative(root).generic_string()))
          << entry.path() << " is not a catalogue picture";
    }
  }
}

TEST(PictureCatalogue, SharedPicturesAreByteIdenticalCopies) {
  const std::pair<const char*, const char*> copies[] = {
      {"pictures/Form111/Image5.gif", "pictures/About/Image5.gif"},
      {"pictures/Form111/rboy1(1).ico", "pictures/Form111/Image1(18).ico"},
  };
  for (const auto& [original, copy] : copies) {
    const std::vector<std::uint8_t> a = File(original), b = File(copy);
    ASSERT_FALSE(a.empty()) << original;
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << copy << " differs from " << original;
  }
}

TEST(PictureCatalogue, MascotFacesShareOneOutlineButDiffer) {
  const char* faces[] = {"pictures/Form111/rboy1(1).ico", "pictures/Form111/rboy2(2).ico",
                         "pictures/Form111/Image4.ico"};
  const IconFacts first = ReadIcon(File(faces[0]));
  ASSERT_EQ(first.masked.size(), 1024u);
  for (const char* face : faces) {
    SCOPED_TRACE(face);
    EXPECT_EQ(ReadIcon(File(face)).masked, first.masked) << "the face jumps between frames";
  }
  const std::vector<std::uint8_t> smile = File(faces[0]), laugh = File(faces[1]), tongue = File(faces[2]);
  EXPECT_FALSE(std::equal(smile.begin(), smile.end(), laugh.begin(), laugh.end()));
  EXPECT_FALSE(std::equal(smile.begin(), smile.end(), tongue.begin(), tongue.end()));
  EXPECT_FALSE(std::equal(laugh.begin(), laugh.end(), tongue.begin(), tongue.end()));
}

TEST(PictureCatalogue, MenuWordsLieWithinTheirHoverColumns) {
  // The menu lights a button only between these columns of its picture.
  struct Word {
    const char* path;
    int first, last;
  };
  const Word words[] = {
      {"pictures/Form111/Image7.gif", 2, 149},   {"pictures/Form111/Image8.gif", 2, 149},
      {"pictures/Form111/Image13.gif", 28, 121}, {"pictures/Form111/Image14.gif", 28, 121},
      {"pictures/Form111/Image10.gif", 46, 106}, {"pictures/Form111/Image11.gif", 46, 106},
  };
  for (const Word& w : words) {
    SCOPED_TRACE(w.path);
    const ui::PictureRef picture = Load(w.path);
    ASSERT_TRUE(picture);
    const ui::PixelView& b = picture->Pixels();
    ASSERT_EQ(b.physicalWidth, 150);
    int left = b.physicalWidth, right = -1;
    for (int y = 0; y < b.physicalHeight; ++y) {
      for (int x = 0; x < b.physicalWidth; ++x) {
        if (b.PhysicalAt(x, y) >> 24) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    EXPECT_GE(left, w.first);
    EXPECT_LE(right, w.last);
    // Centred in its range and filling most of it.
    EXPECT_GE(right - left + 1, (w.last - w.first + 1) * 8 / 10);
    EXPECT_LE(std::abs((left + right) - (w.first + w.last)), 4);
  }
}

}  // namespace
