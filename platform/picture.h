#pragma once
// A picture: an immutable image object with an identity. Assigning a picture
// from one element to another shares the object, and the game recognises a
// picture by `==` on PictureRef, which compares the objects, never pixels.

#include <memory>
#include <span>
#include <string>

#include "bitmap.h"

namespace ui {

class Picture {
 public:
  // `pixels` may be shared by several Picture objects (pictures loaded from
  // the same file by different screens); each Picture is still its own object.
  Picture(std::string name, std::shared_ptr<const Bitmap> pixels);

  const std::string& Name() const { return name_; }
  int WidthPixels() const { return pixels_->width; }
  int HeightPixels() const { return pixels_->height; }
  const Bitmap& Pixels() const { return *pixels_; }

 private:
  std::string name_;
  std::shared_ptr<const Bitmap> pixels_;
};

using PictureRef = std::shared_ptr<const Picture>;

}  // namespace ui
