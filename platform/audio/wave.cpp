#include "platform/audio/wave.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace ui {

namespace {

// Source frames handed to the converter at a time: a few milliseconds.
constexpr std::uint32_t kFeedFrames = 256;
// SDL 2.26's resampler keeps its last frames back until more input pushes
// them out, even after a flush; silence after the clip does that, and the
// clip's known length cuts the silence off again.
constexpr std::uint32_t kMostPaddingFrames = 8192;

}  // namespace

ClipConverter::~ClipConverter() {
  if (stream_) SDL_FreeAudioStream(stream_);
  if (samples_) SDL_FreeWAV(samples_);
}

bool ClipConverter::Load(std::span<const std::uint8_t> wave, const AudioFormat& device) {
  if (wave.empty() || wave.size() > INT_MAX || stream_ || samples_) return false;
  SDL_RWops* file = SDL_RWFromConstMem(wave.data(), static_cast<int>(wave.size()));
  if (!file) return false;
  SDL_AudioSpec spec{};
  Uint8* raw = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV_RW(file, 1, &spec, &raw, &length)) return false;
  samples_ = raw;
  length_ = length;
  stream_ = SDL_NewAudioStream(spec.format, spec.channels, spec.freq, device.sdlFormat,
                               static_cast<Uint8>(device.channels), device.frequency);
  if (!stream_ || spec.channels == 0 || spec.freq <= 0) return false;
  device_ = device;
  sourceFrameBytes_ = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
  sourceSilence_ = SDL_AUDIO_ISSIGNED(spec.format) ? 0 : 0x80;
  const std::int64_t frames = length_ / sourceFrameBytes_;
  total_ = frames * device.frequency / spec.freq * device.FrameBytes();
  return true;
}

std::int64_t ClipConverter::DurationMs() const {
  const std::int64_t bytesPerSecond = static_cast<std::int64_t>(device_.frequency) * device_.FrameBytes();
  return bytesPerSecond > 0 ? total_ * 1000 / bytesPerSecond : 0;
}

// Hands the converter its next few milliseconds of samples, or of silence
// once the samples are all in.
bool ClipConverter::Feed() {
  const std::uint32_t chunk = kFeedFrames * sourceFrameBytes_;
  if (fed_ < length_) {
    const std::uint32_t n = std::min(chunk - chunk % sourceFrameBytes_, length_ - fed_);
    if (SDL_AudioStreamPut(stream_, samples_ + fed_, static_cast<int>(n)) != 0) return false;
    fed_ += n;
    return true;
  }
  if (padding_ >= kMostPaddingFrames * sourceFrameBytes_) return false;
  std::uint8_t silence[kFeedFrames * 8];
  const std::uint32_t n = std::min<std::uint32_t>(chunk, sizeof silence / sourceFrameBytes_ * sourceFrameBytes_);
  std::memset(silence, sourceSilence_, n);
  if (SDL_AudioStreamPut(stream_, silence, static_cast<int>(n)) != 0) return false;
  padding_ += n;
  return true;
}

int ClipConverter::Read(std::uint8_t* out, int bytes) {
  if (!stream_) return 0;
  const int frame = device_.FrameBytes();
  bytes -= bytes % frame;
  int done = 0;
  while (done < bytes && produced_ < total_) {
    const int ready = SDL_AudioStreamAvailable(stream_);
    if (ready < frame) {
      if (!Feed()) {
        total_ = produced_;  // the converter gave up: the clip ends here
        break;
      }
      continue;
    }
    int want = static_cast<int>(std::min<std::int64_t>({bytes - done, ready, total_ - produced_}));
    want -= want % frame;
    const int got = SDL_AudioStreamGet(stream_, out + done, want);
    if (got <= 0) {
      total_ = produced_;
      break;
    }
    done += got;
    produced_ += got;
  }
  return done;
}

std::vector<std::int16_t> WholeClips::Convert(std::span<const std::uint8_t> wave) {
  if (!kept_.empty() && std::equal(wave.begin(), wave.end(), keptWave_.begin(), keptWave_.end())) return kept_;
  std::vector<std::int16_t> samples;
  ClipConverter converter;
  if (converter.Load(wave, format_)) {
    samples.resize(static_cast<std::size_t>(converter.TotalBytes()) / sizeof(std::int16_t));
    const int got = converter.Read(reinterpret_cast<std::uint8_t*>(samples.data()),
                                   static_cast<int>(samples.size() * sizeof(std::int16_t)));
    samples.resize(static_cast<std::size_t>(got) / sizeof(std::int16_t));
  }
  SDL_ClearError();  // SDL keeps the message of a clip it could not read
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
