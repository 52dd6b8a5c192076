#include "platform/ui/screen.h"

#include <algorithm>

#include "platform/ui/app.h"
#include "platform/ui/geometry.h"

namespace ui {

Screen::Screen(App& app, std::string name) : app_(app), name_(std::move(name)) {}

Screen::~Screen() = default;

void Screen::Load() {
  if (elements_ || loading_) return;
  loading_ = true;
  layoutRect_ = app_.DisplayRect();
  elements_ = CreateElements();
  elements_->screen_ = this;
  ++loadSerial_;
  loading_ = false;
  app_.ScreenLoaded(*this);
  Form_Load();
}

void Screen::Show() {
  Load();
  if (!elements_) return;  // closed again by a handler that ran during Load
  app_.ScreenShown(*this);
}

void Screen::Close() {
  // A close asked for while Unload runs (from a handler inside its yield)
  // is the same close: it does nothing more.
  if (!elements_ || unloading_) return;
  unloading_ = true;
  Form_Unload();
  unloading_ = false;
  if (!elements_) return;
  std::unique_ptr<ElementSet> gone = std::move(elements_);
  gone->screen_ = nullptr;
  app_.ScreenClosed(*this, std::move(gone));
}

// The layer holds only the rows of the display that painting has reached, so
// a screen that paints a small picture holds a band rather than a whole
// display. Rows span the display, so a picture painted further along the
// same rows (the about screen's sweep) needs no new layer.
void Screen::PaintPicture(const PictureRef& picture, float x, float y) {
  if (!picture) return;
  const bool front = app_.FrontScreen() == this;
  if (!AutoRedraw && !front) return;
  const PixelRect display = layoutRect_;
  const PixelRect at{TwipsToPixels(x), TwipsToPixels(y), picture->Width(), picture->Height()};
  const PixelRect painted = Intersect(at, display);
  if (painted.Empty()) return;
  // Painted as finely as the display shows it.
  const int scale = paint_.pixels.empty() ? app_.DisplayScale() : paint_.scale;
  if (!paintBounds_.Contains(painted)) {
    const PixelRect grown = Union(paintBounds_, {display.x, painted.y, display.w, painted.h});
    Bitmap layer = Bitmap::OfLayout(grown.w, grown.h, scale);
    if (!paint_.pixels.empty()) {
      std::copy(paint_.pixels.begin(), paint_.pixels.end(), &layer.PhysicalAt(0, (paintBounds_.y - grown.y) * scale));
    }
    paint_ = std::move(layer);
    paintBounds_ = grown;
  }
  if (paint_.Blend(picture->PixelsFor(scale), at.x - paintBounds_.x, at.y - paintBounds_.y) && front) {
    app_.Damage(painted);
  }
}

void Screen::ClearPaint() {
  if (AutoRedraw) return;
  if (app_.FrontScreen() == this) app_.Damage(paintBounds_);
  paint_ = Bitmap();
  paintBounds_ = PixelRect();
}

}  // namespace ui
