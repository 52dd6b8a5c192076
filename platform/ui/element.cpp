/*
 * Places, draws and damages the elements of a screen. Positions are twips relative to the
 * container; PlacementOf climbs through the picture boxes to find a pixel origin and clip, and the
 * Draw methods work out the same on the way down, so damage matches what is drawn. A property
 * change passes through OnPropertyChanging and then OnPropertySet, which hand the App the old and
 * the new rectangle while the element shows on the front screen. Image, PictureBox and Label
 * settle their size or paint before passing the call to Element. Until an element is stacked it
 * has no screen, and its changes reach no App.
 */
#include "platform/ui/element.h"

#include <map>
#include <tuple>

#include "platform/ui/app.h"
#include "platform/ui/geometry.h"
#include "platform/ui/screen.h"
#include "platform/ui/text.h"

namespace ui {

namespace {

// Pixel rectangle of an element whose container's client area starts at (ox, oy).
PixelRect RectOf(const Element& e, int ox, int oy) {
  // Both edges are converted and the size is their difference, so elements whose edges meet in
  // twips also meet in pixels, however the conversion rounds.
  const int x0 = TwipsToPixels(e.Left), y0 = TwipsToPixels(e.Top);
  const int x1 = TwipsToPixels(e.Left + e.Width), y1 = TwipsToPixels(e.Top + e.Height);
  return {ox + x0, oy + y0, x1 - x0, y1 - y0};
}

// The client area of a picture box whose rectangle is `r`, inside its border.
PixelRect ClientRect(const PixelRect& r, int border) {
  // A box smaller than its two borders gets a negative size, which counts as Empty: width 3 with
  // border 2 gives -1.
  return {r.x + border, r.y + border, r.w - 2 * border, r.h - 2 * border};
}

// Where a container's children are drawn: the pixel origin of its client
// area and the clip left by the picture boxes above it, found as Draw finds
// them on the way down.
struct Placement {
  int ox = 0;
  int oy = 0;
  PixelRect clip;
};

// Recurses outwards to the root, then adds one box per level on the way back, so the clip can only
// shrink. A bordered box at twips (150, 75) on the root has its corner at pixel (10, 5) and its
// children's origin at (12, 7).
Placement PlacementOf(const Container& c, const PixelRect& display) {
  const Element* box = c.ParentElement();
  if (!box) return {0, 0, display};
  // A box not yet stacked has no place on a screen; the default Placement has an empty clip, so
  // nothing counts as visible in it.
  if (!box->Parent()) return {};
  const Placement outer = PlacementOf(*box->Parent(), display);
  const PixelRect client = ClientRect(RectOf(*box, outer.ox, outer.oy), TwipsToPixels(c.ClientLeft()));
  return {client.x, client.y, Intersect(outer.clip, client)};
}

// Takes the whole rectangle and the clip apart, so that a partly clipped element keeps its edges
// where they belong instead of getting a frame around the clipped part. The bottom and right lines
// come last and own the corners they share with the top and left ones.
void DrawFrame(const Canvas& t, const PixelRect& r, const PixelRect& clip, std::uint32_t topLeft,
               std::uint32_t bottomRight, int inset) {
  const int x = r.x + inset, y = r.y + inset, w = r.w - 2 * inset, h = r.h - 2 * inset;
  if (w <= 0 || h <= 0) return;
  t.FillRect(Intersect({x, y, w, 1}, clip), topLeft);
  t.FillRect(Intersect({x, y, 1, h}, clip), topLeft);
  t.FillRect(Intersect({x, y + h - 1, w, 1}, clip), bottomRight);
  t.FillRect(Intersect({x + w - 1, y, 1, h}, clip), bottomRight);
}

}  // namespace

void DrawChildren(const Container& c, const Canvas& target, int ox, int oy, const PixelRect& clip) {
  if (clip.Empty()) return;
  const auto& kids = c.Children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    const Element* e = *it;
    // Children are reached only through their box's Draw, so skipping a hidden box skips all it
    // holds.
    if (e->Visible && e->IsVisual()) e->Draw(target, ox, oy, clip);
  }
}

// --- Element ---------------------------------------------------------------

Element::Element(std::string name) : name_(std::move(name)) {}

Screen* Element::OwnerScreen() const { return parent_ ? parent_->OwnerScreen() : nullptr; }

// Adds up twips without going through pixels, so fractions survive. An element at 45 in a bordered
// box at 150 on the root gives 45 + 30 + 150 = 225.
float Element::ScreenLeft() const {
  float x = Left;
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
  for (const Element* e = this; e; e = e->parent_ ? e->parent_->ParentElement() : nullptr) {
    if (!e->Visible) return false;
  }
  return true;
}

PixelRect Element::LayoutRect() const {
  const Screen* screen = OwnerScreen();
  // A screen is found only through parent_, so past this check parent_ is not null.
  if (!screen) return {};
  const Placement p = PlacementOf(*parent_, screen->LayoutRect());
  return Intersect(RectOf(*this, p.ox, p.oy), p.clip);
}

void Element::Draw(const Canvas&, int, int, const PixelRect&) const {}

Screen* Element::ShowingScreen() const {
  Screen* screen = OwnerScreen();
  if (!screen || !IsVisual() || screen->app().FrontScreen() != screen || !VisibleInTree()) return nullptr;
  return screen;
}

void Element::Changed() const {
  if (Screen* screen = ShowingScreen()) screen->app().Damage(LayoutRect());
}

// A change is redrawn where the element was and where it now is; the
// tooltip's text is not drawn until the pointer rests.
void Element::OnPropertyChanging(const void* property) {
  if (property != &ToolTipText) Changed();
}

// Properties are told apart by their address. When Visible turns false, Changed does nothing here
// because the element no longer shows; its old place was already damaged by OnPropertyChanging.
void Element::OnPropertySet(const void* property, bool changed) {
  if (!changed || property == &ToolTipText) return;
  if (Screen* screen = OwnerScreen()) screen->app().NoteChange();
  Changed();
  if (property == &Visible && !Visible) {
    if (Screen* screen = OwnerScreen()) screen->app().ElementHidden(*this);
  }
}

// --- Container --------------------------------------------------------------

void Container::Stack(std::initializer_list<Element*> elements) {
  // Only plain pointers are kept, so the elements must live as long as the container uses them.
  for (Element* e : elements) {
    e->parent_ = this;
    children_.push_back(e);
  }
}

// --- Image ------------------------------------------------------------------

void Image::OnPropertySet(const void* property, bool changed) {
  // Width and Height are properties too, so each assignment comes back through this method, but
  // with another address, and goes no deeper. A 32 x 20 picture gives 480 x 300 twips; a null
  // picture leaves the size alone.
  if (property == &Picture && changed && Picture.get()) {
    Width = static_cast<float>(Picture.get()->Width()) * kTwipsPerPixel;
    Height = static_cast<float>(Picture.get()->Height()) * kTwipsPerPixel;
  }
  Element::OnPropertySet(property, changed);
}

void Image::Draw(const Canvas& t, int ox, int oy, const PixelRect& clip) const {
  const PixelRect r = RectOf(*this, ox, oy);
  const PixelRect c = Intersect(clip, r);
  if (c.Empty()) return;
  if (const auto& pic = Picture.get()) t.Blend(pic->PixelsFor(t.scale), r.x, r.y, c);
  if (BorderStyle == 1) DrawFrame(t, r, c, 0xFFE0E0E0u, 0xFF808080u, 0);
}

// --- PictureBox -------------------------------------------------------------

PictureBox::PictureBox(std::string name) : Element(std::move(name)) {}

// Must match the two one-pixel rings Draw paints at insets 0 and 1; children would otherwise cover
// the frame or leave a gap.
float PictureBox::ClientLeft() const { return BorderStyle == 1 ? 2 * kTwipsPerPixel : 0; }
float PictureBox::ClientTop() const { return ClientLeft(); }

void PictureBox::OnPropertySet(const void* property, bool changed) {
  if (property == &Visible && changed && !Visible) ClearPaint();
  Element::OnPropertySet(property, changed);
}

void PictureBox::ClearPaint() {
  const bool had = !paint_.pixels.empty();
  paint_ = Bitmap();
  // Boxes nested inside lose their paint as well, at any depth.
  for (Element* child : Children()) {
    if (auto* box = dynamic_cast<PictureBox*>(child)) box->ClearPaint();
  }
  if (had) Changed();
}

// Only the painted picture's rectangle is redrawn, and only when the
// painting changed a pixel (a flash repainting the shade already there).
void PictureBox::PaintPicture(const PictureRef& picture, float x, float y) {
  Screen* screen = ShowingScreen();
  if (!picture || !screen) return;
  const int border = TwipsToPixels(ClientLeft());
  // Only the size is used, and it does not depend on the origin, so (0, 0) will do.
  const PixelRect r = RectOf(*this, 0, 0);
  const int w = std::max(0, r.w - 2 * border), h = std::max(0, r.h - 2 * border);
  // Painted as finely as the display shows it.
  const int scale = screen->app().DisplayScale();
  // A new size or display scale starts a fresh layer filled with 0, which is fully transparent, so
  // the children show through wherever nothing is painted.
  if (!paint_.IsLayout(w, h, scale)) {
    if (HasPaint()) Changed();  // the box was resized: what it held is lost
    paint_ = Bitmap::OfLayout(w, h, scale);
  }
  const int px = TwipsToPixels(x), py = TwipsToPixels(y);
  if (!paint_.Blend(picture->PixelsFor(scale), px, py)) return;
  // The layer counts from the client area, the damage from the screen: painting at x = 75 twips is
  // 5 pixels, and with the client area at 12 the damage starts at 17.
  const Placement client = PlacementOf(*this, screen->LayoutRect());
  screen->app().Damage(Intersect({client.ox + px, client.oy + py, picture->Width(), picture->Height()}, client.clip));
}

void PictureBox::Draw(const Canvas& t, int ox, int oy, const PixelRect& clip) const {
  const PixelRect r = RectOf(*this, ox, oy);
  const PixelRect c = Intersect(clip, r);
  if (c.Empty()) return;
  t.FillRect(c, BackColor);
  if (BorderStyle == 1) {
    const SunkenFrame& frame = Frame;
    DrawFrame(t, r, c, frame.outerShade, frame.outerLight, 0);
    DrawFrame(t, r, c, frame.innerShade, frame.innerLight, 1);
  }
  const PixelRect client = ClientRect(r, TwipsToPixels(ClientLeft()));
  const PixelRect inner = Intersect(c, client);
  if (inner.Empty()) return;
  if (const auto& pic = Picture.get()) t.Blend(pic->PixelsFor(t.scale), client.x, client.y, inner);
  DrawChildren(*this, t, client.x, client.y, inner);
  // Comes after the children because the paint lies over them.
  if (!paint_.pixels.empty()) t.Blend(paint_, client.x, client.y, inner);
}

// --- Label ------------------------------------------------------------------

void Label::OnPropertySet(const void* property, bool changed) {
  // Fitting comes before the base call so that the damage covers the new size. Switching AutoSize
  // off keeps the last size.
  if (changed && AutoSize &&
      (property == &Caption || property == &AutoSize || property == &FontSize || property == &FontBold)) {
    Fit();
  }
  Element::OnPropertySet(property, changed);
}

void Label::Fit() {
  const TextSize size = MeasureText(Caption.get(), FontSize, FontBold);
  Width = static_cast<float>(size.width) * kTwipsPerPixel;
  Height = static_cast<float>(size.height) * kTwipsPerPixel;
}

void Label::Draw(const Canvas& t, int ox, int oy, const PixelRect& clip) const {
  const PixelRect r = RectOf(*this, ox, oy);
  const PixelRect c = Intersect(clip, r);
  if (Caption.get().empty() || c.Empty()) return;
  // Rendered text is kept per caption, font and display scale. Not bounded:
  // the game's captions are set once, at design (the about screen's web
  // address, the menu row's empty margins), so it holds a handful of entries
  // for the program's life. Captions changed while playing would need a bound.
  static std::map<std::tuple<std::string, float, bool, std::uint32_t, int>, Bitmap> cache;
  // Labels that agree in all of these share one bitmap. Anything more that RenderText is made to
  // depend on must join the key, or a label would show text rendered for another.
  auto key = std::make_tuple(Caption.get(), FontSize.get(), FontBold.get(), ForeColor.get(), t.scale);
  auto it = cache.find(key);
  if (it == cache.end()) {
    it = cache.emplace(key, RenderText(Caption.get(), FontSize, FontBold, ForeColor, t.scale)).first;
  }
  t.Blend(it->second, r.x, r.y, c);
}

// --- GraphicalButton --------------------------------------------------------

void GraphicalButton::Draw(const Canvas& t, int ox, int oy, const PixelRect& clip) const {
  const PixelRect r = RectOf(*this, ox, oy);
  const PixelRect c = Intersect(clip, r);
  if (c.Empty()) return;
  t.FillRect(c, 0xFFC0C0C0u);
  DrawFrame(t, r, c, 0xFFFFFFFFu, 0xFF404040u, 0);
  DrawFrame(t, r, c, 0xFFE0E0E0u, 0xFF808080u, 1);
  if (const auto& pic = Enabled ? Picture.get() : DisabledPicture.get()) {
    // Centred in whole pixels: a 24-pixel picture on a 41-pixel button starts at 17 / 2 = 8,
    // leaving 9 on the right. A larger picture gets a negative offset and is cut by the clip.
    t.Blend(pic->PixelsFor(t.scale), r.x + (r.w - pic->Width()) / 2, r.y + (r.h - pic->Height()) / 2, c);
  }
}

// --- Timer ------------------------------------------------------------------

void Timer::OnPropertySet(const void* property, bool changed) {
  Screen* screen = OwnerScreen();
  if (!screen) return;
  if (property == &Enabled && changed) {
    screen->app().NoteChange();
    screen->app().TimerChanged(*this, true);
  }
  // Passed on even when the value is the same, since setting Interval starts the count anew;
  // Enabled counts only when it really changes.
  if (property == &Interval) screen->app().TimerChanged(*this, true);
}

}  // namespace ui
