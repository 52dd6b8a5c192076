#pragma once
// Kong5: the one way the game starts a sound. PlaySoundResource fetches the
// clip by number, starts it (cutting any clip still playing; the platform
// takes its own copy of the bytes), and yields to pending events.
// The clip's way from there to the speaker: docs/sound.md.

#include <cstdint>
#include <functional>
#include <utility>

namespace ui {
class App;
class Screen;
}  // namespace ui

namespace media {

class Kong5 {
 public:
  explicit Kong5(ui::App& app) : app_(app) {}

  void PlaySoundResource(std::int16_t id);
  // The same for `screen`, the one way a screen plays a clip: true when it is
  // still the same loaded screen after the yield, false when a handler run
  // meanwhile closed it, or closed and loaded it again.
  bool PlaySoundResource(std::int16_t id, const ui::Screen& screen);

  // Told of every clip as it starts, before the yield: its id and the screen
  // that plays it (null when none was named). One listener at a time.
  using ClipListener = std::function<void(std::int16_t id, const ui::Screen* screen)>;
  void WhenClipStarts(ClipListener listener) { listener_ = std::move(listener); }

 private:
  void Play(std::int16_t id, const ui::Screen* screen);

  ui::App& app_;
  ClipListener listener_;
};

}  // namespace media
