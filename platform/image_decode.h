#pragma once
// Decoders for the three picture formats built into the game: GIF (first
// frame), BMP and classic BMP-in-ICO icons. Each reads whole file bytes,
// never beyond them, and gives an empty bitmap for anything damaged.

#include <cstdint>
#include <span>

#include "platform/bitmap.h"

namespace ui {

Bitmap DecodeGif(std::span<const std::uint8_t> file);
Bitmap DecodeBmp(std::span<const std::uint8_t> file);
Bitmap DecodeIco(std::span<const std::uint8_t> file);

}  // namespace ui
