#pragma once
// One of the places the game's clips can go: the sound server, through
// PulseAudio's protocol (platform/audio/pulse_player.h), or SDL's device
// (platform/audio/device_output.h). OutputChooser tries them in that order
// (platform/audio/output_chooser.h), with silence last. Each is called on the
// sound thread only (platform/audio/sound_thread.h). A clip's
// whole way: docs/sound.md.

#include <cstdint>
#include <span>

namespace ui {

class Output {
 public:
  enum class Reach {
    Off,         // not tried, or closed
    Connecting,  // a clip asked for now plays once connected
    Ready,       // clips are heard
    Failed,      // it did not open or answer, or went away
  };
  virtual ~Output() = default;
  // Whether it could be there at all (a server's socket, a named server),
  // without asking: cheap, and never waits.
  virtual bool MayBeThere() = 0;
  virtual Reach State() = 0;
  // Starts `wave` (a RIFF WAVE image, copied if kept) from its beginning,
  // cutting the clip playing, reaching the output first if it is not
  // there; a clip that cannot be played gives silence.
  virtual void Play(std::span<const std::uint8_t> wave, std::int64_t nowMs) = 0;
  // Lets go of what silence no longer needs. Returns when it wants to be
  // asked again, or -1.
  virtual std::int64_t Tick(std::int64_t) { return -1; }
  // Stops the clip playing and lets the output go.
  virtual void Close() = 0;
};

}  // namespace ui
