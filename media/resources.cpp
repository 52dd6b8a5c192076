/*
 * Finds built-in files by exact path in a linear search; sound resources are numbered file names
 * on top of that.
 */
#include "media/resources.h"

#include <string>

#include "platform/ui/embedded.h"

namespace media {

std::span<const std::uint8_t> Asset(std::string_view path) {
  for (const auto& f : EmbeddedAssets()) {
    if (f.path == path) return f.bytes;
  }
  return {};
}

std::span<const std::uint8_t> FindResource(int id, std::string_view type) {
  // Other types find nothing, whatever the id.
  if (type != "ATM_SOUND") return {};
  return Asset("sounds/" + std::to_string(id) + ".wav");
}

}  // namespace media
