#pragma once
// The pictures as tools/picturebake decoded them at build time: for each, its
// name ("Form111/Image5", its file's path under assets/pictures without the
// extension), its size and its ARGB pixels, row by row.

#include <cstdint>
#include <span>
#include <string_view>

namespace media {

struct BakedPicture {
  std::string_view name;
  int width;
  int height;
  const std::uint32_t* pixels;  // width * height
};

std::span<const BakedPicture> BakedPictures();

}  // namespace media
