#pragma once
// Text drawing for labels and tooltips, with the sans-serif faces built into
// the program (metrics compatible with the classic desktop sans face).

#include <cstdint>
#include <string_view>

#include "bitmap.h"

namespace ui {

struct TextSize {
  int width = 0;
  int height = 0;
};

// Sizes are in points at 96 dots per inch.
TextSize MeasureText(std::string_view text, float points, bool bold);
Bitmap RenderText(std::string_view text, float points, bool bold, std::uint32_t argb);

}  // namespace ui
