#include "platform/ui/app.h"

#include <algorithm>
#include <utility>

#include "platform/ui/element.h"
#include "platform/ui/geometry.h"
#include "platform/ui/pad_input.h"
#include "platform/ui/text.h"
#include "platform/ui/trace.h"

namespace ui {

namespace {

// The top visible element under (x, y), in twips relative to the container's
// client area; descends into picture boxes. Disabled buttons let the mouse
// through to their container, as disabled controls do.
Element* HitTest(const Container& c, float x, float y) {
  for (Element* e : c.Children()) {
    if (!e->Visible || !e->IsVisual() || !e->TakesMouse()) continue;
    if (x < e->Left || y < e->Top || x >= e->Left + e->Width || y >= e->Top + e->Height) continue;
    if (const Container* box = e->AsContainer()) {
      if (Element* inner = HitTest(*box, x - e->Left - box->ClientLeft(), y - e->Top - box->ClientTop())) {
        return inner;
      }
    }
    return e;
  }
  return nullptr;
}

// A picture box's own drawing is its kind's alone; here, unlike the mouse and
// the nesting, the App does want the one kind, and a cast says so plainly.
void ClearBoxes(const Container& c) {
  for (Element* e : c.Children()) {
    if (auto* box = dynamic_cast<PictureBox*>(e)) box->ClearPaint();
  }
}

// Keeps the nesting depth of Pump right even when End unwinds through it.
struct DepthGuard {
  int& depth;
  explicit DepthGuard(int& d) : depth(d) { ++depth; }
  ~DepthGuard() { --depth; }
};

}  // namespace

App::App(Backend& backend) : backend_(backend) {}

InputHold::InputHold(App& app) : app_(app) { app_.HoldInput(); }
InputHold::~InputHold() { app_.ReleaseInput(); }

App::~App() = default;

float App::ScreenWidth() const { return static_cast<float>(backend_.DisplayLayoutWidth()) * kTwipsPerPixel; }
float App::ScreenHeight() const { return static_cast<float>(backend_.DisplayLayoutHeight()) * kTwipsPerPixel; }
PixelRect App::DisplayRect() const { return {0, 0, backend_.DisplayLayoutWidth(), backend_.DisplayLayoutHeight()}; }
int App::DisplayScale() const { return std::max(1, backend_.DisplayScale()); }
std::int64_t App::Now() const { return backend_.NowMs(); }
std::int64_t App::NowUs() const { return backend_.NowUs(); }

int App::ShowCursor(bool show) {
  const bool wasVisible = cursorCounter_ >= 0;
  cursorCounter_ += show ? 1 : -1;
  if ((cursorCounter_ >= 0) != wasVisible) backend_.SetCursorVisible(cursorCounter_ >= 0);
  return cursorCounter_;
}

void App::PlayWave(std::span<const std::uint8_t> wave) { backend_.PlayWave(wave); }

void App::DoEvents() {
  backend_.PollInput(*this);
  Pump();
}

void App::End() {
  ended_ = true;
  throw ProgramEnded{};
}

// --- the queue ---------------------------------------------------------------

void App::Post(const InputEvent& event) { queue_.push_back(event); }

void App::Pump() {
  if (ended_) return;
  {
    DepthGuard guard(depth_);
    try {
      while (!ended_) {
        if (!queue_.empty() && inputHolds_ == 0) {
          const InputEvent event = queue_.front();
          queue_.pop_front();
          Dispatch(event);
        } else if (!FireDueTimer() && !UpdateTooltip()) {
          break;
        }
      }
    } catch (const ProgramEnded&) {
      ended_ = true;
      if (depth_ > 1) throw;  // unwind the outer handlers too
    }
  }
  if (depth_ == 0) graveyard_.clear();
}

// --- screens ---------------------------------------------------------------

// The redraw of a screen that comes to the front: the whole display.
void App::ClearPaintOf(Screen& screen) {
  screen.ClearPaint();
  if (screen.Elements()) ClearBoxes(*screen.Elements());
  MarkDirty();
}

void App::ScreenShown(Screen& screen) {
  ++changes_;
  const bool wasFront = FrontScreen() == &screen;
  if (!wasFront) {
    zorder_.erase(std::remove(zorder_.begin(), zorder_.end(), &screen), zorder_.end());
    zorder_.insert(zorder_.begin(), &screen);
    screen.shown_ = true;
    HideTooltip();
    ClearPaintOf(screen);
  }
  Activate(&screen);
}

void App::Activate(Screen* screen) {
  if (active_ == screen) return;
  Screen* old = active_;
  active_ = screen;
  if (old && old->IsLoaded()) old->Form_Deactivate();
  if (screen && active_ == screen && screen->IsLoaded()) screen->Form_Activate();
  // Whatever happened to the pointer meanwhile, it is again as the counter says.
  backend_.SetCursorVisible(cursorCounter_ >= 0);
}

void App::ScreenClosed(Screen& screen, std::unique_ptr<ElementSet> elements) {
  ++changes_;
  // Its timers stop at once; the elements themselves are freed only when
  // the outermost event has finished, since a handler may still hold them.
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](Timer* t) { return !t->OwnerScreen(); }),
                timers_.end());
  graveyard_.push_back(std::move(elements));
  if (FrontScreen() == &screen) MarkDirty();
  screen.shown_ = false;
  screen.paint_ = Bitmap();
  screen.paintBounds_ = PixelRect();
  zorder_.erase(std::remove(zorder_.begin(), zorder_.end(), &screen), zorder_.end());
  if (capture_.screen == &screen) capture_ = Capture{};
  if (hoverScreen_ == &screen) {
    hover_ = nullptr;
    hoverScreen_ = nullptr;
    HideTooltip();
  }
  if (active_ == &screen) {
    active_ = nullptr;  // a screen closed while active gets no Deactivate
    if (Screen* next = FrontScreen()) {
      ClearPaintOf(*next);
      Activate(next);
    }
  }
}

void App::ElementHidden(const Element& element) {
  if (&element == hover_ && element.OwnerScreen() == FrontScreen()) HideTooltip();
}

void App::Damage(const PixelRect& rect) { damage_.Add(Intersect(FitOf(FrontScreen()).ToDisplay(rect), DisplayRect())); }

void App::DamageDisplay(const PixelRect& rect) { damage_.Add(Intersect(rect, DisplayRect())); }

// --- a screen laid out for a display of another size ------------------------

Fit App::FitOf(const Screen* screen) const {
  if (!screen || !screen->IsLoaded()) return Fit{};
  return Fit::Of(screen->LayoutRect(), DisplayRect(), DisplayScale());
}

// The front screen composed at the size it was laid out for, one physical
// pixel to a layout pixel, then shrunk to `fit.physicalShown`, each physical
// pixel of the frame the average of the layout pixels it covers. Only the
// layout pixels under `clip` are composed, and only those on the frame.
void App::ComposeShrunk(const Canvas& frame, int left, int top, const PixelRect& clip, const Fit& fit) const {
  frame.FillRect(clip.x - left, clip.y - top, clip.w, clip.h, 0xFF000000u);
  const PhysicalRect& shown = fit.physicalShown;
  const int physicalLeft = left * frame.scale, physicalTop = top * frame.scale;
  const PhysicalRect physicalInside =
      Intersect(Intersect(ToPhysical(clip, frame.scale), shown),
                PhysicalRect{physicalLeft, physicalTop, frame.physicalWidth, frame.physicalHeight});
  if (physicalInside.Empty()) return;
  const int physicalX0 = physicalInside.x - shown.x, physicalY0 = physicalInside.y - shown.y;
  const PixelRun columns = SourceRun(physicalX0, physicalX0 + physicalInside.w, shown.w, fit.layout.w);
  const PixelRun rows = SourceRun(physicalY0, physicalY0 + physicalInside.h, shown.h, fit.layout.h);
  if (shrunkSource_.physicalWidth != fit.layout.w || shrunkSource_.physicalHeight != fit.layout.h) {
    shrunkSource_ = Bitmap(fit.layout.w, fit.layout.h);
  }
  const PixelRect source = Intersect(
      {columns.first, rows.first, columns.afterLast - columns.first, rows.afterLast - rows.first}, fit.layout);
  const Canvas layer(shrunkSource_);
  layer.FillRect(source, 0xFF000000u);
  const Screen& screen = *FrontScreen();
  DrawChildren(*screen.Elements(), layer, 0, 0, source);
  layer.Blend(screen.PaintLayer(), screen.PaintBounds().x, screen.PaintBounds().y, source);
  for (int physicalY = physicalInside.y; physicalY < physicalInside.y + physicalInside.h; ++physicalY) {
    const PixelRun row = SourceRun(physicalY - shown.y, physicalY - shown.y + 1, shown.h, fit.layout.h);
    for (int physicalX = physicalInside.x; physicalX < physicalInside.x + physicalInside.w; ++physicalX) {
      const PixelRun column = SourceRun(physicalX - shown.x, physicalX - shown.x + 1, shown.w, fit.layout.w);
      std::uint32_t r = 0, g = 0, b = 0;
      for (int sy = row.first; sy < row.afterLast; ++sy) {
        for (int sx = column.first; sx < column.afterLast; ++sx) {
          const std::uint32_t p = shrunkSource_.PhysicalAt(sx, sy);
          r += (p >> 16) & 0xFF;
          g += (p >> 8) & 0xFF;
          b += p & 0xFF;
        }
      }
      const auto n = static_cast<std::uint32_t>((row.afterLast - row.first) * (column.afterLast - column.first));
      frame.PhysicalAt(physicalX - physicalLeft, physicalY - physicalTop) =
          0xFF000000u | (r / n) << 16 | (g / n) << 8 | (b / n);
    }
  }
}

// --- input -----------------------------------------------------------------

void App::Dispatch(const InputEvent& event) {
  const HandlingRestore restore{handling_, handling_};
  handling_ = {&event, nullptr};
  switch (event.kind) {
    case InputEvent::Kind::KeyDown:
      if (active_) active_->Form_KeyDown(event.key, event.shift);
      break;
    case InputEvent::Kind::KeyUp:
      if (active_) active_->Form_KeyUp(event.key, event.shift);
      break;
    case InputEvent::Kind::PadPress:
      if (padReceiver_) padReceiver_->PadPressed(event);
      break;
    default:
      if (event.kind == InputEvent::Kind::MouseMove && padReceiver_) padReceiver_->PointerMoved();
      DispatchMouse(event);
      break;
  }
}

void App::DispatchMouse(const InputEvent& raw) {
  pointerX_ = raw.x;
  pointerY_ = raw.y;
  Screen* screen = FrontScreen();
  if (!screen || !screen->IsLoaded()) return;
  // On a screen laid out for another display the pointer points into the
  // layout where it is shown.
  InputEvent ev = raw;
  const Fit fit = FitOf(screen);
  ev.x = fit.ToLayoutX(raw.x);
  ev.y = fit.ToLayoutY(raw.y);
  Element* hit = HitTest(*screen->Elements(), ev.x, ev.y);
  auto deliver = [&](Element* target, Screen& s, const MouseHandler& handler,
                     void (Screen::*formHandler)(int, int, float, float)) {
    handling_.target = target;
    if (target) {
      if (handler) handler(ev.button, ev.shift, ev.x - target->ScreenLeft(), ev.y - target->ScreenTop());
    } else {
      (s.*formHandler)(ev.button, ev.shift, ev.x, ev.y);
    }
  };

  switch (ev.kind) {
    case InputEvent::Kind::MouseDown: {
      HideTooltip();
      tooltipDue_ = -1;
      if (!capture_.active) {
        capture_ = Capture{true, screen, screen->LoadSerial(), hit, 0};
      }
      capture_.buttons |= ev.button;
      Element* target = capture_.element;
      Screen* s = capture_.screen;
      deliver(target, *s, target ? target->MouseDown : MouseHandler(), &Screen::Form_MouseDown);
      break;
    }
    case InputEvent::Kind::MouseUp: {
      if (!capture_.active) break;
      const Capture cap = capture_;
      capture_.buttons &= ~ev.button;
      if (capture_.buttons == 0) capture_ = Capture{};
      // The screen that got the press may have closed in the meantime.
      if (!cap.screen->IsLoaded() || cap.screen->LoadSerial() != cap.loadSerial) break;
      deliver(cap.element, *cap.screen, cap.element ? cap.element->MouseUp : MouseHandler(), &Screen::Form_MouseUp);
      if (ev.button != 1 || !cap.element || !cap.screen->IsLoaded() || cap.screen->LoadSerial() != cap.loadSerial)
        break;
      if (FrontScreen() == cap.screen && HitTest(*cap.screen->Elements(), ev.x, ev.y) == cap.element &&
          cap.element->Click) {
        handling_.target = cap.element;
        cap.element->Click();
      }
      break;
    }
    case InputEvent::Kind::MouseMove: {
      if (capture_.active) {
        if (capture_.screen->IsLoaded() && capture_.screen->LoadSerial() == capture_.loadSerial) {
          Element* target = capture_.element;
          deliver(target, *capture_.screen, target ? target->MouseMove : MouseHandler(), &Screen::Form_MouseMove);
        }
        break;
      }
      UpdateHover(hit, *screen);
      deliver(hit, *screen, hit ? hit->MouseMove : MouseHandler(), &Screen::Form_MouseMove);
      break;
    }
    default:
      break;
  }
}

// --- drawing and the loop ---------------------------------------------------

// Everything the display shows inside `clip`, drawn from the bottom up, every
// layer clipped to it, so composing a rectangle afresh gives exactly the
// pixels a whole new frame would have there. `clip` is in the display's
// layout pixels; the frame may hold only part of the display, its top-left
// corner the display's pixel (left, top), and what lies off it is not drawn.
void App::Compose(const Canvas& frame, int left, int top, const PixelRect& clip) const {
  Screen* screen = FrontScreen();
  const PixelRect onFrame{clip.x - left, clip.y - top, clip.w, clip.h};
  if (const Fit fit = FitOf(screen); fit.kind == Fit::Kind::Shrunk) {
    ComposeShrunk(frame, left, top, clip, fit);
  } else if (frame.FillRect(onFrame, 0xFF000000u); screen && screen->IsLoaded()) {
    DrawChildren(*screen->Elements(), frame, fit.dx - left, fit.dy - top, onFrame);
    frame.Blend(screen->PaintLayer(), screen->PaintBounds().x + fit.dx - left, screen->PaintBounds().y + fit.dy - top,
                onFrame);
  }
  if (!tooltipText_.empty()) frame.Blend(tooltip_, tooltipRect_.x - left, tooltipRect_.y - top, onFrame);
}

// Each element's own rectangle, not joined into larger ones: between the
// rows of a screen lies background that is never written.
std::vector<PixelRect> App::DrawnArea() const {
  const Screen* screen = FrontScreen();
  std::vector<PixelRect> drawn;
  auto add = [&](const PixelRect& r) {
    if (r.Empty() || std::any_of(drawn.begin(), drawn.end(), [&](const PixelRect& d) { return d.Contains(r); })) return;
    std::erase_if(drawn, [&](const PixelRect& d) { return r.Contains(d); });
    drawn.push_back(r);
  };
  if (screen && screen->IsLoaded()) {
    const Fit fit = FitOf(screen);
    if (fit.kind == Fit::Kind::Shrunk) {
      add(fit.ToDisplay(screen->LayoutRect()));
    } else {
      for (const Element* e : screen->Elements()->Children()) {
        if (e->Visible && e->IsVisual()) add(fit.ToDisplay(e->LayoutRect()));
      }
      if (!screen->PaintLayer().pixels.empty()) add(fit.ToDisplay(screen->PaintBounds()));
    }
  }
  if (!tooltipText_.empty()) add(tooltipRect_);
  return drawn;
}

// The frame is composed where the backend keeps it (the window's own pixels
// where it can), so only what changed is ever drawn; and of that, only where
// the screen draws something: the rest is the background, which the backend
// shows by itself, and the backend's frame need hold only the part drawn.
void App::Render() {
  const std::vector<PixelRect> drawn = DrawnArea();
  const PixelRect display = DisplayRect();
  PixelRect drawnBounds;
  for (const PixelRect& d : drawn) drawnBounds = Union(drawnBounds, Intersect(d, display));
  const Backend::Frame target = backend_.FrameCanvas(drawnBounds);
  const int s = DisplayScale();
  const Canvas& canvas = target.canvas;
  const PixelRect held{target.left, target.top, canvas.physicalWidth / s, canvas.physicalHeight / s};
  if (canvas.Empty() || canvas.scale != s || canvas.physicalWidth % s != 0 || canvas.physicalHeight % s != 0 ||
      !display.Contains(held) || !(drawnBounds.Empty() || held.Contains(drawnBounds))) {
    return;
  }
  if (target.fresh) {
    // Nothing of the old frame is left: the whole new one goes up.
    unpresented_.clear();
    backgroundUnpresented_ = false;
    MarkDirty();
  }
  std::vector<PixelRect> pieces, rest;
  for (const PixelRect& r : damage_.Rects()) {
    // Each part of `r` is composed once: the drawn rectangles may overlap.
    std::vector<PixelRect> background{r};
    for (const PixelRect& d : drawn) {
      pieces.clear();
      rest.clear();
      for (const PixelRect& b : background) {
        if (const PixelRect inside = Intersect(b, d); !inside.Empty()) pieces.push_back(inside);
        Subtract(b, d, rest);
      }
      background.swap(rest);
      for (const PixelRect& p : pieces) {
        Compose(canvas, target.left, target.top, p);
        AddUnpresented(p);
      }
    }
    for (const PixelRect& b : background) backend_.ShowBackground(b);
    backgroundUnpresented_ = backgroundUnpresented_ || !background.empty();
  }
  damage_.Clear();
}

// Kept apart, not joined: a bounding box would take in background the frame
// does not hold.
void App::AddUnpresented(const PixelRect& r) {
  for (const PixelRect& u : unpresented_) {
    if (u.Contains(r)) return;
  }
  std::erase_if(unpresented_, [&](const PixelRect& u) { return r.Contains(u); });
  unpresented_.push_back(r);
}

Bitmap App::RenderAfresh() const {
  const PixelRect display = DisplayRect();
  const int s = DisplayScale();
  Bitmap frame = Bitmap::OfLayout(display.w, display.h, s);
  Compose(frame, 0, 0, display);
  return frame;
}

void App::PresentIfDirty() {
  if (!NeedsRedraw()) return;
  Render();
  if (unpresented_.empty() && !backgroundUnpresented_) return;
  backend_.Present(unpresented_);
  unpresented_.clear();
  backgroundUnpresented_ = false;
}

void App::Run() {
  while (!ended_) {
    backend_.PollInput(*this);
    Pump();
    if (ended_) break;
    PresentIfDirty();
    if (settled_) settled_();
    backend_.WaitInput(*this, NextDeadlineUs());
  }
}

}  // namespace ui
