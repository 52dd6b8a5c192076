#pragma once
// Twips and pixels: 15 twips to a pixel. A position that falls on half a
// pixel is drawn on the pixel whose centre it reaches, and the pointer's
// position is the centre of its pixel, so what is drawn is what is hit.

#include <algorithm>
#include <cmath>

namespace ui {

constexpr float kTwipsPerPixel = 15.0f;

inline int TwipsToPixels(float twips) { return static_cast<int>(std::ceil(twips / kTwipsPerPixel - 0.5f)); }
inline float PixelCentreToTwips(int pixel) { return (static_cast<float>(pixel) + 0.5f) * kTwipsPerPixel; }

// Screens are laid out in layout pixels, on a layout area of at least
// 960 x 540 of them: every screen of the game fits there. A display larger
// than twice that shows each layout pixel as a block of scale x scale
// physical pixels, at the largest whole scale that still leaves the layout
// area that much room, so the game fills a 1080p or 4K screen as it fills
// 1024 x 768 (docs/display-scale.md says what is drawn how at each scale).
constexpr int kLayoutMinWidth = 960;
constexpr int kLayoutMinHeight = 540;
inline int WholeScaleFor(int physicalWidth, int physicalHeight) {
  const int scale = std::min(physicalWidth / kLayoutMinWidth, physicalHeight / kLayoutMinHeight);
  return scale < 1 ? 1 : scale;
}

}  // namespace ui
