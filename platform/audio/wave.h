#pragma once
// In-memory RIFF WAVE images turned into an output's sample format. A clip
// is parsed by SDL's own WAVE loader, which keeps the samples as they are
// (8-bit at the clip's own rate), and converted by an SDL_AudioStream, fed
// a few milliseconds at a time so that it never holds the whole clip.
// WholeClips converts a clip whole, for an output whose mixer plays it.

#include <cstdint>
#include <span>
#include <vector>

struct _SDL_AudioStream;

namespace ui {

struct AudioFormat {
  int frequency = 44100;
  std::uint16_t sdlFormat = 0x8010;  // AUDIO_S16LSB
  int channels = 2;

  int FrameBytes() const { return (sdlFormat & 0xFF) / 8 * channels; }
  // The byte value of silence.
  std::uint8_t Silence() const { return (sdlFormat & 0x8000) ? 0 : 0x80; }
};

// One clip on its way to a device: the samples as the clip holds them, and
// the converter that turns them into the device's format on demand.
class ClipConverter {
 public:
  ClipConverter() = default;
  ~ClipConverter();
  ClipConverter(const ClipConverter&) = delete;
  ClipConverter& operator=(const ClipConverter&) = delete;

  // Parses `wave` (the bytes are only read during the call) for a device of
  // `device`. False when they are not a WAVE image SDL can play.
  bool Load(std::span<const std::uint8_t> wave, const AudioFormat& device);
  // Converts the next stretch of the clip into `out`: up to `bytes` bytes,
  // whole device frames. Fewer only at the clip's end, then none.
  int Read(std::uint8_t* out, int bytes);
  bool Finished() const { return produced_ >= total_; }
  // The clip's length at the device's rate.
  std::int64_t TotalBytes() const { return total_; }
  std::int64_t DurationMs() const;

 private:
  bool Feed();

  std::uint8_t* samples_ = nullptr;  // SDL's copy of the clip's samples
  std::uint32_t length_ = 0;
  std::uint32_t fed_ = 0;      // bytes of samples handed to the converter
  std::uint32_t padding_ = 0;  // bytes of silence handed to it after them
  _SDL_AudioStream* stream_ = nullptr;
  int sourceFrameBytes_ = 1;
  std::uint8_t sourceSilence_ = 0x80;
  AudioFormat device_;
  std::int64_t total_ = 0;  // bytes the clip gives at the device's format
  std::int64_t produced_ = 0;
};

// Clips converted whole, for a sound server's stream. The last one is kept
// while it is short (the cheer repeats every second), so that a clip asked
// for again is not converted again.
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

// Converts `wave` to `device` in one go. Returns false (and leaves `out`
// empty) when the bytes are not a WAVE image SDL can decode.
bool DecodeWave(std::span<const std::uint8_t> wave, const AudioFormat& device, std::vector<std::uint8_t>& out);

}  // namespace ui
