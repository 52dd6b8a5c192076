#pragma once
// Files built into the program by tools/embed: each table lists the files of
// one folder by their path relative to it.

#include <cstdint>
#include <span>
#include <string_view>

namespace embedded {

struct File {
  std::string_view path;
  std::span<const std::uint8_t> bytes;
};

}  // namespace embedded

std::span<const embedded::File> EmbeddedAssets();  // assets/sounds
