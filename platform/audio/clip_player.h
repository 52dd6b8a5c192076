#pragma once
// What plays the game's clips, whichever way they reach the speakers: SDL's
// audio device (platform/audio/audio_output.h) or a sound server's own client
// library (platform/audio/pulse_player.h). Each is called on the game's thread
// only and never waits there for the sound system.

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

// How long a clip cut by the next one takes to fade out: the next starts at
// once, over the cut one's last few milliseconds, with no click.
constexpr int kFadeMs = 5;

// Mixes the `frames` 16-bit frames of `cut` that follow the cut into `out`,
// from full loudness at frame `from` of a fade of `length` frames down to
// nothing at its end.
inline void MixFadingOut(std::int16_t* out, const std::int16_t* cut, int frames, int channels, int from, int length) {
  for (int f = 0; f < frames && from + f < length; ++f) {
    const int gain = length - (from + f);  // of `length`
    for (int c = 0; c < channels; ++c) {
      const int i = f * channels + c;
      const int mixed = out[i] + cut[i] * gain / length;
      out[i] = static_cast<std::int16_t>(mixed > 32767 ? 32767 : mixed < -32768 ? -32768 : mixed);
    }
  }
}

}  // namespace ui
