#include "platform/screen.h"

#include "platform/app.h"
#include "platform/geometry.h"

namespace ui {

Screen::Screen(App& app, std::string name) : app_(app), name_(std::move(name)) {}

Screen::~Screen() = default;

void Screen::Load() {
  if (elements_ || loading_) return;
  loading_ = true;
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

void Screen::PaintPicture(const PictureRef& picture, float x, float y) {
  if (!picture) return;
  if (!AutoRedraw && (app_.FrontScreen() != this)) return;
  const int w = TwipsToPixels(app_.ScreenWidth()), h = TwipsToPixels(app_.ScreenHeight());
  if (paint_.width != w || paint_.height != h) paint_ = Bitmap(w, h, 0);
  paint_.Blend(picture->Pixels(), TwipsToPixels(x), TwipsToPixels(y));
  if (app_.FrontScreen() == this) app_.MarkDirty();
}

void Screen::ClearPaint() {
  if (AutoRedraw) return;
  paint_ = Bitmap();
}

}  // namespace ui
