#pragma once
// The program's built-in files: the sound clips as resources found by number
// and type name, and the pictures by screen and element.

#include <cstdint>
#include <span>
#include <string_view>

namespace media {

// The whole bytes of the resource `id` of type `type` ("ATM_SOUND"), or an
// empty span when there is none.
std::span<const std::uint8_t> FindResource(int id, std::string_view type);

// The bytes of a built-in file by its path under assets/
// ("pictures/Form1/Picture3.bmp", "sounds/61.wav"), or an empty span.
std::span<const std::uint8_t> Asset(std::string_view path);

}  // namespace media
