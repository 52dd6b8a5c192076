#include "platform/image_decode.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

namespace ui {

namespace {

using Bytes = std::span<const std::uint8_t>;

// Far beyond any picture of the game; keeps a damaged header from asking
// for gigabytes.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 24;

// Little-endian reads from a span. A read past the end gives zeros and
// clears ok(), so a decoder checks once after a group of reads.
class ByteReader {
 public:
  explicit ByteReader(Bytes bytes) : bytes_(bytes) {}

  bool ok() const { return ok_; }
  std::size_t pos() const { return pos_; }

  Bytes Take(std::size_t n) {
    if (!ok_ || n > bytes_.size() - pos_) {
      ok_ = false;
      return {};
    }
    const Bytes taken = bytes_.subspan(pos_, n);
    pos_ += n;
    return taken;
  }
  void Skip(std::size_t n) { Take(n); }
  void Seek(std::size_t pos) {
    if (pos > bytes_.size()) ok_ = false;
    if (ok_) pos_ = pos;
  }
  std::uint8_t U8() {
    const Bytes b = Take(1);
    return ok_ ? b[0] : 0;
  }
  std::uint16_t U16() {
    const std::uint16_t low = U8();
    return static_cast<std::uint16_t>(low | U8() << 8);
  }
  std::uint32_t U32() {
    const std::uint32_t low = U16();
    return low | std::uint32_t{U16()} << 16;
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }

 private:
  Bytes bytes_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

bool StartsWith(Bytes bytes, std::string_view magic) {
  return bytes.size() >= magic.size() &&
         std::equal(magic.begin(), magic.end(), bytes.begin(),
                    [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; });
}

bool SizeOk(std::int64_t width, std::int64_t height) { return width > 0 && height > 0 && width * height <= kMaxPixels; }

std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r << 16 | g << 8 | b; }

// --- GIF ----------------------------------------------------------------

struct ColourTable {
  std::array<std::uint32_t, 256> argb{};
  int size = 0;
};

// Reads the table that `flags` (of the screen or of a frame) announces.
ColourTable ReadColourTable(ByteReader& in, std::uint8_t flags) {
  ColourTable table;
  if (!(flags & 0x80)) return table;
  table.size = 2 << (flags & 7);
  for (int i = 0; i < table.size; ++i) {
    const std::uint8_t r = in.U8(), g = in.U8(), b = in.U8();
    table.argb[i] = 0xFF000000 | Rgb(r, g, b);
  }
  return table;
}

// Joins a chain of sub-blocks: a length byte and that many bytes, up to a
// length of zero.
std::vector<std::uint8_t> ReadSubBlocks(ByteReader& in) {
  std::vector<std::uint8_t> data;
  while (in.ok()) {
    const std::uint8_t length = in.U8();
    if (length == 0) break;
    const Bytes block = in.Take(length);
    data.insert(data.end(), block.begin(), block.end());
  }
  return data;
}

// Expands the LZW codes of one frame into exactly `count` colour indices;
// false when the codes are damaged or stop short.
bool ExpandLzw(Bytes codes, int minCodeSize, std::size_t count, std::vector<std::uint8_t>& out) {
  constexpr int kTableSize = 4096;
  const int clear = 1 << minCodeSize, end = clear + 1;
  std::array<std::uint16_t, kTableSize> prefix{};
  std::array<std::uint8_t, kTableSize> suffix{};
  std::array<std::uint8_t, kTableSize> expansion{};  // one code's indices, last first
  int width = minCodeSize + 1, next = end + 1, prev = -1;
  std::uint32_t bitBuffer = 0;
  int bits = 0;
  std::size_t at = 0;
  out.clear();
  while (out.size() < count) {
    while (bits < width) {
      if (at == codes.size()) return false;
      bitBuffer |= std::uint32_t{codes[at++]} << bits;
      bits += 8;
    }
    const int code = static_cast<int>(bitBuffer & ((1u << width) - 1));
    bitBuffer >>= width;
    bits -= width;
    if (code == clear) {
      width = minCodeSize + 1;
      next = end + 1;
      prev = -1;
      continue;
    }
    if (code == end || code > next || (prev < 0 && code >= clear)) return false;

    // The one code not yet in the table stands for the previous string
    // followed by that string's own first index.
    int c = code == next ? prev : code;
    int length = 0;
    while (c >= clear) {
      expansion[length++] = suffix[c];
      c = prefix[c];
    }
    const auto first = static_cast<std::uint8_t>(c);
    expansion[length++] = first;
    while (length > 0 && out.size() < count) out.push_back(expansion[--length]);
    if (code == next && out.size() < count) out.push_back(first);

    if (prev >= 0 && next < kTableSize) {
      prefix[next] = static_cast<std::uint16_t>(prev);
      suffix[next] = first;
      if (++next == 1 << width && width < 12) ++width;
    }
    prev = code;
  }
  return true;
}

// Interlaced frames store rows 0, 8, 16.. then 4, 12.. then 2, 6.. then 1, 3..
int InterlacedRow(int row, int height) {
  constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 3; ++pass) {
    const int rows = (height - kStart[pass] + kStep[pass] - 1) / kStep[pass];
    if (row < rows) return kStart[pass] + row * kStep[pass];
    row -= rows;
  }
  return 1 + row * 2;
}

Bitmap DecodeGifFrame(ByteReader& in, const ColourTable& global, int transparent, int screenWidth, int screenHeight) {
  const int left = in.U16(), top = in.U16(), width = in.U16(), height = in.U16();
  const std::uint8_t flags = in.U8();
  const ColourTable local = ReadColourTable(in, flags);
  const ColourTable& colours = (flags & 0x80) ? local : global;
  const int minCodeSize = in.U8();
  const std::vector<std::uint8_t> codes = ReadSubBlocks(in);
  if (!in.ok() || minCodeSize < 2 || minCodeSize > 8 || !SizeOk(width, height)) return {};

  std::vector<std::uint8_t> indices;
  if (!ExpandLzw(codes, minCodeSize, static_cast<std::size_t>(width) * height, indices)) return {};

  const bool interlaced = flags & 0x40;
  Bitmap canvas(screenWidth, screenHeight, 0);
  const std::uint8_t* index = indices.data();
  for (int row = 0; row < height; ++row) {
    const int y = top + (interlaced ? InterlacedRow(row, height) : row);
    for (int x = left; x < left + width; ++x, ++index) {
      if (*index >= colours.size) return {};
      if (*index != transparent && x < screenWidth && y < screenHeight) canvas.At(x, y) = colours.argb[*index];
    }
  }
  return canvas;
}

// --- BMP and icons ------------------------------------------------------------

// A BITMAPINFOHEADER picture at `headerAt`: header, colour table, then rows
// padded to four bytes, bottom row first unless the height is negative. The
// rows start at `pixelsAt`, or right after the colour table. In an icon the
// height counts the colour rows and, below them, a 1-bit AND mask whose set
// bits let the screen show through.
Bitmap DecodeDib(Bytes bytes, std::size_t headerAt, std::optional<std::size_t> pixelsAt, bool icon) {
  ByteReader in(bytes);
  in.Skip(headerAt);
  const std::uint32_t headerSize = in.U32();
  const std::int64_t width = in.I32();
  std::int64_t height = in.I32();
  in.Skip(2);  // planes
  const int bitsPerPixel = in.U16();
  const std::uint32_t compression = in.U32();
  in.Skip(12);  // image size and resolution
  const std::uint32_t coloursUsed = in.U32();
  const bool topDown = height < 0 && !icon;
  if (icon) height /= 2;
  if (topDown) height = -height;
  const bool knownDepth =
      bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 24 || bitsPerPixel == 32;
  if (!in.ok() || headerSize < 40 || compression != 0 || !knownDepth || !SizeOk(width, height)) return {};

  const bool indexed = bitsPerPixel <= 8;
  const std::uint32_t tableSize = indexed && coloursUsed == 0 ? 1u << bitsPerPixel : coloursUsed;
  if (indexed && tableSize > 1u << bitsPerPixel) return {};
  std::array<std::uint32_t, 256> colours{};
  in.Seek(headerAt + headerSize);
  if (indexed) {
    for (std::uint32_t i = 0; i < tableSize; ++i) {
      const std::uint8_t b = in.U8(), g = in.U8(), r = in.U8();
      in.Skip(1);
      colours[i] = Rgb(r, g, b);
    }
  } else {
    in.Skip(std::size_t{tableSize} * 4);
  }
  if (pixelsAt) in.Seek(*pixelsAt);
  const std::size_t stride = (width * bitsPerPixel + 31) / 32 * 4, maskStride = (width + 31) / 32 * 4;
  const Bytes rows = in.Take(stride * height);
  const Bytes mask = icon ? in.Take(maskStride * height) : Bytes{};
  if (!in.ok()) return {};

  // Colours first, alpha 0; the alpha channel of 32-bit pictures is kept.
  Bitmap out(static_cast<int>(width), static_cast<int>(height));
  bool hasAlpha = false;
  for (int row = 0; row < out.height; ++row) {
    const std::uint8_t* line = rows.data() + row * stride;
    std::uint32_t* pixel = &out.At(0, topDown ? row : out.height - 1 - row);
    for (int x = 0; x < out.width; ++x, ++pixel) {
      if (bitsPerPixel == 24) {
        *pixel = Rgb(line[3 * x + 2], line[3 * x + 1], line[3 * x]);
      } else if (bitsPerPixel == 32) {
        *pixel = std::uint32_t{line[4 * x + 3]} << 24 | Rgb(line[4 * x + 2], line[4 * x + 1], line[4 * x]);
        hasAlpha = hasAlpha || line[4 * x + 3] != 0;
      } else {
        const int bit = x * bitsPerPixel;
        const unsigned index = (line[bit / 8] >> (8 - bitsPerPixel - bit % 8)) & ((1u << bitsPerPixel) - 1);
        if (index >= tableSize) return {};
        *pixel = colours[index];
      }
    }
  }
  if (hasAlpha) return out;

  // No alpha channel (or one left all zero): opaque, except where an icon's
  // mask is set.
  for (int row = 0; row < out.height; ++row) {
    const std::uint8_t* maskLine = icon ? mask.data() + row * maskStride : nullptr;
    std::uint32_t* pixel = &out.At(0, topDown ? row : out.height - 1 - row);
    for (int x = 0; x < out.width; ++x, ++pixel) {
      const bool seeThrough = maskLine && (maskLine[x / 8] >> (7 - x % 8) & 1);
      *pixel = seeThrough ? *pixel & 0x00FFFFFF : *pixel | 0xFF000000;
    }
  }
  return out;
}

}  // namespace

Bitmap DecodeGif(Bytes file) {
  ByteReader in(file);
  const Bytes signature = in.Take(6);
  if (!StartsWith(signature, "GIF87a") && !StartsWith(signature, "GIF89a")) return {};
  const int screenWidth = in.U16(), screenHeight = in.U16();
  const std::uint8_t screenFlags = in.U8();
  in.Skip(2);  // background colour and aspect ratio: the canvas starts transparent
  const ColourTable global = ReadColourTable(in, screenFlags);
  if (!SizeOk(screenWidth, screenHeight)) return {};

  int transparent = -1;
  while (in.ok()) {
    const std::uint8_t block = in.U8();
    if (block == 0x2C) return DecodeGifFrame(in, global, transparent, screenWidth, screenHeight);
    if (block != 0x21) break;  // the trailer, or damage, before any frame
    const std::uint8_t label = in.U8();
    const std::vector<std::uint8_t> data = ReadSubBlocks(in);
    if (label == 0xF9 && data.size() >= 4) transparent = (data[0] & 1) ? data[3] : -1;
  }
  return {};
}

Bitmap DecodeBmp(Bytes file) {
  ByteReader in(file);
  const Bytes magic = in.Take(2);
  in.Skip(8);  // file size and reserved
  const std::uint32_t pixelsAt = in.U32();
  if (!in.ok() || !StartsWith(magic, "BM")) return {};
  return DecodeDib(file, in.pos(), pixelsAt, false);
}

Bitmap DecodeIco(Bytes file) {
  ByteReader in(file);
  const int reserved = in.U16(), type = in.U16(), count = in.U16();
  if (!in.ok() || reserved != 0 || type != 1) return {};

  // The largest picture, then the deepest; PNG pictures are passed over.
  Bytes best;
  std::tuple bestScore{-1, 0, 0};
  for (int i = 0; i < count; ++i) {
    const int width = in.U8(), height = in.U8(), colours = in.U8();
    in.Skip(3);  // reserved and planes
    const int bitsPerPixel = in.U16();
    const std::uint32_t size = in.U32(), offset = in.U32();
    if (!in.ok() || offset > file.size() || size > file.size() - offset) return {};
    const Bytes image = file.subspan(offset, size);
    if (StartsWith(image, "\x89PNG")) continue;
    // A size or colour count of 0 stands for 256.
    const std::tuple score{(width ? width : 256) * (height ? height : 256), bitsPerPixel, colours ? colours : 256};
    if (score > bestScore) {
      best = image;
      bestScore = score;
    }
  }
  return DecodeDib(best, 0, std::nullopt, true);
}

}  // namespace ui
