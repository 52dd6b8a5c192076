#pragma once
// The program's built-in files (tools/embed): the sound clips, found as
// resources by number and type name. The pictures are baked apart
// (media/pictures.h).

#include <cstdint>
#include <span>
#include <string_view>

namespace media {

// The whole bytes of the resource `id` of type `type` ("ATM_SOUND"), or an
// empty span when there is none.
std::span<const std::uint8_t> FindResource(int id, std::string_view type);

// The bytes of a built-in file by its path under assets/
// ("sounds/61.wav"), or an empty span.
std::span<const std::uint8_t> Asset(std::string_view path);

}  // namespace media
