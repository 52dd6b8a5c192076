/*
 * Places and draws the toolkit's elements and passes on changes to them. Positions are kept in
 * twips relative to the enclosing container's client area. Each visual element's Draw rounds its
 * rectangle to pixels, adds the origin handed down to it and narrows its own copy of the clip, so
 * siblings are unaffected; PictureBox passes both on to its children. Property changes travel the
 * other way, up the parent links to the screen and its app, so an element not yet stacked reports
 * nothing.
 */
#include "platform/element.h"

#include <map>
#include <tuple>

#include "platform/app.h"
#include "platform/geometry.h"
#include "platform/screen.h"
#include "platform/text.h"

namespace ui {

namespace {

// Pixel rectangle of an element whose container's client area starts at (ox, oy).
PixelRect RectOf(const Element& e, int ox, int oy) {
  // Both edges are rounded, not the width, so that neighbours sharing an edge in twips share it in
  // pixels. Left 5 and Width 20 give pixels 0 to 2, and an element starting at 25 begins at pixel
  // 2; 20 twips rounded alone would give one pixel and leave a gap.
  const int x0 = TwipsToPixels(e.Left), y0 = TwipsToPixels(e.Top);
  const int x1 = TwipsToPixels(e.Left + e.Width), y1 = TwipsToPixels(e.Top + e.Height);
  return {ox + x0, oy + y0, x1 - x0, y1 - y0};
}

// Intersects the rectangle (x, y, w, h) with the clip in place.
void Intersect(int& cx, int& cy, int& cw, int& ch, int x, int y, int w, int h) {
  // All four edges are worked out before the clip is overwritten, since the right and bottom ones
  // need the old origin. Rectangles that do not meet give a size of 0, not a negative one.
  const int x0 = std::max(cx, x), y0 = std::max(cy, y);
  const int x1 = std::min(cx + cw, x + w), y1 = std::min(cy + ch, y + h);
  cx = x0;
  cy = y0;
  cw = std::max(0, x1 - x0);
  ch = std::max(0, y1 - y0);
}

void DrawFrame(Bitmap& t, const PixelRect& r, std::uint32_t topLeft, std::uint32_t bottomRight, int inset) {
  const int x = r.x + inset, y = r.y + inset, w = r.w - 2 * inset, h = r.h - 2 * inset;
  if (w <= 0 || h <= 0) return;
  t.FillRect(x, y, w, 1, topLeft);
  t.FillRect(x, y, 1, h, topLeft);
  // Drawn last, so the bottom-right colour takes the two corners both pairs of lines share.
  t.FillRect(x, y + h - 1, w, 1, bottomRight);
  t.FillRect(x + w - 1, y, 1, h, bottomRight);
}

}  // namespace

void DrawChildren(const Container& c, Bitmap& target, int ox, int oy, int cx, int cy, int cw, int ch) {
  const auto& kids = c.Children();
  // Back to front: the first child in the list is painted last and ends up on top.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    const Element* e = *it;
    if (e->Visible && e->IsVisual()) e->Draw(target, ox, oy, cx, cy, cw, ch);
  }
}

// --- Element ---------------------------------------------------------------

Element::Element(std::string name) : name_(std::move(name)) {}

Screen* Element::OwnerScreen() const { return parent_ ? parent_->OwnerScreen() : nullptr; }

float Element::ScreenLeft() const {
  float x = Left;
  // Each step adds a container's client inset and then the position of the box that owns it. An
  // element at 30 in a bordered box at 150 gives 30 + 30 + 150 = 210 twips, before the outer
  // container's own inset.
  for (const Container* c = parent_; c; c = c->ParentElement() ? c->ParentElement()->parent_ : nullptr) {
    x += c->ClientLeft();
    if (const Element* box = c->ParentElement()) x += box->Left;
  }
  return x;
}

float Element::ScreenTop() const {
  float y = Top;
  for (const Container* c = parent_; c; c = c->ParentElement() ? c->ParentElement()->parent_ : nullptr) {
    y += c->ClientTop();
    if (const Element* box = c->ParentElement()) y += box->Top;
  }
  return y;
}

bool Element::VisibleInTree() const {
  // Looks at the enclosing elements only, not at whether the screen is in front; PaintPicture
  // checks that separately.
  for (const Element* e = this; e; e = e->parent_ ? e->parent_->ParentElement() : nullptr) {
    if (!e->Visible) return false;
  }
  return true;
}

void Element::Draw(Bitmap&, int, int, int, int, int, int) const {}

void Element::OnPropertySet(const void* property, bool changed) {
  if (!changed) return;
  Screen* screen = OwnerScreen();
  if (!screen) return;
  // The property is recognised by its member's address. Visibility has a report of its own.
  if (property == &Visible) {
    screen->app().ElementVisibilityChanged(*this);
  } else {
    screen->app().ElementChanged(*this);
  }
}

void Element::Changed() {
  if (Screen* screen = OwnerScreen()) screen->app().ElementChanged(*this);
}

// --- Container --------------------------------------------------------------

void Container::Stack(std::initializer_list<Element*> elements) {
  for (Element* e : elements) {
    e->parent_ = this;
    children_.push_back(e);
  }
}

// --- Image ------------------------------------------------------------------

void Image::OnPropertySet(const void* property, bool changed) {
  // Clearing the picture leaves the old size in place. A picture of 32 x 16 pixels makes the
  // element 480 x 240 twips.
  if (property == &Picture && changed && Picture.get()) {
    Width = static_cast<float>(Picture.get()->WidthPixels()) * kTwipsPerPixel;
    Height = static_cast<float>(Picture.get()->HeightPixels()) * kTwipsPerPixel;
  }
  Element::OnPropertySet(property, changed);
}

void Image::Draw(Bitmap& t, int ox, int oy, int cx, int cy, int cw, int ch) const {
  const PixelRect r = RectOf(*this, ox, oy);
  Intersect(cx, cy, cw, ch, r.x, r.y, r.w, r.h);
  if (const auto& pic = Picture.get()) t.Blend(pic->Pixels(), r.x, r.y, cx, cy, cw, ch);
  if (BorderStyle == 1) DrawFrame(t, r, 0xFFE0E0E0u, 0xFF808080u, 0);
}

// --- PictureBox -------------------------------------------------------------

PictureBox::PictureBox(std::string name) : Element(std::move(name)) {}

// The two pixels match the two nested frames Draw paints, at insets 0 and 1; change them together.
float PictureBox::ClientLeft() const { return BorderStyle == 1 ? 2 * kTwipsPerPixel : 0; }
float PictureBox::ClientTop() const { return ClientLeft(); }

void PictureBox::OnPropertySet(const void* property, bool changed) {
  if (property == &Visible && changed && !Visible) ClearPaint();
  Element::OnPropertySet(property, changed);
}

void PictureBox::ClearPaint() {
  const bool had = !paint_.pixels.empty();
  paint_ = Bitmap();
  // Nested boxes keep their own Visible when an outer one is hidden, so their painting has to be
  // cleared from here.
  for (Element* child : Children()) {
    if (auto* box = dynamic_cast<PictureBox*>(child)) box->ClearPaint();
  }
  if (had) Changed();
}

void PictureBox::PaintPicture(const PictureRef& picture, float x, float y) {
  Screen* screen = OwnerScreen();
  // Painting on a box that is hidden or not on the front screen is dropped, not saved for later.
  if (!picture || !screen || !VisibleInTree() || screen->app().FrontScreen() != screen) return;
  const int border = TwipsToPixels(ClientLeft());
  const PixelRect r = RectOf(*this, 0, 0);
  const int w = std::max(0, r.w - 2 * border), h = std::max(0, r.h - 2 * border);
  // Paintings pile up on one layer while the size stays the same; a new size starts again from a
  // transparent one.
  if (paint_.width != w || paint_.height != h) paint_ = Bitmap(w, h, 0);
  paint_.Blend(picture->Pixels(), TwipsToPixels(x), TwipsToPixels(y));
  Changed();
}

void PictureBox::Draw(Bitmap& t, int ox, int oy, int cx, int cy, int cw, int ch) const {
  const PixelRect r = RectOf(*this, ox, oy);
  Intersect(cx, cy, cw, ch, r.x, r.y, r.w, r.h);
  if (cw <= 0 || ch <= 0) return;
  t.FillRect(cx, cy, cw, ch, BackColor);
  const int border = TwipsToPixels(ClientLeft());
  if (BorderStyle == 1) {
    // A sunken steel frame, lit from the top left, that sits quietly on the
    // game's black screens.
    DrawFrame(t, r, 0xFF3A4150u, 0xFF8A94A8u, 0);
    DrawFrame(t, r, 0xFF1C2028u, 0xFF4C5566u, 1);
  }
  const int ix = r.x + border, iy = r.y + border;
  // From here the clip is the area inside the border, so pictures and children cannot cover the
  // frame. The painted layer goes on last, over the children.
  Intersect(cx, cy, cw, ch, ix, iy, r.w - 2 * border, r.h - 2 * border);
  if (const auto& pic = Picture.get()) t.Blend(pic->Pixels(), ix, iy, cx, cy, cw, ch);
  DrawChildren(*this, t, ix, iy, cx, cy, cw, ch);
  if (!paint_.pixels.empty()) t.Blend(paint_, ix, iy, cx, cy, cw, ch);
}

// --- Label ------------------------------------------------------------------

void Label::OnPropertySet(const void* property, bool changed) {
  // Fits before reporting, so the app hears of the change with the new size set. ForeColor is left
  // out because it does not affect the size.
  if (changed && AutoSize && (property == &Caption || property == &AutoSize || property == &FontSize ||
                              property == &FontBold)) {
    Fit();
  }
  Element::OnPropertySet(property, changed);
}

void Label::Fit() {
  const TextSize size = MeasureText(Caption.get(), FontSize, FontBold);
  Width = static_cast<float>(size.width) * kTwipsPerPixel;
  Height = static_cast<float>(size.height) * kTwipsPerPixel;
}

void Label::Draw(Bitmap& t, int ox, int oy, int cx, int cy, int cw, int ch) const {
  if (Caption.get().empty()) return;
  // Rendered text is kept per caption and font, since labels rarely change.
  static std::map<std::tuple<std::string, float, bool, std::uint32_t>, Bitmap> cache;
  // The colour belongs to the key because the kept pixels are already coloured; all labels share
  // the cache.
  auto key = std::make_tuple(Caption.get(), FontSize.get(), FontBold.get(), ForeColor.get());
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, RenderText(Caption.get(), FontSize, FontBold, ForeColor)).first;
  const PixelRect r = RectOf(*this, ox, oy);
  Intersect(cx, cy, cw, ch, r.x, r.y, r.w, r.h);
  t.Blend(it->second, r.x, r.y, cx, cy, cw, ch);
}

// --- GraphicalButton --------------------------------------------------------

void GraphicalButton::Draw(Bitmap& t, int ox, int oy, int cx, int cy, int cw, int ch) const {
  const PixelRect r = RectOf(*this, ox, oy);
  Intersect(cx, cy, cw, ch, r.x, r.y, r.w, r.h);
  if (cw <= 0 || ch <= 0) return;
  t.FillRect(cx, cy, cw, ch, 0xFFC0C0C0u);
  DrawFrame(t, r, 0xFFFFFFFFu, 0xFF404040u, 0);
  DrawFrame(t, r, 0xFFE0E0E0u, 0xFF808080u, 1);
  if (const auto& pic = DisabledPicture.get()) {
    const Bitmap& p = pic->Pixels();
    // Centred with whole-number division: a 17-pixel picture on a 40-pixel button has 11 pixels to
    // its left and 12 to its right.
    t.Blend(p, r.x + (r.w - p.width) / 2, r.y + (r.h - p.height) / 2, cx, cy, cw, ch);
  }
}

// --- Timer ------------------------------------------------------------------

void Timer::OnPropertySet(const void* property, bool changed) {
  Screen* screen = OwnerScreen();
  if (!screen) return;
  if (property == &Enabled && changed) screen->app().TimerChanged(*this, true);
  // Unlike Enabled, Interval is reported even when set to the value it already has.
  if (property == &Interval) screen->app().TimerChanged(*this, true);
}

}  // namespace ui
