#include "media/pictures.h"

#include <string>

#include "media/baked_pictures.h"

namespace media {

ui::PictureRef LoadPicture(std::string_view screen, std::string_view element) {
  const std::string name = std::string(screen) + "/" + std::string(element);
  for (const BakedPicture& baked : BakedPictures()) {
    if (baked.name == name) {
      return std::make_shared<const ui::Picture>(std::string(screen) + "." + std::string(element),
                                                 ui::PixelView(baked.width, baked.height, baked.pixels));
    }
  }
  return nullptr;
}

}  // namespace media
