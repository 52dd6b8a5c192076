// The game's own picture decoder: the same pixels as SDL_image for every
// built-in picture, the GIF, BMP and icon features the formats allow, and
// nothing at all (and no stray read) for damaged files.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <ostream>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/bitmap.h"
#include "platform/embedded.h"
#include "platform/sdl_surface.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low `size` bytes of the value, least significant first, as all three formats store
// numbers: 300 in 2 bytes becomes 0x2C, 0x01. Higher bits are dropped, and size must not exceed 4.
void Put(Bytes& out, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
// A literal passed here ends at its first zero byte, so the writers below add zero bytes through
// the numeric overload.
void Put(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

std::uint32_t Rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>((r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF));
}

ui::Bitmap DecodeWithSdlImage(std::span<const std::uint8_t> file) {
  // The 1 makes SDL_image close the stream, on failure as well, so just the surface is left to
  // free here.
  SDL_Surface* surface = IMG_Load_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
  if (!surface) return {};
  ui::Bitmap out = ui::BitmapFromSurface(surface);
  SDL_FreeSurface(surface);
  return out;
}

// Same size and pixels; on a difference, says where the first one is.
testing::AssertionResult SamePixels(const ui::Bitmap& actual, const ui::Bitmap& expected) {
  // Sizes go first: the loops below read both bitmaps at the same coordinates.
  if (actual.width != expected.width || actual.height != expected.height) {
    return testing::AssertionFailure() << "size " << actual.width << "x" << actual.height << ", expected "
                                       << expected.width << "x" << expected.height;
  }
  for (int y = 0; y < actual.height; ++y) {
    for (int x = 0; x < actual.width; ++x) {
      if (actual.At(x, y) != expected.At(x, y)) {
        std::ostringstream message;
        message << "pixel (" << x << ", " << y << ") is " << std::hex << std::showbase << actual.At(x, y)
                << ", expected " << expected.At(x, y);
        return testing::AssertionFailure() << message.str();
      }
    }
  }
  return testing::AssertionSuccess();
}

// --- GIF writing -----------------------------------------------------------

class BitWriter {
 public:
  // Packs codes from the low bit up. Fewer than 8 bits wait between calls, so a 12-bit code fits
  // the 32-bit buffer. The 3-bit codes 4, 1, 5 add up to 4 + 8 + 320 = 0x14C: 0x4C goes out at
  // once, and Finish adds the remaining bit as 0x01.
  void Put(int code, int width) {
    buffer_ |= static_cast<std::uint32_t>(code) << bits_;
    for (bits_ += width; bits_ >= 8; bits_ -= 8, buffer_ >>= 8) bytes_.push_back(buffer_ & 0xFF);
  }
  Bytes Finish() {
    if (bits_ > 0) bytes_.push_back(buffer_ & 0xFF);
    return bytes_;
  }

 private:
  Bytes bytes_;
  std::uint32_t buffer_ = 0;
  int bits_ = 0;
};

// GIF's LZW, widening codes as soon as the table needs it. A full table is
// cleared, or with `keepFullTable` kept as it is while coding goes on at
// 12 bits (both are allowed, and encoders do either).
Bytes Lzw(const Bytes& indices, int minCodeSize, bool keepFullTable) {
  // Each step extends the longest sequence already in the table by one index. For 16 colours, 16
  // clears, 17 ends, the first table code is 18 and codes start 5 bits wide. The indices must not
  // be empty, or the final prefix would still be -1.
  const int clear = 1 << minCodeSize, end = clear + 1;
  std::map<std::pair<int, int>, int> table;
  int next = 0, width = 0;
  auto reset = [&] {
    table.clear();
    next = end + 1;
    width = minCodeSize + 1;
  };
  BitWriter out;
  reset();
  out.Put(clear, width);
  int prefix = -1;
  for (const std::uint8_t index : indices) {
    if (prefix < 0) {
      prefix = index;
      continue;
    }
    if (auto found = table.find({prefix, index}); found != table.end()) {
      prefix = found->second;
      continue;
    }
    out.Put(prefix, width);
    if (next < 4096) {
      table[{prefix, index}] = next++;
      // Widens once a code that needs the extra bit has been given out. With 3-bit codes, giving
      // out 7 leaves next at 8 and the width alone; giving out 8 makes next 9 and the width 4. A
      // decoder adds each entry one code later, so widening any earlier would put the two out of
      // step.
      if (next > 1 << width && width < 12) ++width;
    } else if (!keepFullTable) {
      // The clear code still goes out at the full 12 bits, since the reader narrows its codes
      // after seeing it; resetting first would garble the stream. The current index survives as
      // the next prefix.
      out.Put(clear, width);
      reset();
    }
    prefix = index;
  }
  out.Put(prefix, width);
  out.Put(end, width);
  return out.Finish();
}

// Splits the data into blocks led by a length byte, which limits each to 255, and ends the chain
// with a zero length. 300 bytes become blocks of 255 and 45; no data leaves just the zero.
void PutSubBlocks(Bytes& out, const Bytes& data) {
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::size_t length = std::min<std::size_t>(255, data.size() - at);
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), data.begin() + at, data.begin() + at + length);
  }
  out.push_back(0);
}

// Since 53 is odd, i * 53 modulo 256 differs for each of the 256 indices, so a wrongly decoded
// index always shows as a wrong pixel.
std::uint32_t GifColour(int i) { return 0xFF000000 | Rgb(i * 53, i * 101 + 7, i * 197 + 13); }

// One GIF to test: MakeGif writes the file from it and ExpectedGif paints the wanted picture, so a
// new field usually has to be handled in both.
struct GifCase {
  const char* name;
  int width, height;  // of the frame
  int colours = 16;   // a power of two
  // A negative value also leaves out the graphic control extension, the block that names the
  // transparent index.
  int transparent = -1;
  bool gif87a = false;
  bool localTable = false;
  bool interlaced = false;
  bool otherExtensions = false;  // a comment and a looping block before the frame
  bool secondFrame = false;
  bool keepFullTable = false;
  int left = 0, top = 0;
  int screenWidth = 0, screenHeight = 0;  // 0: the frame's

  int ScreenWidth() const { return screenWidth ? screenWidth : width; }
  int ScreenHeight() const { return screenHeight ? screenHeight : height; }
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const GifCase& c, std::ostream* out) { *out << c.name; }

// Noise that fills the code table, with a run of one index every fourth
// row (runs need the code that is not yet in the table).
Bytes FrameIndices(const GifCase& c) {
  // The fixed seed matters: MakeGif and ExpectedGif each call this function and must get the same
  // indices.
  std::mt19937 random(7);
  Bytes indices(static_cast<std::size_t>(c.width) * c.height);
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      indices[static_cast<std::size_t>(y) * c.width + x] =
          static_cast<std::uint8_t>(y % 4 == 0 ? y % c.colours : random() % c.colours);
    }
  }
  return indices;
}

std::vector<int> StoredRowOrder(const GifCase& c) {
  std::vector<int> rows;
  if (!c.interlaced) {
    for (int y = 0; y < c.height; ++y) rows.push_back(y);
    return rows;
  }
  // GIF's four interlace passes. Height 13 gives rows 0, 8, then 4, 12, then 2, 6, 10, then the
  // odd rows; at height 2 the middle passes add nothing.
  for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
    for (int y = start; y < c.height; y += step) rows.push_back(y);
  }
  return rows;
}

Bytes MakeGif(const GifCase& c) {
  // The base-2 logarithm of the colour count, 4 for 16 colours. The header stores it less one, in
  // the low three bits of the flags, so a count that is no power of two would give a table of the
  // wrong length.
  const int bits = std::countr_zero(static_cast<unsigned>(c.colours));
  Bytes table;
  for (int i = 0; i < c.colours; ++i) {
    for (const int shift : {16, 8, 0}) table.push_back(static_cast<std::uint8_t>(GifColour(i) >> shift));
  }

  Bytes gif;
  Put(gif, c.gif87a ? "GIF87a" : "GIF89a");
  Put(gif, c.ScreenWidth(), 2);
  Put(gif, c.ScreenHeight(), 2);
  Put(gif, (c.localTable ? 0x70 : 0xF0) | (bits - 1), 1);
  Put(gif, 0, 2);
  if (!c.localTable) gif.insert(gif.end(), table.begin(), table.end());
  if (c.otherExtensions) {
    Put(gif, "\x21\xFE");
    // More than 255 bytes, so the decoder has to skip a chain of sub-blocks and not just one.
    PutSubBlocks(gif, Bytes(300, 'x'));
    Put(gif, "\x21\xFF\x0BNETSCAPE2.0\x03\x01");
    // Two zero bytes for the loop count and one that ends the block.
    Put(gif, 0, 3);
  }
  if (c.transparent >= 0) {
    Put(gif, "\x21\xF9\x04\x01");
    Put(gif, 0, 2);
    // The low byte is the transparent index; the high byte, zero, ends the extension.
    Put(gif, c.transparent, 2);
  }

  const Bytes indices = FrameIndices(c);
  Bytes stored;
  for (const int y : StoredRowOrder(c)) {
    // Rows are put into stored order before compression, because the LZW codes run on across row
    // ends.
    stored.insert(stored.end(), indices.begin() + y * c.width, indices.begin() + (y + 1) * c.width);
  }
  // GIF allows no code size below 2, so a two-colour picture, with 1 bit per index, still uses 2.
  const int minCodeSize = std::max(2, bits);
  auto putFrame = [&](const Bytes& frame) {
    Put(gif, 0x2C, 1);
    for (const int v : {c.left, c.top, c.width, c.height}) Put(gif, v, 2);
    Put(gif, (c.localTable ? 0x80 | (bits - 1) : 0) | (c.interlaced ? 0x40 : 0), 1);
    if (c.localTable) gif.insert(gif.end(), table.begin(), table.end());
    Put(gif, minCodeSize, 1);
    PutSubBlocks(gif, Lzw(frame, minCodeSize, c.keepFullTable));
  };
  putFrame(stored);
  // A frame of index 1 throughout. Painting it over the first would change the canvas, which
  // ExpectedGif fills from the first frame alone.
  if (c.secondFrame) putFrame(Bytes(stored.size(), 1));
  Put(gif, 0x3B, 1);
  return gif;
}

ui::Bitmap ExpectedGif(const GifCase& c) {
  ui::Bitmap canvas(c.ScreenWidth(), c.ScreenHeight(), 0);
  const Bytes indices = FrameIndices(c);
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const int index = indices[static_cast<std::size_t>(y) * c.width + x];
      // Pixels the frame leaves transparent or does not reach stay 0, and those past the screen's
      // edge are dropped: a 16-wide frame at left 12 on a 20-wide screen keeps its first 8
      // columns.
      if (index != c.transparent && c.left + x < canvas.width && c.top + y < canvas.height) {
        canvas.At(c.left + x, c.top + y) = GifColour(index);
      }
    }
  }
  return canvas;
}

// A 1 x 1 or 2 x 1 GIF with a 2-colour table and hand-written 3-bit codes
// (4 clears, 5 ends, 6 is the first table entry).
Bytes GifWithCodes(int width, std::vector<int> codes, int flags = 0x80, int minCodeSize = 2) {
  // Index 0 is black and 1 is white. The codes are always written 3 bits wide, whatever
  // minCodeSize says, so that argument changes just the declared size. The frame descriptor starts
  // at byte 19 when the table is present: 6 of signature, 7 of screen header, 6 of table.
  Bytes gif;
  Put(gif, "GIF89a");
  Put(gif, width, 2);
  Put(gif, 1, 2);
  Put(gif, flags, 1);
  Put(gif, 0, 2);
  if (flags & 0x80) {
    Put(gif, 0x000000, 3);
    Put(gif, 0xFFFFFF, 3);
  }
  Put(gif, 0x2C, 1);
  for (const int v : {0, 0, width, 1}) Put(gif, v, 2);
  Put(gif, 0, 1);
  Put(gif, minCodeSize, 1);
  BitWriter lzw;
  for (const int code : codes) lzw.Put(code, 3);
  PutSubBlocks(gif, lzw.Finish());
  Put(gif, 0x3B, 1);
  return gif;
}

// --- BMP and icon writing -------------------------------------------------------

constexpr int kDibWidth = 13, kDibHeight = 5;  // odd: every row is padded

struct DibCase {
  int bitsPerPixel;
  bool topDown = false;
  bool alpha = false;  // 32 bits: a real alpha channel rather than zeros
};

void PrintTo(const DibCase& c, std::ostream* out) {
  *out << c.bitsPerPixel << " bits" << (c.topDown ? ", top down" : "") << (c.alpha ? ", alpha" : "");
}

std::uint32_t DibColour(int bitsPerPixel, int x, int y) {
  // Indexed depths get a diagonal pattern of palette entries, deeper ones a colour worked out
  // directly. At 4 bits, pixel (5, 2) has index 11 and colour (187, 244, 95). MakeDib repeats the
  // index formula, so the two must change together.
  if (bitsPerPixel <= 8) {
    const int index = (x + 3 * y) % (1 << bitsPerPixel);
    return Rgb(index * 17, 255 - index, index * 5 + 40);
  }
  return Rgb(x * 19, y * 41, x * y * 7);
}
// No pixel of the 13 x 5 pattern gets alpha 0, so a real alpha channel cannot be mistaken for one
// left at zeros.
std::uint8_t DibAlpha(int x, int y) { return static_cast<std::uint8_t>(x * y * 23 + 1); }
bool Masked(int x, int y) { return (x + y) % 3 == 0; }

// A BITMAPINFOHEADER picture of the test pattern; an icon's doubles its
// height and adds the AND mask.
Bytes MakeDib(const DibCase& c, bool icon) {
  const int bpp = c.bitsPerPixel, colours = bpp <= 8 ? 1 << bpp : 0;
  Bytes dib;
  Put(dib, 40, 4);
  Put(dib, kDibWidth, 4);
  // A negative height marks rows stored top first. An icon's height is always written positive
  // while the row loop still follows topDown, so icon cases must leave topDown false.
  Put(dib, static_cast<std::uint32_t>(icon ? 2 * kDibHeight : c.topDown ? -kDibHeight : kDibHeight), 4);
  Put(dib, 1, 2);
  Put(dib, bpp, 2);
  for (int i = 0; i < 6; ++i) Put(dib, 0, 4);  // uncompressed; sizes and colour counts left to their defaults
  // Depth 8 with y = 0 makes the index equal to i, which yields the colour of each palette entry.
  // Written low byte first, an entry comes out as blue, green, red and a zero.
  for (int i = 0; i < colours; ++i) Put(dib, DibColour(8, i, 0), 4);
  // Pads a row to a multiple of 4 bytes, counted from its own start: 13 pixels of 24 bits take 39
  // bytes and gain one.
  auto padRow = [&dib](std::size_t rowStart) {
    while ((dib.size() - rowStart) % 4) dib.push_back(0);
  };
  for (int row = 0; row < kDibHeight; ++row) {
    const int y = c.topDown ? row : kDibHeight - 1 - row;
    const std::size_t start = dib.size();
    for (int x = 0; x < kDibWidth; ++x) {
      if (bpp <= 8) {
        const int perByte = 8 / bpp, index = (x + 3 * y) % (1 << bpp);
        if (x % perByte == 0) dib.push_back(0);
        // The leftmost pixel takes the highest bits of its byte: at 4 bits, x = 0 is shifted by 4
        // and x = 1 by 0.
        dib.back() |= static_cast<std::uint8_t>(index << (8 - bpp * (x % perByte + 1)));
      } else {
        Put(dib, DibColour(bpp, x, y), 3);
        if (bpp == 32) dib.push_back(c.alpha ? DibAlpha(x, y) : 0);
      }
    }
    padRow(start);
  }
  // The mask has one bit per pixel, set where the icon is transparent, and its rows also run from
  // the bottom up. 13 bits take 2 bytes, padded to 4, so the whole mask is 20 bytes long.
  for (int row = 0; icon && row < kDibHeight; ++row) {
    const std::size_t start = dib.size();
    for (int x = 0; x < kDibWidth; ++x) {
      if (x % 8 == 0) dib.push_back(0);
      if (Masked(x, kDibHeight - 1 - row)) dib.back() |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    padRow(start);
  }
  return dib;
}

ui::Bitmap ExpectedDib(const DibCase& c, bool icon) {
  ui::Bitmap out(kDibWidth, kDibHeight);
  for (int y = 0; y < kDibHeight; ++y) {
    for (int x = 0; x < kDibWidth; ++x) {
      std::uint32_t alpha = 0xFF;
      // A real alpha channel wins over the mask. Without one, a masked pixel loses its alpha but
      // must keep its colour, as SamePixels compares all 32 bits.
      if (c.alpha) {
        alpha = DibAlpha(x, y);
      } else if (icon && Masked(x, y)) {
        alpha = 0;
      }
      out.At(x, y) = alpha << 24 | DibColour(c.bitsPerPixel, x, y);
    }
  }
  return out;
}

Bytes MakeBmp(const DibCase& c) {
  const Bytes dib = MakeDib(c, false);
  const int colours = c.bitsPerPixel <= 8 ? 1 << c.bitsPerPixel : 0;
  Bytes bmp;
  Put(bmp, "BM");
  Put(bmp, static_cast<std::uint32_t>(14 + dib.size()), 4);
  Put(bmp, 0, 4);
  // Where the pixels start: after the 14-byte file header, the 40-byte picture header and 4 bytes
  // per palette entry, which makes 1078 at 8 bits.
  Put(bmp, 14 + 40 + 4 * colours, 4);
  bmp.insert(bmp.end(), dib.begin(), dib.end());
  return bmp;
}

// The numbers go into the icon's directory as given and are not checked against the image, so a
// test can make the two disagree.
struct IconEntry {
  int width, height, colours, bitsPerPixel;
  Bytes image;
};

Bytes MakeIco(const std::vector<IconEntry>& entries) {
  Bytes ico;
  Put(ico, 0, 2);
  Put(ico, 1, 2);
  Put(ico, static_cast<std::uint32_t>(entries.size()), 2);
  // Images follow the 6-byte header and one 16-byte entry per picture: the first starts at 22 with
  // one entry, at 70 with four.
  std::size_t offset = 6 + 16 * entries.size();
  for (const IconEntry& e : entries) {
    // Each of these fields is a single byte, so 256 colours are stored as 0.
    for (const int v : {e.width, e.height, e.colours, 0}) Put(ico, v & 0xFF, 1);
    Put(ico, 1, 2);
    Put(ico, e.bitsPerPixel, 2);
    Put(ico, static_cast<std::uint32_t>(e.image.size()), 4);
    Put(ico, static_cast<std::uint32_t>(offset), 4);
    offset += e.image.size();
  }
  for (const IconEntry& e : entries) ico.insert(ico.end(), e.image.begin(), e.image.end());
  return ico;
}

Bytes MakeIco(const DibCase& c) {
  return MakeIco(
      {{kDibWidth, kDibHeight, c.bitsPerPixel <= 8 ? 1 << c.bitsPerPixel : 0, c.bitsPerPixel, MakeDib(c, true)}});
}

// A PNG signature and the start of its first chunk: enough to be recognised, too little to be a
// picture.
const Bytes kPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};

// --- the built-in pictures ----------------------------------------------------

std::vector<const embedded::File*> BuiltInPictures() {
  // The pointers refer to the embedded list itself; no file bytes are copied.
  std::vector<const embedded::File*> pictures;
  for (const embedded::File& file : EmbeddedAssets()) {
    if (file.path.starts_with("pictures/")) pictures.push_back(&file);
  }
  return pictures;
}

TEST(ImageDecodeBuiltIn, GivesExactlyTheSdlImagePixelsForEveryPicture) {
  const auto pictures = BuiltInPictures();
  // Without a minimum count, an empty list would let the loop below pass without comparing
  // anything.
  ASSERT_GE(pictures.size(), 40u);
  for (const embedded::File* file : pictures) {
    SCOPED_TRACE(std::string(file->path));
    const ui::Bitmap reference = DecodeWithSdlImage(file->bytes);
    // If SDL_image failed, its empty bitmap would equal an empty result from our decoder and the
    // comparison would pass.
    ASSERT_GT(reference.width, 0) << IMG_GetError();
    EXPECT_TRUE(SamePixels(ui::DecodeImage(file->bytes), reference));
  }
}

// --- GIF ------------------------------------------------------------------------

class ImageDecodeGif : public testing::TestWithParam<GifCase> {};

TEST_P(ImageDecodeGif, DecodesTheFirstFrameOnItsScreen) {
  const GifCase& c = GetParam();
  EXPECT_TRUE(SamePixels(ui::DecodeImage(MakeGif(c)), ExpectedGif(c)));
}

// 120 x 90 of 16-colour noise fills the 4096-entry code table twice over.
INSTANTIATE_TEST_SUITE_P(
    Features, ImageDecodeGif,
    testing::Values(
        GifCase{.name = "Noise", .width = 120, .height = 90},
        GifCase{.name = "FullTableKept", .width = 120, .height = 90, .keepFullTable = true},
        GifCase{.name = "TwoColours", .width = 9, .height = 7, .colours = 2},
        GifCase{.name = "AllColours", .width = 64, .height = 40, .colours = 256},
        GifCase{
            .name = "Gif87aLocalTable", .width = 30, .height = 20, .colours = 64, .gif87a = true, .localTable = true},
        GifCase{.name = "InterlacedOddHeight", .width = 21, .height = 13, .interlaced = true},
        GifCase{.name = "InterlacedTwoRows", .width = 5, .height = 2, .interlaced = true},
        GifCase{.name = "TransparentAfterOtherExtensions",
                .width = 40,
                .height = 30,
                .transparent = 3,
                .otherExtensions = true},
        GifCase{.name = "FrameInsideLargerScreen",
                .width = 20,
                .height = 10,
                .transparent = 0,
                .left = 5,
                .top = 7,
                .screenWidth = 40,
                .screenHeight = 30},
        GifCase{.name = "FrameOverhangsScreen",
                .width = 16,
                .height = 16,
                .left = 12,
                .top = 4,
                .screenWidth = 20,
                .screenHeight = 10},
        GifCase{.name = "SecondFrameIgnored", .width = 16, .height = 16, .secondFrame = true}),
    [](const testing::TestParamInfo<GifCase>& info) { return std::string(info.param.name); });

// --- BMP and icons ----------------------------------------------------------------

class ImageDecodeDib : public testing::TestWithParam<DibCase> {};

TEST_P(ImageDecodeDib, DecodesBmp) {
  EXPECT_TRUE(SamePixels(ui::DecodeImage(MakeBmp(GetParam())), ExpectedDib(GetParam(), false)));
}

INSTANTIATE_TEST_SUITE_P(Depths, ImageDecodeDib,
                         testing::Values(DibCase{1}, DibCase{4}, DibCase{8}, DibCase{24}, DibCase{32},
                                         DibCase{32, false, true}, DibCase{1, true}, DibCase{4, true}, DibCase{8, true},
                                         DibCase{24, true}, DibCase{32, true, true}),
                         [](const testing::TestParamInfo<DibCase>& info) {
                           // GoogleTest wants unique names made of letters, digits and
                           // underscores, so PrintTo's text with its commas cannot serve; one case
                           // becomes 32BitsTopDownAlpha.
                           return std::to_string(info.param.bitsPerPixel) + "Bits" +
                                  (info.param.topDown ? "TopDown" : "") + (info.param.alpha ? "Alpha" : "");
                         });

TEST(ImageDecodeIcon, DecodesEveryDepthWithItsMask) {
  // Icons are always stored bottom row first.
  for (const DibCase c : {DibCase{1}, DibCase{4}, DibCase{8}, DibCase{24}, DibCase{32}, DibCase{32, false, true}}) {
    SCOPED_TRACE(c.bitsPerPixel);
    EXPECT_TRUE(SamePixels(ui::DecodeImage(MakeIco(c)), ExpectedDib(c, true)));
  }
}

TEST(ImageDecodeIcon, PicksTheLargestThenDeepestPictureThatIsNoPng) {
  const DibCase deep{8};
  // The 32-bit picture is deeper but just 7 wide, the 4-bit one has the winning size but less
  // depth, and the PNG's 0 x 0 stands for 256 x 256, the largest of all. The 8-bit picture has to
  // win.
  const Bytes ico = MakeIco({{7, kDibHeight, 0, 32, MakeDib({32, false, true}, true)},
                             {kDibWidth, kDibHeight, 16, 4, MakeDib({4}, true)},
                             {0, 0, 0, 32, kPng},
                             {kDibWidth, kDibHeight, 0, 8, MakeDib(deep, true)}});
  EXPECT_TRUE(SamePixels(ui::DecodeImage(ico), ExpectedDib(deep, true)));

  EXPECT_TRUE(ui::DecodeImage(MakeIco({{0, 0, 0, 32, kPng}})).pixels.empty()) << "PNG icons are not decoded";
}

// --- damaged files ----------------------------------------------------------------

Bytes Patched(Bytes bytes, std::size_t at, std::uint32_t value, int size) {
  // Overwrites bytes in place, low byte first, and works on a copy, so one sound file serves many
  // cases. The patch must lie within the file.
  Bytes patch;
  Put(patch, value, size);
  std::copy(patch.begin(), patch.end(), bytes.begin() + at);
  return bytes;
}
Bytes Cut(Bytes bytes, std::size_t count) {
  bytes.resize(bytes.size() - count);
  return bytes;
}

TEST(ImageDecodeDamaged, GivesAnEmptyBitmap) {
  // The files the damaged ones start from are sound.
  ASSERT_EQ(ui::DecodeImage(GifWithCodes(1, {4, 1, 5})).pixels, std::vector<std::uint32_t>{0xFFFFFFFF});
  const Bytes bmp = MakeBmp({8}), ico = MakeIco(DibCase{4});
  ASSERT_EQ(ui::DecodeImage(bmp).width, kDibWidth);
  ASSERT_EQ(ui::DecodeImage(ico).width, kDibWidth);
  const std::size_t dib = 14;  // where a BMP's picture header starts

  // Each case spoils one property of a sound file. In the GIFs, 6 is the screen size and 24 the
  // frame size. From a BMP's picture header, 4 is the width, 8 the height, 14 the depth, 16 the
  // compression and 32 the colours used. In an icon, 14 and 18 hold the first picture's length and
  // offset, and 22 is where that picture starts. The icon without its mask also has its stored
  // length reduced, so the missing mask is the fault and not an overrun.
  const std::pair<const char*, Bytes> cases[] = {
      {"nothing", {}},
      {"an unknown format", Bytes{'P', '6', ' ', '1', ' ', '1'}},
      {"a GIF signature alone", Bytes{'G', 'I', 'F', '8', '9', 'a'}},
      {"GIF code beyond the table", GifWithCodes(2, {4, 1, 7, 5})},
      {"GIF starting on a table code", GifWithCodes(1, {4, 6, 5})},
      {"GIF ending before every pixel", GifWithCodes(2, {4, 1, 5})},
      {"GIF codes running out", GifWithCodes(2, {4, 1})},
      {"GIF index outside the colour table", GifWithCodes(1, {4, 3, 5})},
      {"GIF without a colour table", GifWithCodes(1, {4, 1, 5}, 0x00)},
      {"GIF code size above 8", GifWithCodes(1, {4, 1, 5}, 0x80, 9)},
      {"GIF code size below 2", GifWithCodes(1, {4, 1, 5}, 0x80, 1)},
      {"GIF screen of no size", Patched(GifWithCodes(1, {4, 1, 5}), 6, 0, 4)},
      {"GIF frame of no size", Patched(GifWithCodes(1, {4, 1, 5}), 6 + 7 + 6 + 5, 0, 4)},
      {"GIF without the end of its code blocks", Cut(GifWithCodes(1, {4, 1, 5}), 2)},
      {"GIF trailer before any frame", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B}},
      {"BMP run-length coded", Patched(bmp, dib + 16, 1, 4)},
      {"BMP of 16 bits", Patched(bmp, dib + 14, 16, 2)},
      {"BMP with the old short header", Patched(bmp, dib, 12, 4)},
      {"BMP of no width", Patched(bmp, dib + 4, 0, 4)},
      {"BMP of the most negative height", Patched(bmp, dib + 8, 0x80000000, 4)},
      {"BMP of a huge size", Patched(Patched(bmp, dib + 4, 1 << 20, 4), dib + 8, 1 << 20, 4)},
      {"BMP rows beyond the file", Patched(bmp, 10, 0xFFFFFFF0, 4)},
      {"BMP index beyond the colours used", Patched(bmp, dib + 32, 4, 4)},
      {"BMP of more than 256 colours", Patched(bmp, dib + 32, 300, 4)},
      {"BMP cut short", Cut(bmp, 1)},
      {"icon without pictures", Patched(ico, 4, 0, 2)},
      {"icon picture beyond the file", Patched(ico, 6 + 12, 0xFFFFFFF0, 4)},
      {"icon picture overrunning the file", Patched(ico, 6 + 8, 0xFFFFFFF0, 4)},
      {"icon of negative height", Patched(ico, 22 + 8, static_cast<std::uint32_t>(-2 * kDibHeight), 4)},
      {"icon without its mask", Patched(Cut(ico, 4 * kDibHeight), 6 + 8, ico.size() - 22 - 4 * kDibHeight, 4)},
  };
  for (const auto& [name, file] : cases) {
    EXPECT_TRUE(ui::DecodeImage(file).pixels.empty()) << name;
  }
}

// Every cut and many random byte changes of real pictures, under the
// sanitizers: a damaged file gives a whole picture or nothing, never a read
// outside the bytes, and a cut one always gives nothing.
TEST(ImageDecodeDamaged, SurvivesCutAndCorruptedPictures) {
  std::vector<std::pair<std::string, Bytes>> files;
  for (const embedded::File* file : BuiltInPictures()) {
    files.emplace_back(file->path, Bytes(file->bytes.begin(), file->bytes.end()));
  }
  files.emplace_back("interlaced GIF", MakeGif({.name = "", .width = 30, .height = 20, .interlaced = true}));
  files.emplace_back("1-bit BMP", MakeBmp({1, true}));
  files.emplace_back("32-bit icon", MakeIco(DibCase{32, false, true}));

  // A fixed seed repeats the same damage on each run, so a failure can be reproduced.
  std::mt19937 random(2024);
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const bool gif = bytes[0] == 'G';
    const std::size_t whole = gif ? bytes.size() - 1 : bytes.size();  // a GIF's trailer is not needed
    // The step grows with the file: below 97 bytes each length is tried, and a larger file gets at
    // most 97 cuts.
    for (std::size_t length = 0; length < whole; length += 1 + bytes.size() / 97) {
      EXPECT_TRUE(ui::DecodeImage(std::span(bytes).first(length)).pixels.empty()) << "cut to " << length;
    }
    for (int round = 0; round < 60; ++round) {
      Bytes damaged = bytes;
      // One to four bytes change per round. Even rounds stay within the first 1100 bytes; odd ones
      // reach the whole file.
      for (int changes = 1 + round % 4; changes > 0; --changes) {
        // Mostly in the headers and tables, where damage matters most.
        const std::size_t limit = round % 2 ? damaged.size() : std::min<std::size_t>(damaged.size(), 1100);
        damaged[random() % limit] = static_cast<std::uint8_t>(random());
      }
      const ui::Bitmap bitmap = ui::DecodeImage(damaged);
      // Damage may still leave a decodable picture, so the content is not checked, just that the
      // pixel count fits the stated size. An empty bitmap passes as 0 x 0.
      EXPECT_EQ(bitmap.pixels.size(), static_cast<std::size_t>(bitmap.width) * bitmap.height);
    }
  }
}

}  // namespace
