#pragma once
// The real backend: one borderless window the size of the desktop showing
// the front screen, mouse and keyboard translated to the game's codes, the
// cursor shown from the display counter, and clips handed to the sound
// thread, which plays them through the desktop's sound server or SDL's
// audio device. On X the loop sleeps on the display connection (ppoll) until
// input or the next timer is due; elsewhere in SDL's own wait.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/ui/bitmap.h"
#include "platform/ui/desktop_backend.h"

namespace ui {

class SdlBackend : public DesktopBackend {
 public:
  explicit SdlBackend(const WindowSettings& settings = {});
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // False when no window could be opened; the game then cannot run.
  bool Ok() const override;
  // When not Ok, why: one line in the player's words, naming what is wrong
  // and, where it can, what to do.
  const std::string& Problem() const override;
  // The program ends with this backend: an open sound device is then only
  // silenced, not closed (closing waits tens of milliseconds for SDL's audio
  // thread), and goes with the process.
  void PrepareToExit() override;
  // Whether SDL's sound device is open, once the sound thread has taken up
  // all it was handed (waiting up to 10 s): a test's question, the game
  // never asks.
  bool SoundDeviceOpen();

  int DisplayLayoutWidth() const override;
  int DisplayLayoutHeight() const override;
  int DisplayScale() const override;
  std::int64_t NowUs() override;
  void PollInput(App& app) override;
  void WaitInput(App& app, std::int64_t deadlineUs) override;
  Frame FrameCanvas() override;
  void ShowBackground(const PixelRect& r) override;
  void Present(std::span<const PixelRect> changed) override;
  void SetCursorVisible(bool visible) override;
  void PlayWave(std::span<const std::uint8_t> wave) override;

 private:
  void LookAtSources(App& app);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ui
