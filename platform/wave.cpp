#include "platform/wave.h"

#include <SDL.h>

#include <climits>
#include <memory>

namespace ui {

namespace {

struct WavFree {
  void operator()(Uint8* buffer) const { SDL_FreeWAV(buffer); }
};

}  // namespace

bool DecodeWave(std::span<const std::uint8_t> wave, const AudioFormat& device, std::vector<std::uint8_t>& out) {
  out.clear();
  if (wave.empty() || wave.size() > INT_MAX) return false;

  SDL_RWops* file = SDL_RWFromConstMem(wave.data(), static_cast<int>(wave.size()));
  if (!file) return false;
  SDL_AudioSpec spec{};
  Uint8* raw = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV_RW(file, 1, &spec, &raw, &length)) return false;
  std::unique_ptr<Uint8, WavFree> samples(raw);

  // SDL's converter changes sample format and channel count and resamples
  // the clip's own rate to the device's in one pass over the whole clip.
  // (SDL 2.26's SDL_AudioStream would keep the last 512 frames of a
  // resampled clip back even after a flush, cutting every clip short.)
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, device.sdlFormat,
                        static_cast<Uint8>(device.channels), device.frequency) < 0) {
    return false;
  }
  out.assign(samples.get(), samples.get() + length);
  if (cvt.needed) {
    out.resize(static_cast<size_t>(length) * cvt.len_mult);
    cvt.buf = out.data();
    cvt.len = static_cast<int>(length);
    if (SDL_ConvertAudio(&cvt) != 0) {
      out.clear();
      return false;
    }
    out.resize(static_cast<size_t>(cvt.len_cvt));
  }
  return true;
}

}  // namespace ui
