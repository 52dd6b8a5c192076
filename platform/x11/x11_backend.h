#pragma once
// The X11 backend, over Xlib alone: one window over the player's monitor in
// the window manager's full-screen state (or the monitor's place and size
// without one), its frame sent through MIT-SHM in its changed rectangles
// (along the connection where the server cannot share memory), the black
// background painted by the server, the pointer and the keys translated to
// the game's codes (keys by the keymap's names for their places), the
// cursor shown or hidden from the display counter, and clips handed to the
// sound thread as the Wayland backend hands them. SDL's video is never
// started. The loop sleeps on the X connection and the other sources until
// input or the next timer.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/ui/desktop_backend.h"

namespace ui {

class X11Backend : public DesktopBackend {
 public:
  // Connects to the X display DISPLAY names, and opens the window there.
  explicit X11Backend(const WindowSettings& settings = {});
  ~X11Backend() override;
  X11Backend(const X11Backend&) = delete;
  X11Backend& operator=(const X11Backend&) = delete;

  bool Ok() const override;
  const std::string& Problem() const override;
  void PrepareToExit() override;

  int DisplayLayoutWidth() const override;
  int DisplayLayoutHeight() const override;
  int DisplayScale() const override;
  std::int64_t NowUs() override;
  void PollInput(App& app) override;
  void WaitInput(App& app, std::int64_t deadlineUs) override;
  Frame FrameCanvas(const PixelRect& drawn) override;
  void ShowBackground(const PixelRect& r) override;
  void Present(std::span<const PixelRect> changed) override;
  void SetCursorVisible(bool visible) override;
  void PlayWave(std::span<const std::uint8_t> wave) override;

  // What a test asks, never the game: whether the sound device is open once
  // the sound thread has taken up all it was handed (waiting up to 10 s);
  // whether frames go through shared memory; the window's id.
  bool SoundDeviceOpen();
  bool SharedMemory() const;
  unsigned long WindowId() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace ui
