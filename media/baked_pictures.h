#pragma once
// The pictures as tools/picturebake decoded them at build time: for each, its
// name ("Form111/Image5", its file's path under assets/pictures without the
// extension), its scale (1, or 2 for the finer drawing of the same picture
// at twice the size, from assets/pictures-2x), its size and its pixels, row
// by row: a byte per pixel into a palette of ARGB colours when the picture
// has at most 256 colours (every picture of the game has), ARGB otherwise.

#include <cstdint>
#include <span>
#include <string_view>

namespace media {

struct BakedPicture {
  std::string_view name;
  int scale;
  int width;
  int height;
  const std::uint32_t* argb;     // width * height, or null when indexed
  const std::uint8_t* indices;   // width * height, into
  const std::uint32_t* palette;  // the picture's colours
};

std::span<const BakedPicture> BakedPictures();

}  // namespace media
