/*
 * Constructs a picture from its name and shared pixels.
 */
#include "platform/picture.h"

#include <utility>

namespace ui {

// Null `pixels` becomes an empty bitmap, since the accessors dereference `pixels_` directly.
Picture::Picture(std::string name, std::shared_ptr<const Bitmap> pixels)
    : name_(std::move(name)), pixels_(pixels ? std::move(pixels) : std::make_shared<const Bitmap>()) {}

}  // namespace ui
