#pragma once
// In-memory RIFF WAVE images turned into an output's sample format, a whole
// clip at a time: SDL's own WAVE loader parses the clip and keeps its
// samples as they are (8-bit at the clip's own rate), and an SDL_AudioStream
// converts them. The sound thread converts each clip (WholeClips), off the
// game's thread, before an output's mixer plays it.

#include <cstdint>
#include <span>
#include <vector>

namespace ui {

struct AudioFormat {
  int frequency = 44100;
  std::uint16_t sdlFormat = 0x8010;  // AUDIO_S16LSB
  int channels = 2;

  int FrameBytes() const { return (sdlFormat & 0xFF) / 8 * channels; }
  // The byte value of silence.
  std::uint8_t Silence() const { return (sdlFormat & 0x8000) ? 0 : 0x80; }
};

// Converts `wave` (the bytes are only read during the call) to `format`, all
// of it. Returns false (and leaves `out` empty) when the bytes are not a WAVE
// image SDL can decode, or SDL could not be loaded.
bool DecodeWave(std::span<const std::uint8_t> wave, const AudioFormat& format, std::vector<std::uint8_t>& out);

// Clips converted for an output whose format has 16-bit samples. The last
// one is kept while it is short (the cheer repeats every second), so that a
// clip asked for again is not converted again.
class WholeClips {
 public:
  static constexpr std::size_t kMostKeptBytes = 256 * 1024;
  explicit WholeClips(const AudioFormat& format) : format_(format) {}
  // `wave` as 16-bit samples of the format; none when it is not a clip.
  std::vector<std::int16_t> Convert(std::span<const std::uint8_t> wave);

 private:
  AudioFormat format_;
  std::vector<std::uint8_t> keptWave_;
  std::vector<std::int16_t> kept_;
};

}  // namespace ui
