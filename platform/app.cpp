/*
 * Runs the event loop under the screens: input arrives through Post, and Pump hands it out one
 * event at a time, keys to the active screen and mouse events to the element under the pointer or
 * holding the capture, then fires due timers and tooltip changes. Handlers may call DoEvents, so
 * Pump nests, and shared state is brought up to date before they are called. Changes on display
 * gather as damaged rectangles, which Render composes into a kept frame and PresentIfDirty hands
 * to the backend. Run repeats this until End stops it.
 */
#include "platform/app.h"

#include <algorithm>

#include "platform/element.h"
#include "platform/geometry.h"
#include "platform/text.h"
#include "platform/trace.h"

namespace ui {

namespace {

constexpr std::int64_t kTooltipDelayMs = 500;
constexpr std::int64_t kTooltipShowMs = 5000;

// The top visible element under (x, y), in twips relative to the container's
// client area; descends into picture boxes. Disabled buttons let the mouse
// through to their container, as disabled controls do.
Element* HitTest(const Container& c, float x, float y) {
  // The first child that matches wins, so the list must run from front to back. Bounds are
  // half-open: with Left 100 and Width 50, x 149 hits and 150 misses, so touching neighbours never
  // both claim a point.
  for (Element* e : c.Children()) {
    if (!e->Visible || !e->IsVisual()) continue;
    if (auto* button = dynamic_cast<GraphicalButton*>(e); button && !button->Enabled) continue;
    if (x < e->Left || y < e->Top || x >= e->Left + e->Width || y >= e->Top + e->Height) continue;
    if (auto* box = dynamic_cast<PictureBox*>(e)) {
      if (Element* inner = HitTest(*box, x - e->Left - box->ClientLeft(), y - e->Top - box->ClientTop())) {
        return inner;
      }
    }
    return e;
  }
  return nullptr;
}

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

float App::ScreenWidth() const { return static_cast<float>(backend_.DisplayWidthPixels()) * kTwipsPerPixel; }
float App::ScreenHeight() const { return static_cast<float>(backend_.DisplayHeightPixels()) * kTwipsPerPixel; }
PixelRect App::DisplayRect() const { return {0, 0, backend_.DisplayWidthPixels(), backend_.DisplayHeightPixels()}; }
std::int64_t App::Now() const { return backend_.NowMs(); }

int App::ShowCursor(bool show) {
  // The backend hears only of crossings between -1 and 0. From 0, two hides give -1 and -2, and it
  // then takes two shows to bring the pointer back.
  const bool wasVisible = cursorCounter_ >= 0;
  cursorCounter_ += show ? 1 : -1;
  if ((cursorCounter_ >= 0) != wasVisible) backend_.SetCursorVisible(cursorCounter_ >= 0);
  return cursorCounter_;
}

void App::PlayWave(std::span<const std::uint8_t> wave) { backend_.PlayWave(wave); }

// Called from a handler, this runs a nested Pump, so the caller's screen may be closed by the time
// it returns. Nothing is presented here; that waits for Run.
void App::DoEvents() {
  backend_.PollInput(*this);
  Pump();
}

// Does not return: the exception unwinds the calling handler and each nested Pump, the outermost
// Pump swallows it, and Run then sees the flag. Thrown outside Pump, it reaches the caller.
void App::End() {
  ended_ = true;
  throw ProgramEnded{};
}

// --- the queue and the timers -------------------------------------------------

void App::Post(const InputEvent& event) { queue_.push_back(event); }

void App::Pump() {
  if (ended_) return;
  {
    DepthGuard guard(depth_);
    try {
      while (!ended_) {
        // One item is handled per turn, and waiting input goes ahead of a due timer. While input
        // is held, events stay queued in order and timers still run.
        if (!queue_.empty() && inputHolds_ == 0) {
          // Copied and removed first, because the handler may call DoEvents and a nested Pump must
          // not meet the same event again.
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
  // An inner Pump returns into a handler that may belong to a closed screen, so only the outermost
  // one frees the elements.
  if (depth_ == 0) graveyard_.clear();
}

// The earliest time at which Pump has work without new input, or -1 when nothing is scheduled.
std::int64_t App::NextDeadline() const {
  std::int64_t next = -1;
  auto consider = [&](std::int64_t t) {
    if (t >= 0 && (next < 0 || t < next)) next = t;
  };
  for (const Timer* t : timers_) consider(t->deadline);
  consider(tooltipDue_);
  consider(tooltipHideDue_);
  return next;
}

bool App::FireDueTimer() {
  const std::int64_t now = Now();
  Timer* due = nullptr;
  for (Timer* t : timers_) {
    if (t->deadline > now) continue;
    // Equal deadlines go by order, lower first: the timer scheduled longer ago, so that timers due
    // together take turns.
    if (!due || t->deadline < due->deadline || (t->deadline == due->deadline && t->order < due->order)) due = t;
  }
  if (!due) return false;
  trace::TimerTick(*due, due->deadline);
  // The next tick is counted from this one; a late tick is not repeated.
  due->deadline += due->Interval;
  // With Interval 100 and a deadline of 1000, a tick at 1030 sets 1100 and keeps the rhythm; at
  // 1250 the sum 1100 is already past, so it becomes 1350.
  if (due->deadline <= now) due->deadline = now + due->Interval;
  // The bookkeeping is finished before Tick, since the handler may pump events, stop this timer or
  // close its screen.
  due->order = ++timerOrder_;
  if (due->Tick) due->Tick();
  return true;
}

// Brings the schedule in line with the timer's properties: to run, it must be enabled, have a
// positive Interval and belong to a screen. A timer already scheduled keeps its deadline unless
// `restart` is set; otherwise a full Interval starts from now.
void App::TimerChanged(Timer& timer, bool restart) {
  const bool running = timer.Enabled && timer.Interval > 0 && timer.OwnerScreen();
  auto it = std::find(timers_.begin(), timers_.end(), &timer);
  if (!running) {
    if (it != timers_.end()) timers_.erase(it);
    timer.scheduled = false;
    return;
  }
  if (it == timers_.end()) {
    timers_.push_back(&timer);
  } else if (!restart) {
    return;
  }
  timer.scheduled = true;
  timer.deadline = Now() + timer.Interval;
  timer.order = ++timerOrder_;
}

namespace {
void CollectTimers(const Container& c, std::vector<Timer*>& out) {
  for (Element* e : c.Children()) {
    if (auto* t = dynamic_cast<Timer*>(e)) out.push_back(t);
    if (auto* box = dynamic_cast<PictureBox*>(e)) CollectTimers(*box, out);
  }
}
}  // namespace

void App::ScreenLoaded(Screen& screen) {
  std::vector<Timer*> timers;
  CollectTimers(*screen.Elements(), timers);
  for (Timer* t : timers) TimerChanged(*t, true);
}

// --- screens ---------------------------------------------------------------

// The redraw of a screen that comes to the front: the whole display.
void App::ClearPaintOf(Screen& screen) {
  screen.ClearPaint();
  if (screen.Elements()) ClearBoxes(*screen.Elements());
  MarkDirty();
}

void App::ScreenShown(Screen& screen) {
  // A screen already in front keeps what was painted on it; only one that comes forward is
  // cleared.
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
  // Set before the handlers run, because Form_Deactivate may itself show another screen; the
  // second test of active_ then skips Form_Activate for the screen that was displaced.
  active_ = screen;
  if (old && old->IsLoaded()) old->Form_Deactivate();
  if (screen && active_ == screen && screen->IsLoaded()) screen->Form_Activate();
  // Whatever happened to the pointer meanwhile, it is again as the counter says.
  backend_.SetCursorVisible(cursorCounter_ >= 0);
}

void App::ScreenClosed(Screen& screen, std::unique_ptr<ElementSet> elements) {
  // Its timers stop at once; the elements themselves are freed only when
  // the outermost event has finished, since a handler may still hold them.
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](Timer* t) { return !t->OwnerScreen(); }),
                timers_.end());
  graveyard_.push_back(std::move(elements));
  // Asked before the screen leaves zorder_, while it can still be recognised as the front one.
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

void App::Damage(const PixelRect& rect) { damage_.Add(Intersect(rect, DisplayRect())); }

// --- input -----------------------------------------------------------------

void App::Dispatch(const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::Kind::KeyDown:
      if (active_) active_->Form_KeyDown(event.key, event.shift);
      break;
    case InputEvent::Kind::KeyUp:
      if (active_) active_->Form_KeyUp(event.key, event.shift);
      break;
    default:
      DispatchMouse(event);
      break;
  }
}

void App::DispatchMouse(const InputEvent& ev) {
  pointerX_ = ev.x;
  pointerY_ = ev.y;
  Screen* screen = FrontScreen();
  if (!screen || !screen->IsLoaded()) return;
  Element* hit = HitTest(*screen->Elements(), ev.x, ev.y);
  auto deliver = [&](Element* target, Screen& s, const MouseHandler& handler, void (Screen::*formHandler)(int, int, float, float)) {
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
        // The first button pressed fixes the target; until the last button is up, further presses,
        // moves and releases go there wherever the pointer is.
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
      // Updated before the handler runs, so events pumped inside it see the new state; `cap` keeps
      // the target for this release. With buttons 1 and 2 held (mask 3), releasing 1 leaves 2 and
      // the capture stays.
      capture_.buttons &= ~ev.button;
      if (capture_.buttons == 0) capture_ = Capture{};
      // The screen that got the press may have closed in the meantime.
      if (!cap.screen->IsLoaded() || cap.screen->LoadSerial() != cap.loadSerial) break;
      deliver(cap.element, *cap.screen, cap.element ? cap.element->MouseUp : MouseHandler(), &Screen::Form_MouseUp);
      // Checked again because MouseUp may have closed or reloaded the screen, leaving cap.element
      // stale. A click also needs button 1 and a release over the pressed element on the front
      // screen.
      if (ev.button != 1 || !cap.element || !cap.screen->IsLoaded() || cap.screen->LoadSerial() != cap.loadSerial) break;
      if (FrontScreen() == cap.screen && HitTest(*cap.screen->Elements(), ev.x, ev.y) == cap.element &&
          cap.element->Click) {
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

// --- tooltip -----------------------------------------------------------------

void App::UpdateHover(Element* hit, Screen& screen) {
  // Moving within one element leaves the running delay alone; a change of element or screen starts
  // it anew.
  if (hit == hover_ && &screen == hoverScreen_) return;
  HideTooltip();
  hover_ = hit;
  hoverScreen_ = hit ? &screen : nullptr;
  hoverSerial_ = screen.LoadSerial();
  tooltipDue_ = (hit && !hit->ToolTipText.get().empty()) ? Now() + kTooltipDelayMs : -1;
}

void App::HideTooltip() {
  tooltipHideDue_ = -1;
  if (!tooltipText_.empty()) {
    tooltipText_.clear();
    tooltip_ = Bitmap();
    // The rectangle outlives the text, so the area the box covered is still known and gets
    // redrawn.
    Damage(tooltipRect_);
  }
}

// True means a deadline was used up, even if no tooltip appeared, so that Pump goes round again.
bool App::UpdateTooltip() {
  const std::int64_t now = Now();
  if (tooltipHideDue_ >= 0 && now >= tooltipHideDue_) {
    HideTooltip();
    return true;
  }
  if (tooltipDue_ < 0 || now < tooltipDue_) return false;
  // Cleared before the checks, so a tooltip whose element has gone, been hidden or lost its text
  // is dropped; a deadline left in the past would be returned by NextDeadline again and again.
  tooltipDue_ = -1;
  if (!hover_ || !hoverScreen_ || hoverScreen_ != FrontScreen() || hoverScreen_->LoadSerial() != hoverSerial_ ||
      !hover_->VisibleInTree() || hover_->ToolTipText.get().empty()) {
    return true;
  }
  HideTooltip();
  tooltipText_ = hover_->ToolTipText;
  tooltipHideDue_ = now + kTooltipShowMs;
  // A pale box with a black edge, below the pointer, or above it near the
  // bottom of the display.
  constexpr float kPoints = 8.25f;
  const Bitmap text = RenderText(tooltipText_, kPoints, false, 0xFF000000u);
  // Room for the edge and some padding: a text of 40 by 13 gives a box of 46 by 17.
  const int w = text.width + 6, h = text.height + 4;
  const PixelRect display = DisplayRect();
  int x = TwipsToPixels(pointerX_), y = TwipsToPixels(pointerY_) + 21;
  x = std::clamp(x, 0, std::max(0, display.w - w));
  // On a display 768 high with the pointer at 760 and h 17, the box would end at 798, so it starts
  // at 741 instead.
  if (y + h > display.h) y = TwipsToPixels(pointerY_) - h - 2;
  tooltip_ = Bitmap(w, h, 0xFF000000u);
  tooltip_.FillRect(1, 1, w - 2, h - 2, 0xFFFFFFE1u);
  tooltip_.Blend(text, 3, 2);
  tooltipRect_ = {x, y, w, h};
  Damage(tooltipRect_);
  return true;
}

// --- drawing and the loop ---------------------------------------------------

// Everything the display shows inside `clip`, drawn from the bottom up, every
// layer clipped to it, so composing a rectangle afresh gives exactly the
// pixels a whole new frame would have there.
void App::Compose(Bitmap& frame, const PixelRect& clip) const {
  // Black shows where nothing else is drawn. Only the front screen appears, its paint layer over
  // its elements.
  frame.FillRect(clip, 0xFF000000u);
  if (Screen* screen = FrontScreen(); screen && screen->IsLoaded()) {
    DrawChildren(*screen->Elements(), frame, 0, 0, clip);
    frame.Blend(screen->PaintLayer(), screen->PaintBounds().x, screen->PaintBounds().y, clip);
  }
  if (!tooltipText_.empty()) frame.Blend(tooltip_, tooltipRect_.x, tooltipRect_.y, clip);
}

const Bitmap& App::Render() {
  const PixelRect display = DisplayRect();
  if (frame_.width != display.w || frame_.height != display.h) {
    // The display changed size: the whole new frame goes up, nothing of the old.
    frame_ = Bitmap(display.w, display.h);
    unpresented_.Clear();
    MarkDirty();
  }
  for (const PixelRect& r : damage_.Rects()) {
    Compose(frame_, r);
    // Kept apart from damage_, so that areas composed by a Render without a Present still go up
    // with the next one.
    unpresented_.Add(r);
  }
  damage_.Clear();
  return frame_;
}

// Leaves frame_ and the pending rectangles untouched, so calling it does not disturb the next
// Present.
Bitmap App::RenderAfresh() const {
  const PixelRect display = DisplayRect();
  Bitmap frame(display.w, display.h);
  Compose(frame, display);
  return frame;
}

void App::PresentIfDirty() {
  if (!NeedsRedraw()) return;
  const Bitmap& frame = Render();
  backend_.Present(frame, unpresented_.Rects());
  unpresented_.Clear();
}

void App::Run() {
  while (!ended_) {
    backend_.PollInput(*this);
    Pump();
    if (ended_) break;
    PresentIfDirty();
    // The deadline is taken after Pump, when the handlers have already started or stopped their
    // timers.
    backend_.WaitInput(*this, NextDeadline());
  }
}

}  // namespace ui
