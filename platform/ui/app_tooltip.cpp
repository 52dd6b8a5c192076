#include "platform/ui/app.h"

#include <algorithm>

#include "platform/ui/element.h"
#include "platform/ui/geometry.h"
#include "platform/ui/screen.h"
#include "platform/ui/text.h"

// The tooltip: shown half a second after the pointer comes to rest on an
// element with a ToolTipText, for five seconds, on the front screen only.

namespace ui {

namespace {

constexpr std::int64_t kTooltipDelayUs = 500'000;
constexpr std::int64_t kTooltipShowUs = 5'000'000;

}  // namespace

void App::UpdateHover(Element* hit, Screen& screen) {
  if (hit == hover_ && &screen == hoverScreen_) return;
  HideTooltip();
  hover_ = hit;
  hoverScreen_ = hit ? &screen : nullptr;
  hoverSerial_ = screen.LoadSerial();
  tooltipDue_ = (hit && !hit->ToolTipText.get().empty()) ? NowUs() + kTooltipDelayUs : -1;
}

void App::HideTooltip() {
  tooltipHideDue_ = -1;
  if (!tooltipText_.empty()) {
    tooltipText_.clear();
    tooltip_ = Bitmap();
    DamageDisplay(tooltipRect_);
  }
}

bool App::UpdateTooltip() {
  const std::int64_t now = NowUs();
  if (tooltipHideDue_ >= 0 && now >= tooltipHideDue_) {
    HideTooltip();
    return true;
  }
  if (tooltipDue_ < 0 || now < tooltipDue_) return false;
  tooltipDue_ = -1;
  if (!hover_ || !hoverScreen_ || hoverScreen_ != FrontScreen() || hoverScreen_->LoadSerial() != hoverSerial_ ||
      !hover_->VisibleInTree() || hover_->ToolTipText.get().empty()) {
    return true;
  }
  HideTooltip();
  tooltipText_ = hover_->ToolTipText;
  tooltipHideDue_ = now + kTooltipShowUs;
  // A pale box with a black edge, below the pointer, or above it near the
  // bottom of the display; its text drawn as finely as the display shows it.
  const int s = DisplayScale();
  const Bitmap text = RenderText(tooltipText_, kTooltipPoints, false, 0xFF000000u, s);
  const int textW = (text.physicalWidth + text.scale - 1) / std::max(text.scale, 1);
  const int textH = (text.physicalHeight + text.scale - 1) / std::max(text.scale, 1);
  const int w = textW + 6, h = textH + 4;
  const PixelRect display = DisplayRect();
  int x = TwipsToPixels(pointerX_), y = TwipsToPixels(pointerY_) + 21;
  x = std::clamp(x, 0, std::max(0, display.w - w));
  if (y + h > display.h) y = TwipsToPixels(pointerY_) - h - 2;
  tooltip_ = Bitmap::OfLayout(w, h, s, 0xFF000000u);
  tooltip_.FillRect(1, 1, w - 2, h - 2, 0xFFFFFFE1u);
  tooltip_.Blend(text, 3, 2);
  tooltipRect_ = {x, y, w, h};
  DamageDisplay(tooltipRect_);
  return true;
}

}  // namespace ui
