#include "media/pictures.h"

#include <map>
#include <memory>
#include <string>

#include "media/resources.h"
#include "platform/bitmap.h"

namespace media {

namespace {

// Finds the file of a catalogue picture: GIF, then BMP, then icon.
std::pair<std::string, std::span<const std::uint8_t>> FindFile(std::string_view screen, std::string_view element) {
  for (const char* ext : {".gif", ".bmp", ".ico"}) {
    std::string path = "pictures/" + std::string(screen) + "/" + std::string(element) + ext;
    auto bytes = Asset(path);
    if (!bytes.empty()) return {path, bytes};
  }
  return {};
}

}  // namespace

ui::PictureRef LoadPicture(std::string_view screen, std::string_view element) {
  // Decoded once per file; every call still returns a new picture object.
  static std::map<std::string, std::shared_ptr<const ui::Bitmap>> decoded;
  auto [path, bytes] = FindFile(screen, element);
  if (bytes.empty()) return nullptr;
  auto& pixels = decoded[path];
  if (!pixels) {
    auto bitmap = std::make_shared<ui::Bitmap>(ui::DecodeImage(bytes));
    if (bitmap->pixels.empty()) return nullptr;
    pixels = bitmap;
  }
  return std::make_shared<const ui::Picture>(std::string(screen) + "." + std::string(element), pixels);
}

}  // namespace media
