#pragma once
// A ring drawn just inside its element's rectangle, over whatever lies
// below, to show where a gamepad's presses act. It takes no mouse. It is
// drawn at the display's own resolution at every scale: its straight sides
// whole physical pixels, `kThickness` layout pixels wide, its rounded corners
// shaded pixel by pixel from the true curve, never enlarged from a drawing
// made for a smaller scale.

#include <cstdint>

#include "platform/ui/element.h"

namespace ui {

class FocusRing : public Element {
 public:
  using Element::Element;
  Property<std::uint32_t> Color{this, 0xFF3CFF64u};

  static constexpr int kThickness = 3;    // layout pixels
  static constexpr int kOuterRadius = 6;  // of the outer edge's corners, layout pixels

  bool TakesMouse() const override { return false; }
  void Draw(const Canvas& t, int ox, int oy, const PixelRect& clip) const override;
  // How much of the physical pixel (physicalX, physicalY) a ring round the
  // layout rectangle `r` covers at `scale`, from 0 to 1.
  static float Coverage(const PixelRect& r, int scale, int physicalX, int physicalY);
};

}  // namespace ui
