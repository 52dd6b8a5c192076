#pragma once
// A picture: an immutable image object with an identity. Assigning a picture
// from one element to another shares the object, and the game recognises a
// picture by `==` on PictureRef, which compares the objects, never pixels.

#include <memory>
#include <span>
#include <string>

#include "platform/ui/bitmap.h"

namespace ui {

class Picture {
 public:
  // Pixels that live as long as the program (baked in at build time), shared
  // by every picture loaded from the same file; each Picture is still its
  // own object. `finer`, when it has pixels, is the same picture drawn at
  // twice the size, shown on displays of an even scale.
  Picture(std::string name, PixelView pixels, PixelView finer = {});
  // Pixels made at run time, kept alive by the pictures that share them.
  Picture(std::string name, std::shared_ptr<const Bitmap> pixels);

  const std::string& Name() const { return name_; }
  // The size in layout pixels: the natural drawing has one pixel to a layout
  // pixel.
  int Width() const { return view_.physicalWidth; }
  int Height() const { return view_.physicalHeight; }
  const PixelView& Pixels() const { return view_; }
  // The pixels to draw on a display of `scale` physical pixels to a layout
  // pixel: the finer drawing where each of its pixels makes whole blocks
  // there, else the natural one.
  const PixelView& PixelsFor(int scale) const {
    return finer_.physicalWidth > 0 && scale % finer_.scale == 0 ? finer_ : view_;
  }

 private:
  std::string name_;
  std::shared_ptr<const Bitmap> owned_;
  PixelView view_;
  PixelView finer_;
};

using PictureRef = std::shared_ptr<const Picture>;

}  // namespace ui
