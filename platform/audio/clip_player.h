#pragma once
// What plays the game's clips, whichever way they reach the speakers: SDL's
// audio device (platform/audio/audio_output.h), or a sound server's own
// client library, PipeWire's (platform/audio/pipewire_player.h) or
// PulseAudio's (platform/audio/pulse_player.h), chosen by
// platform/audio/sound_server_player.h. Each is called on the sound thread
// only (platform/audio/sound_thread.h).

#include <cstdint>
#include <span>

namespace ui {

class ClipPlayer {
 public:
  virtual ~ClipPlayer() = default;
  // Starts `wave` (a RIFF WAVE image, copied if kept) from its beginning,
  // cutting the clip playing; a clip that cannot be played gives silence.
  virtual void Play(std::span<const std::uint8_t> wave, std::int64_t nowMs) = 0;
  // Lets go of what silence no longer needs. Returns when it wants to be
  // asked again, or -1.
  virtual std::int64_t Tick(std::int64_t nowMs) = 0;
  // Stops the clip playing and lets the output go.
  virtual void Close() = 0;
};

// A clip player that first has to reach its sound server.
class ServerClipPlayer : public ClipPlayer {
 public:
  enum class Reach {
    Off,         // not tried, or closed
    Connecting,  // a clip asked for now plays once connected
    Ready,       // connected: clips are heard
    Failed,      // no server answered, or the one connected went away
  };
  // Whether a server could be there at all (a socket, a named server),
  // without asking it: cheap, and never waits.
  virtual bool MayBeThere() = 0;
  virtual Reach State() = 0;
};

}  // namespace ui
