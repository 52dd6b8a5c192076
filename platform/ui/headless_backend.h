#pragma once
// A backend without a display, for tests: a virtual clock that the test
// moves forward, input injected at display coordinates in twips, a log of
// every clip started, the cursor's visibility, and the display as the
// presented rectangles have left it. It owns the App it drives.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/backend.h"

namespace ui {

class HeadlessBackend : public Backend {
 public:
  // A display of `width` x `height` layout pixels, each shown as scale x scale
  // physical pixels.
  HeadlessBackend(int width = 1024, int height = 768, int scale = 1);

  // The App driven by this backend, made with it.
  App& app() { return app_; }

  int DisplayLayoutWidth() const override { return width_; }
  int DisplayLayoutHeight() const override { return height_; }
  int DisplayScale() const override { return scale_; }
  std::int64_t NowUs() override { return nowUs_; }
  void PollInput(App&) override {}
  void WaitInput(App&, std::int64_t) override {}
  Frame FrameCanvas(const PixelRect& drawn) override;
  void ShowBackground(const PixelRect& r) override;
  void Present(std::span<const PixelRect> changed) override;
  void SetCursorVisible(bool visible) override { cursorVisible_ = visible; }
  void PlayWave(std::span<const std::uint8_t> wave) override;

  // --- test driving ---------------------------------------------------------
  // Moves the virtual clock forward by `ms`, firing every timer on its due
  // time in order, then handles pending input.
  void Advance(std::int64_t ms);
  // The desktop changes size, as when a monitor's resolution changes.
  void ResizeDisplay(int width, int height, int scale = 1);
  // Handles whatever is pending now without moving the clock.
  void Pump();
  // Handles what is queued as if the loop woke `ms` late: the clock has moved
  // on, and as in the real event loop the input is handled first, the timers
  // that fell due meanwhile after it or inside its yields.
  void PumpLate(std::int64_t ms);
  // Queue input without handling it (to have it pending during a yield).
  void QueueMouse(InputEvent::Kind kind, float xTwips, float yTwips, int button = 1, int shift = 0);
  void QueueKey(InputEvent::Kind kind, int keyCode, int shift = 0);
  // Queue and handle at once.
  void MouseDown(float x, float y, int button = 1, int shift = 0);
  void MouseUp(float x, float y, int button = 1, int shift = 0);
  void MouseMove(float x, float y, int button = 0, int shift = 0);
  void Click(float x, float y, int button = 1);  // press and release at one place
  void KeyDown(int keyCode, int shift = 0);
  void KeyUp(int keyCode, int shift = 0);
  void KeyPress(int keyCode, int shift = 0);  // down then up

  // Runs `action` once, when the next clip starts (to have input arrive
  // just as a handler's sound starts).
  void WhenNextClipStarts(std::function<void()> action) { onNextClip_ = std::move(action); }

  // Every clip started, in order, with the time and whether it is a WAVE
  // image (its header; decoding is left to the sound device).
  struct Clip {
    std::int64_t atMs;
    std::vector<std::uint8_t> bytes;
    bool playable;  // a RIFF WAVE header
  };
  const std::vector<Clip>& Clips() const { return clips_; }
  void ClearClips() { clips_.clear(); }
  bool CursorVisible() const { return cursorVisible_; }
  // Composes and returns the current frame (as it stands before presenting).
  const Bitmap& Snapshot();
  int PresentCount() const { return presents_; }
  // The rectangles handed to the last Present, and those shown as
  // background since the one before.
  const std::vector<PixelRect>& LastPresented() const { return lastPresented_; }
  // Of those, the ones shown as background, which the App did not compose.
  const std::vector<PixelRect>& LastBackground() const { return lastBackground_; }
  // What a display would show: each presented frame copied only inside the
  // rectangles it came with (empty before the first present).
  const Bitmap& Shown() const { return shown_; }

 private:
  int width_;
  int height_;
  int scale_;
  std::int64_t nowUs_ = 0;  // moves in whole milliseconds: the tests' clock
  bool cursorVisible_ = true;
  int presents_ = 0;
  std::vector<PixelRect> lastPresented_;
  std::vector<PixelRect> background_;  // shown as background, not yet presented
  std::vector<PixelRect> lastBackground_;
  Bitmap frame_;  // where the App composes
  Bitmap shown_;
  std::vector<Clip> clips_;
  std::function<void()> onNextClip_;
  App app_{*this};  // last: gone before the rest of the backend
};

}  // namespace ui
