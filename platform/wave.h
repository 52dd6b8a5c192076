#pragma once
// Decoding of an in-memory RIFF WAVE image into a device's sample format.
// Both backends use it: the SDL backend to play, the headless one to tell
// whether a clip could be played at all.

#include <cstdint>
#include <span>
#include <vector>

namespace ui {

struct AudioFormat {
  int frequency = 44100;
  std::uint16_t sdlFormat = 0x8010;  // AUDIO_S16LSB
  int channels = 2;
};

// Converts `wave` to `device`. Returns false (and leaves `out` empty) when
// the bytes are not a WAVE image SDL can decode.
bool DecodeWave(std::span<const std::uint8_t> wave, const AudioFormat& device, std::vector<std::uint8_t>& out);

}  // namespace ui
