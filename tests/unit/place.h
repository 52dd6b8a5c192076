#pragma once
// Puts an element of a test's own screen at a place and size, in twips.

#include "platform/ui/element.h"

namespace test {

inline void Place(ui::Element& e, float left, float top, float width, float height) {
  e.Left = left;
  e.Top = top;
  e.Width = width;
  e.Height = height;
}

}  // namespace test
