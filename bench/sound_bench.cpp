// Benchmarks of starting a clip: what PlaySoundResource does on the game's
// thread before it yields (SoundThread::Play, a copy handed to the sound
// thread); what the sound thread then does, DeviceOutput::Play on an open
// device of SDL's dummy driver, whose own thread meanwhile converts and
// plays, for each of the nine clips; and, for comparison, converting a whole
// clip at once, as starting one used to do. `held KiB` is the heap a started
// clip keeps (its samples and its converter) while it plays. Then the same
// start through a sound server's client library, where one is found.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "media/resources.h"
#include "platform/audio/device_output.h"
#include "platform/audio/pulse_player.h"
#include "platform/audio/sdl_audio.h"
#include "platform/audio/sound_thread.h"
#include "platform/audio/wave.h"

namespace {

constexpr int kClips[] = {61, 64, 67, 70, 72, 73, 74, 75, 76};

std::int64_t HeapBytes() { return static_cast<std::int64_t>(mallinfo2().uordblks); }

void BM_PlayWave(benchmark::State& state) {
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  const auto clip = media::FindResource(static_cast<int>(state.range(0)), "ATM_SOUND");
  const std::uint8_t nothing[] = {'R', 'I', 'F', 'F'};  // cuts the clip and holds nothing
  ui::SdlAudio audio;
  ui::DeviceOutput output(audio);
  output.Play(nothing, 0);  // opens the device
  if (!output.IsOpen()) {
    state.SkipWithError("SDL's dummy audio device did not open");
    return;
  }
  std::int64_t held = 0;
  for (auto _ : state) {
    state.PauseTiming();
    output.Play(nothing, 0);
    const std::int64_t before = HeapBytes();
    state.ResumeTiming();
    output.Play(clip, 0);
    state.PauseTiming();
    held = HeapBytes() - before;
    state.ResumeTiming();
  }
  state.counters["held KiB"] = static_cast<double>(held) / 1024.0;
  output.Close();
}
BENCHMARK(BM_PlayWave)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (int id : kClips) b->Arg(id);
    })
    ->Unit(benchmark::kMicrosecond);

// The game's side of a clip: handed to the sound thread, which may be
// opening SDL's device (the driver SDL_AUDIODRIVER names, dummy when unset)
// or playing the clip before. The game's thread only copies the clip.
void BM_PlayWaveHandedToTheSoundThread(benchmark::State& state) {
  const char* driver = SDL_getenv("SDL_AUDIODRIVER");
  SDL_SetHint(SDL_HINT_AUDIODRIVER, driver && *driver ? driver : "dummy");
  const auto clip = media::FindResource(static_cast<int>(state.range(0)), "ATM_SOUND");
  ui::SoundThread sound(std::make_unique<ui::SdlAudio>(), {});
  sound.FirstFrameShown();
  for (auto _ : state) sound.Play(clip);
  if (!sound.DeviceOpen(10)) state.SkipWithError("no audio device opened");
  sound.End(false);
}
BENCHMARK(BM_PlayWaveHandedToTheSoundThread)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (int id : kClips) b->Arg(id);
    })
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

// Starting a clip through the sound server's own client library, as the game
// does where a server answers (PulseAudio's protocol, to PulseAudio or to
// PipeWire's pulse server): Play converts the clip and writes it to the
// stream under libpulse's lock. Skipped where no server is found (bench/run
// --pulse or --pipewire name one; so does a desktop).
void BM_PlayWaveOnServer(benchmark::State& state) {
  auto servers = ui::SoundServers(nullptr, {"Tic-Tac-Toe benchmark", "tictactoe", "Sound effects"});
  const auto found = std::find_if(servers.begin(), servers.end(), [](const auto& s) { return s->MayBeThere(); });
  if (found == servers.end()) {
    state.SkipWithError("no sound server");
    return;
  }
  ui::Output& player = **found;
  const std::uint8_t nothing[] = {'R', 'I', 'F', 'F'};
  player.Play(nothing, 0);
  for (int i = 0; i < 5000 && player.State() != ui::Output::Reach::Ready; ++i) SDL_Delay(1);
  if (player.State() != ui::Output::Reach::Ready) {
    state.SkipWithError("the sound server did not answer");
    return;
  }
  const auto clip = media::FindResource(static_cast<int>(state.range(0)), "ATM_SOUND");
  for (auto _ : state) player.Play(clip, 0);
  player.Close();
}
BENCHMARK(BM_PlayWaveOnServer)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (int id : kClips) b->Arg(id);
    })
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

// The whole clip turned into the device's format in one pass (SDL's WAVE
// loader and SDL_AudioCVT), and the bytes that then waited in SDL's queue.
void BM_ConvertWholeClip(benchmark::State& state) {
  const auto clip = media::FindResource(static_cast<int>(state.range(0)), "ATM_SOUND");
  const ui::AudioFormat device;
  std::size_t bytes = 0;
  for (auto _ : state) {
    SDL_RWops* file = SDL_RWFromConstMem(clip.data(), static_cast<int>(clip.size()));
    SDL_AudioSpec spec{};
    Uint8* raw = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(file, 1, &spec, &raw, &length)) {
      state.SkipWithError("not a clip");
      return;
    }
    SDL_AudioCVT cvt;
    SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, device.sdlFormat,
                      static_cast<Uint8>(device.channels), device.frequency);
    std::vector<std::uint8_t> out(static_cast<size_t>(length) * cvt.len_mult);
    std::copy(raw, raw + length, out.begin());
    SDL_FreeWAV(raw);
    cvt.buf = out.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed) SDL_ConvertAudio(&cvt);
    bytes = static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : cvt.len);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["held KiB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_ConvertWholeClip)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (int id : kClips) b->Arg(id);
    })
    ->Unit(benchmark::kMicrosecond);

}  // namespace
