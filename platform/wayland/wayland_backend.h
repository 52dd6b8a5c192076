#pragma once
// The native Wayland backend: one xdg-shell window, full screen on the
// output the compositor gives it, its frame drawn in shared-memory buffers
// at the output's physical size (so the game's scale is chosen from
// physical pixels, as on X), the pointer and the keys (through xkbcommon)
// translated to the game's codes, the cursor from the cursor theme, and
// clips handed to the sound thread as the X11 backend hands them. SDL's
// video is never started here. The loop sleeps on the Wayland connection and
// the other sources until input or the next timer.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/ui/desktop_backend.h"

namespace ui {

class WaylandBackend : public DesktopBackend {
 public:
  // Connects to the Wayland display that WAYLAND_DISPLAY names (wayland-0
  // when it is unset), and opens the window there.
  explicit WaylandBackend(const WindowSettings& settings = {});
  ~WaylandBackend() override;
  WaylandBackend(const WaylandBackend&) = delete;
  WaylandBackend& operator=(const WaylandBackend&) = delete;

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

  // What a test asks of the window, never the game: its size in physical
  // pixels, how many frames it has handed to the compositor, and the pixels
  // of the last (0xRRGGBB in the low three bytes, row by row; empty before
  // the first frame).
  int PhysicalWidth() const;
  int PhysicalHeight() const;
  int FramesSent() const;
  std::span<const std::uint32_t> ShownPixels() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace ui
