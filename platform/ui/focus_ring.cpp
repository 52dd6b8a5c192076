/*
 * Draws a rounded ring by working out how much of each physical pixel it covers. Draw rounds the
 * element's twips to layout pixels, clips to the canvas and blends Color in by that share.
 * Coverage takes the share of an inner rounded rectangle away from that of the outer one, both
 * found from the same signed distance.
 */
#include "platform/ui/focus_ring.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/geometry.h"

namespace ui {

namespace {

// Signed distance from (x, y) to the edge of the rectangle (x0, y0)-(x1, y1)
// with corners rounded by `radius`: negative inside.
float RoundedDistance(float x, float y, float x0, float y0, float x1, float y1, float radius) {
  // qx and qy are measured from the centre of the nearest corner's arc. Where both are positive
  // the arc decides the distance, elsewhere the nearest straight edge.
  const float qx = std::abs(x - (x0 + x1) / 2) - ((x1 - x0) / 2 - radius);
  const float qy = std::abs(y - (y0 + y1) / 2) - ((y1 - y0) / 2 - radius);
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// A pixel whose centre lies half a pixel inside an edge is wholly covered,
// one whose centre lies on it half.
float Inside(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

}  // namespace

float FocusRing::Coverage(const PixelRect& r, int scale, int physicalX, int physicalY) {
  const auto s = static_cast<float>(scale);
  const float x = static_cast<float>(physicalX) + 0.5f, y = static_cast<float>(physicalY) + 0.5f;
  const float x0 = static_cast<float>(r.x) * s, y0 = static_cast<float>(r.y) * s;
  const float x1 = static_cast<float>(r.x + r.w) * s, y1 = static_cast<float>(r.y + r.h) * s;
  const float width = kThickness * s, outerRadius = kOuterRadius * s;
  const float outer = Inside(RoundedDistance(x, y, x0, y0, x1, y1, outerRadius));
  const float hole = Inside(
      RoundedDistance(x, y, x0 + width, y0 + width, x1 - width, y1 - width, std::max(outerRadius - width, 0.0f)));
  // At scale 1 with the left edge at 0, away from the corners, pixel 2 has outer 1 and hole 0, so
  // it is covered; pixel 3 has 1 and 1, so it is not.
  return std::clamp(outer - hole, 0.0f, 1.0f);
}

void FocusRing::Draw(const Canvas& t, int ox, int oy, const PixelRect& clip) const {
  const int x0 = TwipsToPixels(Left), y0 = TwipsToPixels(Top);
  // Each edge is rounded on its own and the size is their difference, so the far edge lands where
  // its own position rounds to.
  const PixelRect r{ox + x0, oy + y0, TwipsToPixels(Left + Width) - x0, TwipsToPixels(Top + Height) - y0};
  const PhysicalRect area =
      Intersect(ToPhysical(Intersect(clip, r), t.scale), PhysicalRect{0, 0, t.physicalWidth, t.physicalHeight});
  if (area.Empty()) return;
  const std::uint32_t color = Color;
  const float alpha = static_cast<float>(color >> 24) / 255.0f;
  for (int py = area.y; py < area.y + area.h; ++py) {
    for (int px = area.x; px < area.x + area.w; ++px) {
      const float a = Coverage(r, t.scale, px, py) * alpha;
      if (a <= 0) continue;
      std::uint32_t& d = t.PhysicalAt(px, py);
      std::uint32_t mixed = 0xFF000000u;
      for (int shift = 0; shift <= 16; shift += 8) {
        const auto from = static_cast<float>((color >> shift) & 0xFF), under = static_cast<float>((d >> shift) & 0xFF);
        // Half coverage of an opaque 255 over 0 gives 127.5, rounded to 128.
        mixed |= static_cast<std::uint32_t>(std::lround(from * a + under * (1 - a))) << shift;
      }
      d = mixed;
    }
  }
}

}  // namespace ui
