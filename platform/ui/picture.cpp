/*
 * Sets up a picture's view over either caller-kept pixels or a bitmap it shares.
 */
#include "platform/ui/picture.h"

#include <utility>

namespace ui {

Picture::Picture(std::string name, PixelView pixels, PixelView finer)
    : name_(std::move(name)), view_(pixels), finer_(finer) {}

Picture::Picture(std::string name, std::shared_ptr<const Bitmap> pixels)
    : name_(std::move(name)), owned_(std::move(pixels)) {
  // A null bitmap leaves view_ default-constructed.
  if (owned_) view_ = *owned_;
}

}  // namespace ui
