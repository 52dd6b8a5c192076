#pragma once
// The one seam between the game and the outside world. The desktop backends
// talk to a real display, mouse, keyboard and sound card; the headless
// backend runs the same App on a virtual clock for tests.

#include <poll.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/ui/bitmap.h"

namespace ui {

class App;

struct InputEvent {
  enum class Kind { MouseDown, MouseUp, MouseMove, KeyDown, KeyUp, PadPress };
  Kind kind = Kind::MouseMove;
  float x = 0;  // twips from the display's top-left corner (mouse events)
  float y = 0;
  int button = 0;  // mouse button bit (keys.h); a pad's button (pad_input.h)
  int key = 0;     // virtual-key code (keys.h)
  int shift = 0;   // shift bits (keys.h)
  int pad = 0;     // which pad pressed, 0 the first connected of `pads`
  int pads = 0;
};

// Something besides the display and the timers that the game's sleep wakes
// for: a gamepad, the accessibility bus. Before each sleep it names the file
// descriptors it waits on and the time it wants to be woken at; after it, it
// reads what came, and may post input or run the App's handlers.
class WaitSource {
 public:
  virtual ~WaitSource() = default;
  // Appends its descriptors to `fds` and lowers `deadlineUs` (on the
  // backend's clock; -1: none) to the time it must next be woken, if sooner.
  virtual void Prepare(std::vector<pollfd>& fds, std::int64_t& deadlineUs) = 0;
  // After the sleep or a look without one: `fds` are those it appended, with
  // what the sleep found on them.
  virtual void Dispatch(App& app, std::span<const pollfd> fds) = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // The sources the sleep wakes for besides the display, in the order added;
  // the backend does not own them, and each stays until removed.
  void AddWaitSource(WaitSource& source) { waitSources_.push_back(&source); }
  void RemoveWaitSource(WaitSource& source) { std::erase(waitSources_, &source); }

  // The display's size in layout pixels, which screens are laid out in.
  virtual int DisplayLayoutWidth() const = 0;
  virtual int DisplayLayoutHeight() const = 0;
  // Physical pixels to a layout pixel, each way: a large display shows the
  // layout larger, its text and finer drawings at the display's resolution.
  virtual int DisplayScale() const { return 1; }
  // Microseconds on a clock that only moves forward.
  virtual std::int64_t NowUs() = 0;
  std::int64_t NowMs() { return NowUs() / 1000; }
  // Hands pending input to app.Post() without waiting.
  virtual void PollInput(App& app) = 0;
  // Sleeps until input arrives or the clock reaches `deadlineUs`
  // (-1: no deadline), handing any input to app.Post().
  virtual void WaitInput(App& app, std::int64_t deadlineUs) = 0;

  // Where the App composes the frame, at DisplayScale: at least the layout
  // pixels `drawn` of the display's DisplayLayoutWidth x
  // DisplayLayoutHeight, where the App is to draw (the whole display, or
  // only that part of it), the canvas's top-left corner the display's layout
  // pixel (left, top). It keeps what was composed there before unless
  // `fresh` says it was lost (the first frame, a new size, a larger part).
  // Empty when there is nothing to draw on.
  struct Frame {
    Canvas canvas;
    bool fresh = false;
    int left = 0;
    int top = 0;
  };
  virtual Frame FrameCanvas(const PixelRect& drawn) = 0;
  // While the App composes: nothing of the screen is drawn in `r`, which
  // shows the display's black background. The App leaves the frame's pixels
  // there to the backend, which shows black there by the next Present (a
  // window whose background the display paints itself need not be sent
  // black pixels, nor have them written).
  virtual void ShowBackground(const PixelRect& r) = 0;
  // Shows the frame composed on FrameCanvas(); only the `changed` rectangles
  // and those shown as background since the last Present differ from what
  // was shown before.
  virtual void Present(std::span<const PixelRect> changed) = 0;
  virtual void SetCursorVisible(bool visible) = 0;
  // Starts playing a whole RIFF WAVE image without waiting, cutting any clip
  // still playing. A clip that cannot be played gives silence. The bytes are
  // only read during the call.
  virtual void PlayWave(std::span<const std::uint8_t> wave) = 0;

 protected:
  std::span<WaitSource* const> WaitSources() const { return waitSources_; }

 private:
  std::vector<WaitSource*> waitSources_;
};

}  // namespace ui
