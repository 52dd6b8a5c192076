#include "platform/audio/wave.h"

#include <algorithm>

// A whole clip as bytes is for the tests and the benchmarks, which compare
// it with what an output is fed; it lives apart and stays out of the game's
// program.

namespace ui {

bool DecodeWave(std::span<const std::uint8_t> wave, const AudioFormat& device, std::vector<std::uint8_t>& out) {
  out.clear();
  ClipConverter clip;
  if (!clip.Load(wave, device)) return false;
  out.resize(static_cast<std::size_t>(clip.TotalBytes()));
  std::size_t done = 0;
  while (done < out.size()) {
    const int n = clip.Read(out.data() + done, static_cast<int>(std::min<std::size_t>(out.size() - done, 1 << 16)));
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  out.resize(done);
  return true;
}

}  // namespace ui
