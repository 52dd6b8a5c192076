#include "media/pictures.h"

#include <string>

#include "media/baked_pictures.h"

namespace media {

ui::PictureRef LoadPicture(std::string_view screen, std::string_view element) {
  const std::string name = std::string(screen) + "/" + std::string(element);
  for (const BakedPicture& baked : BakedPictures()) {
    if (baked.name == name) {
      const ui::PixelView pixels = baked.argb ? ui::PixelView(baked.width, baked.height, baked.argb)
                                              : ui::PixelView(baked.width, baked.height, baked.indices, baked.palette);
      return std::make_shared<const ui::Picture>(std::string(screen) + "." + std::string(element), pixels);
    }
  }
  return nullptr;
}

}  // namespace media
