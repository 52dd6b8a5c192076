#include "platform/audio/wave.h"

#include <algorithm>
#include <climits>

#include "platform/sdl_library/sdl_library.h"

namespace ui {

namespace {

// SDL 2.26's resampler keeps its last frames back until more input pushes
// them out, even after a flush; silence after the clip does that, a few
// milliseconds at a time, and the clip's known length cuts it off again.
constexpr int kPaddingFrames = 256;
constexpr int kMostPaddings = 32;

// Converts the samples SDL's loader gave into `out`, whose elements are
// `Sample`s of `format`; false when SDL cannot convert to it.
template <typename Sample>
bool Convert(const SDL_AudioSpec& spec, const Uint8* samples, Uint32 length, const AudioFormat& format,
             std::vector<Sample>& out) {
  SDL_AudioStream* stream = sdl::Lib().SDL_NewAudioStream(spec.format, spec.channels, spec.freq, format.sdlFormat,
                                                          static_cast<Uint8>(format.channels), format.frequency);
  if (!stream) return false;
  const int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
  const std::int64_t frames = length / frameBytes;
  const std::int64_t total = frames * format.frequency / spec.freq * format.FrameBytes();
  bool fed = sdl::Lib().SDL_AudioStreamPut(stream, samples, static_cast<int>(frames * frameBytes)) == 0;
  const std::vector<Uint8> silence(static_cast<std::size_t>(kPaddingFrames * frameBytes),
                                   SDL_AUDIO_ISSIGNED(spec.format) ? 0 : 0x80);
  for (int i = 0; fed && i < kMostPaddings && sdl::Lib().SDL_AudioStreamAvailable(stream) < total; ++i) {
    fed = sdl::Lib().SDL_AudioStreamPut(stream, silence.data(), static_cast<int>(silence.size())) == 0;
  }
  std::int64_t bytes = std::min<std::int64_t>(total, sdl::Lib().SDL_AudioStreamAvailable(stream));
  bytes -= bytes % format.FrameBytes();
  out.resize(static_cast<std::size_t>(bytes) / sizeof(Sample));
  const int got = sdl::Lib().SDL_AudioStreamGet(stream, out.data(), static_cast<int>(out.size() * sizeof(Sample)));
  out.resize(static_cast<std::size_t>(std::max(got, 0)) / sizeof(Sample));
  sdl::Lib().SDL_FreeAudioStream(stream);
  return true;
}

template <typename Sample>
bool Decode(std::span<const std::uint8_t> wave, const AudioFormat& format, std::vector<Sample>& out) {
  out.clear();
  if (wave.empty() || wave.size() > INT_MAX || !sdl::Load()) return false;
  SDL_RWops* file = sdl::Lib().SDL_RWFromConstMem(wave.data(), static_cast<int>(wave.size()));
  if (!file) return false;
  SDL_AudioSpec spec{};
  Uint8* samples = nullptr;
  Uint32 length = 0;
  const bool ok = sdl::Lib().SDL_LoadWAV_RW(file, 1, &spec, &samples, &length) && spec.channels > 0 && spec.freq > 0 &&
                  Convert(spec, samples, length, format, out);
  if (samples) sdl::Lib().SDL_FreeWAV(samples);
  sdl::Lib().SDL_ClearError();  // SDL keeps the message of a clip it could not read
  if (!ok) out.clear();
  return ok;
}

}  // namespace

bool DecodeWave(std::span<const std::uint8_t> wave, const AudioFormat& format, std::vector<std::uint8_t>& out) {
  return Decode(wave, format, out);
}

std::vector<std::int16_t> WholeClips::Convert(std::span<const std::uint8_t> wave) {
  if (!kept_.empty() && std::equal(wave.begin(), wave.end(), keptWave_.begin(), keptWave_.end())) return kept_;
  std::vector<std::int16_t> samples;
  Decode(wave, format_, samples);
  if (samples.size() * sizeof(std::int16_t) <= kMostKeptBytes && !samples.empty()) {
    keptWave_.assign(wave.begin(), wave.end());
    kept_ = samples;
  } else {
    std::vector<std::uint8_t>().swap(keptWave_);
    std::vector<std::int16_t>().swap(kept_);
  }
  return samples;
}

}  // namespace ui
