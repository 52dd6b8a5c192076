/*
 * Builds picture objects over the baked pixels: one pass through the table gathers both scales
 * under a single name, and ViewOf wraps whichever pixel form each entry has.
 */
#include "media/pictures.h"

#include <string>

#include "media/baked_pictures.h"

namespace media {

namespace {

ui::PixelView ViewOf(const BakedPicture& baked) {
  return baked.argb ? ui::PixelView(baked.width, baked.height, baked.argb, baked.scale)
                    : ui::PixelView(baked.width, baked.height, baked.indices, baked.palette, baked.scale);
}

}  // namespace

ui::PictureRef LoadPicture(std::string_view screen, std::string_view element) {
  const std::string name = std::string(screen) + "/" + std::string(element);
  const BakedPicture* natural = nullptr;
  const BakedPicture* finer = nullptr;
  for (const BakedPicture& baked : BakedPictures()) {
    if (baked.name != name) continue;
    (baked.scale == 1 ? natural : finer) = &baked;
  }
  // A finer drawing alone is not enough: without the scale 1 entry the result is null, while a
  // missing finer one just leaves an empty view.
  if (!natural) return nullptr;
  return std::make_shared<const ui::Picture>(std::string(screen) + "." + std::string(element), ViewOf(*natural),
                                             finer ? ViewOf(*finer) : ui::PixelView());
}

}  // namespace media
