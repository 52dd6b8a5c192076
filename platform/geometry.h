#pragma once
// Twips and pixels: 15 twips to a pixel. A position that falls on half a
// pixel is drawn on the pixel whose centre it reaches, and the pointer's
// position is the centre of its pixel, so what is drawn is what is hit.

#include <cmath>

namespace ui {

constexpr float kTwipsPerPixel = 15.0f;

inline int TwipsToPixels(float twips) { return static_cast<int>(std::ceil(twips / kTwipsPerPixel - 0.5f)); }
inline float PixelCentreToTwips(int pixel) { return (static_cast<float>(pixel) + 0.5f) * kTwipsPerPixel; }

}  // namespace ui
