#pragma once
// The App runs the game's one user-interface thread: it keeps the screens'
// front-to-back order and the active screen, queues input, keeps timers as
// deadlines, delivers every event to its handler one at a time, and redraws
// only the parts of the front screen where something visible changed.
//
// Handlers may run inside other handlers: DoEvents (the yield at the end of
// starting a sound) handles everything pending before it returns. A nested
// handler may close the screen of the handler that yielded; the closed
// screen's elements are kept alive until the outermost event has finished,
// so a reference taken before the yield never dangles.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/backend.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/fit.h"
#include "platform/ui/screen.h"

namespace ui {

class Element;
class PadReceiver;
class Timer;

// Thrown by End(); caught where the App dispatches events.
struct ProgramEnded {};

// Holds input for as long as it lives (see App::HoldInput).
class InputHold {
 public:
  explicit InputHold(App& app);
  ~InputHold();
  InputHold(const InputHold&) = delete;
  InputHold& operator=(const InputHold&) = delete;

 private:
  App& app_;
};

class App {
 public:
  explicit App(Backend& backend);
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  ~App();

  // --- services for the game -------------------------------------------
  // Display size in twips.
  float ScreenWidth() const;
  float ScreenHeight() const;
  // The display in layout pixels.
  PixelRect DisplayRect() const;
  // Physical pixels to a layout pixel, each way.
  int DisplayScale() const;
  // Raises (true) or lowers (false) the cursor display counter; the cursor
  // is shown while the counter is 0 or more. Returns the new counter.
  int ShowCursor(bool show);
  int CursorCounter() const { return cursorCounter_; }
  // Starts a whole in-memory RIFF WAVE image, cutting any clip playing.
  void PlayWave(std::span<const std::uint8_t> wave);
  // The yield: handles every pending input event and due timer, then returns.
  void DoEvents();
  // Stops the program at once: no Unload runs, no further event is handled.
  [[noreturn]] void End();
  // While held, a yield runs due timers but leaves mouse and key input
  // queued; it is handled once the hold is released. Holds nest.
  void HoldInput() { ++inputHolds_; }
  void ReleaseInput() { --inputHolds_; }
  // Stops the loop like End, without throwing (the window was closed).
  void RequestEnd() { ended_ = true; }
  bool Ended() const { return ended_; }

  // --- state -----------------------------------------------------------
  Screen* ActiveScreen() const { return active_; }
  Screen* FrontScreen() const { return zorder_.empty() ? nullptr : zorder_.front(); }
  // Milliseconds, and microseconds, on the backend's clock.
  std::int64_t Now() const;
  std::int64_t NowUs() const;
  // While the handlers of an input event run (their yields included): the
  // event, and the element it went to (null for a key, or the screen itself).
  const InputEvent* InputBeingHandled() const { return handling_.event; }
  const Element* InputTarget() const { return handling_.target; }
  // Counts each change of an element's property and each screen loaded,
  // shown or closed: what the screens show, and a screen reader is told,
  // changes only with it. What no property shows (a clip heard that a reader
  // is told of) is noted as a change too.
  std::uint64_t Changes() const { return changes_; }
  void NoteChange() { ++changes_; }
  // The visible tooltip's text, empty when none is shown.
  const std::string& TooltipText() const { return tooltipText_; }
  // The size of a tooltip's text (regular weight), in points.
  static constexpr float kTooltipPoints = 8.25f;

  // --- driving the loop --------------------------------------------------
  // Queues an input event for the next dispatch.
  void Post(const InputEvent& event);
  // Who takes the pads' presses (pad_input.h) and hears of the mouse's
  // moves; none: the presses are dropped.
  void SetPadReceiver(PadReceiver* receiver) { padReceiver_ = receiver; }
  // Handles all queued input and all due timers.
  void Pump();
  // The earliest time something is due (timer or tooltip), in microseconds,
  // or -1.
  std::int64_t NextDeadlineUs() const;
  // Runs until End: waits for input or the next deadline, pumps, redraws.
  void Run();
  // Runs `settled` each time the loop has handled everything pending and
  // shown the frame, just before it sleeps: the screens hold still there.
  void WhenSettled(std::function<void()> settled) { settled_ = std::move(settled); }
  // Brings the frame on the backend's canvas up to date by composing the
  // front screen (and the tooltip) afresh inside every changed rectangle.
  void Render();
  // Composes the whole display afresh into a new frame, leaving the App's
  // frame and its changed rectangles alone: what Render must match.
  Bitmap RenderAfresh() const;
  bool NeedsRedraw() const { return !damage_.Empty() || !unpresented_.empty() || backgroundUnpresented_; }
  // Has the whole display redrawn (the window was uncovered).
  void MarkDirty() { DamageDisplay(DisplayRect()); }
  // Has a rectangle of the front screen's layout redrawn where it is shown.
  void Damage(const PixelRect& rect);
  // Brings the frame up to date and hands the backend the rectangles that
  // changed since the last present; does nothing when none did.
  void PresentIfDirty();

  // --- bookkeeping used by screens and elements --------------------------
  void ScreenShown(Screen& screen);
  void ScreenClosed(Screen& screen, std::unique_ptr<ElementSet> elements);
  void ScreenLoaded(Screen& screen);
  void TimerChanged(Timer& timer, bool restart);
  void ElementHidden(const Element& element);

 private:
  void Dispatch(const InputEvent& event);
  void DispatchMouse(const InputEvent& raw);
  bool FireDueTimer();
  void Activate(Screen* screen);
  void ClearPaintOf(Screen& screen);
  void UpdateHover(Element* hit, Screen& screen);
  void HideTooltip();
  bool UpdateTooltip();  // shows or hides the tooltip when due; true if it acted
  // The display's layout pixel (left, top) is the frame's top-left corner.
  void Compose(const Canvas& frame, int left, int top, const PixelRect& clip) const;
  // Where the front screen, its painting and the tooltip may draw anything;
  // everything else shows the black background.
  std::vector<PixelRect> DrawnArea() const;
  void AddUnpresented(const PixelRect& r);
  void DamageDisplay(const PixelRect& rect);
  // How the front screen is shown on a display of another size than the one
  // it was laid out for (platform/ui/fit.h).
  Fit FitOf(const Screen* screen) const;
  void ComposeShrunk(const Canvas& frame, int left, int top, const PixelRect& clip, const Fit& fit) const;

  Backend& backend_;
  std::function<void()> settled_;
  std::uint64_t changes_ = 0;
  struct Handling {
    const InputEvent* event = nullptr;
    const Element* target = nullptr;
  } handling_;
  // Puts back the event that was being handled when a handler returns (End
  // included): a yield inside it may have handled others.
  struct HandlingRestore {
    Handling& handling;
    Handling outer;
    ~HandlingRestore() { handling = outer; }
  };
  std::vector<Screen*> zorder_;
  Screen* active_ = nullptr;
  std::deque<InputEvent> queue_;
  std::vector<Timer*> timers_;
  std::uint64_t timerOrder_ = 0;
  std::vector<std::unique_ptr<ElementSet>> graveyard_;
  int depth_ = 0;
  int inputHolds_ = 0;
  bool ended_ = false;
  int cursorCounter_ = 0;
  PadReceiver* padReceiver_ = nullptr;
  Region damage_;  // changed since the frame was last brought up to date
  // Composed, not yet handed to the backend.
  std::vector<PixelRect> unpresented_;
  bool backgroundUnpresented_ = false;  // background shown since the last present

  // Mouse capture: the element (or screen) that got the press.
  struct Capture {
    bool active = false;
    Screen* screen = nullptr;
    std::uint64_t loadSerial = 0;
    Element* element = nullptr;  // null: the screen itself
    int buttons = 0;             // buttons held since the press
  } capture_;

  // Tooltip: shown after the pointer rests on an element with a tooltip.
  Element* hover_ = nullptr;
  Screen* hoverScreen_ = nullptr;
  std::uint64_t hoverSerial_ = 0;
  std::int64_t tooltipDue_ = -1;
  std::int64_t tooltipHideDue_ = -1;
  float pointerX_ = 0, pointerY_ = 0;
  std::string tooltipText_;
  Bitmap tooltip_;  // the tooltip as drawn, placed at tooltipRect_
  PixelRect tooltipRect_;
  mutable Bitmap shrunkSource_;  // the shrunk front screen at its own size
};

}  // namespace ui
