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

// The layout is made for displays of 1024 x 768 pixels and more. On a much
// larger display (4K, or a desktop scaled 2x) every picture pixel becomes a
// block of scale x scale screen pixels, at the largest whole scale that still
// leaves 1024 x 768 pixels for the layout, so pictures stay crisp.
constexpr int kLayoutMinWidth = 1024;
constexpr int kLayoutMinHeight = 768;
inline int WholeScaleFor(int displayWidth, int displayHeight) {
  const int scale = std::min(displayWidth / kLayoutMinWidth, displayHeight / kLayoutMinHeight);
  return scale < 1 ? 1 : scale;
}

}  // namespace ui
