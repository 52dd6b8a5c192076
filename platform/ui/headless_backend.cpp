/*
 * Runs an App against a clock and a display that exist only in memory. Injected input is posted to
 * the App and handled by its Pump; drawing goes into frame_, and Present copies the reported
 * rectangles to shown_. The clock moves only in Advance and PumpLate, so timing does not depend on
 * the machine's speed.
 */
#include "platform/ui/headless_backend.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace ui {

namespace {

// A RIFF WAVE image by its header; whether its samples decode is the sound
// device's business, which the headless backend has none of.
bool IsWaveImage(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
         std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
}

}  // namespace

HeadlessBackend::HeadlessBackend(int width, int height, int scale) : width_(width), height_(height), scale_(scale) {}

// The whole display, whatever is drawn.
Backend::Frame HeadlessBackend::FrameCanvas(const PixelRect& /*drawn*/) {
  const bool fresh = !frame_.IsLayout(width_, height_, scale_);
  if (fresh) {
    frame_ = Bitmap::OfLayout(width_, height_, scale_);
    // Background rectangles noted for the old frame mean nothing on one of another size.
    background_.clear();
  }
  return {Canvas(frame_), fresh};
}

// The frame holds the background as black pixels, as a whole new frame
// would.
void HeadlessBackend::ShowBackground(const PixelRect& r) {
  Canvas(frame_).FillRect(r, 0xFF000000u);
  background_.push_back(r);
}

void HeadlessBackend::Present(std::span<const PixelRect> changed) {
  ++presents_;
  lastPresented_.assign(changed.begin(), changed.end());
  // Background rectangles count as presented too, so they reach shown_ although the App did not
  // list them in `changed`.
  lastPresented_.insert(lastPresented_.end(), background_.begin(), background_.end());
  lastBackground_.swap(background_);
  background_.clear();
  if (shown_.physicalWidth != frame_.physicalWidth || shown_.physicalHeight != frame_.physicalHeight ||
      shown_.scale != frame_.scale) {
    shown_ = Bitmap(frame_.physicalWidth, frame_.physicalHeight);
    shown_.scale = frame_.scale;
  }
  // Only the listed rectangles are copied: a change drawn but not reported stays missing from
  // shown_, where a test can see it.
  for (const PixelRect& r : lastPresented_) shown_.CopyRect(frame_, r);
}

void HeadlessBackend::PlayWave(std::span<const std::uint8_t> wave) {
  clips_.push_back({NowMs(), std::vector<std::uint8_t>(wave.begin(), wave.end()), IsWaveImage(wave)});
  // The action is taken out before it runs, so it can set another or start a clip without running
  // itself again. The clip is already in the log by then.
  if (auto action = std::exchange(onNextClip_, nullptr)) action();
}

// Steps from deadline to deadline, so that each timer sees its own due time. With timers due at 3
// and 8 ms, Advance(10) from 0 pumps at 0, 3, 8 and 10. A negative deadline ends the stepping, as
// does the end of the App, but the clock still moves to the target.
void HeadlessBackend::Advance(std::int64_t ms) {
  const std::int64_t target = nowUs_ + ms * 1000;
  for (;;) {
    app().Pump();
    const std::int64_t next = app().NextDeadlineUs();
    if (next < 0 || next > target || app().Ended()) break;
    // A deadline already past must not turn the clock back.
    nowUs_ = std::max(nowUs_, next);
  }
  nowUs_ = target;
  app().Pump();
}

void HeadlessBackend::ResizeDisplay(int width, int height, int scale) {
  width_ = width;
  height_ = height;
  scale_ = scale;
  // The new size takes effect when the next FrameCanvas finds that frame_ no longer matches it.
  app().MarkDirty();
}

void HeadlessBackend::Pump() { app().Pump(); }

void HeadlessBackend::PumpLate(std::int64_t ms) {
  nowUs_ += ms * 1000;
  app().Pump();
}

void HeadlessBackend::QueueMouse(InputEvent::Kind kind, float x, float y, int button, int shift) {
  InputEvent e;
  e.kind = kind;
  e.x = x;
  e.y = y;
  e.button = button;
  e.shift = shift;
  app().Post(e);
}

void HeadlessBackend::QueueKey(InputEvent::Kind kind, int keyCode, int shift) {
  InputEvent e;
  e.kind = kind;
  e.key = keyCode;
  e.shift = shift;
  app().Post(e);
}

void HeadlessBackend::MouseDown(float x, float y, int button, int shift) {
  QueueMouse(InputEvent::Kind::MouseDown, x, y, button, shift);
  Pump();
}

void HeadlessBackend::MouseUp(float x, float y, int button, int shift) {
  QueueMouse(InputEvent::Kind::MouseUp, x, y, button, shift);
  Pump();
}

void HeadlessBackend::MouseMove(float x, float y, int button, int shift) {
  QueueMouse(InputEvent::Kind::MouseMove, x, y, button, shift);
  Pump();
}

void HeadlessBackend::Click(float x, float y, int button) {
  // The press is pumped before the release is posted, so its handlers run first.
  MouseDown(x, y, button);
  MouseUp(x, y, button);
}

void HeadlessBackend::KeyDown(int keyCode, int shift) {
  QueueKey(InputEvent::Kind::KeyDown, keyCode, shift);
  Pump();
}

void HeadlessBackend::KeyUp(int keyCode, int shift) {
  QueueKey(InputEvent::Kind::KeyUp, keyCode, shift);
  Pump();
}

void HeadlessBackend::KeyPress(int keyCode, int shift) {
  KeyDown(keyCode, shift);
  KeyUp(keyCode, shift);
}

const Bitmap& HeadlessBackend::Snapshot() {
  // Composes without pumping, so queued input and due timers are not handled by this call.
  app().Render();
  return frame_;
}

}  // namespace ui
