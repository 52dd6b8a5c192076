#pragma once
// The one place a clip is played and cut, for every output: the clip
// playing and the one it cut, as 16-bit samples of the output's format
// (converted whole before they get here), and each buffer of the output
// written once from them. A new clip starts at once; the one it cut plays
// on for kFadeMs under its start, fading to nothing, so that the cut makes
// no click. SDL's device pulls its buffers from a mixer; the sound server's
// player renders each clip through one before it writes it whole.

#include <cstdint>
#include <vector>

namespace ui {

// How long a clip cut by the next one takes to fade out.
constexpr int kFadeMs = 5;

class Mixer {
 public:
  using Samples = std::vector<std::int16_t>;

  Mixer(int frequency, int channels) : channels_(channels), fadeFrames_(frequency * kFadeMs / 1000) {}

  // Starts `clip` from its start, cutting the clip playing. Swaps: `clip`
  // comes back holding what the mixer let go of, to be freed by the caller
  // (outside the lock the device's thread takes). The clip starts at the
  // next Render, at the frame that call places it.
  void Start(Samples& clip);
  // Lets go of both clips.
  void Stop();
  // The clip playing has been heard up to frame `frames` elsewhere (by a
  // server that plays what it was given whole).
  void Seek(std::int64_t frames);

  // Writes `frames` frames into `out`. A clip not yet placed starts
  // `startAt` frames in, the clip it cut playing up to there; then the
  // clip, silence after it, and the cut one's fade mixed in.
  void Render(std::int16_t* out, int frames, int startAt = 0);

  // Whether the clip playing (or its cut one's fade) has frames to come.
  bool Playing() const;

 private:
  std::int64_t Frames(const Samples& s) const { return static_cast<std::int64_t>(s.size()) / channels_; }
  // Copies up to `frames` of `clip` from `at` into `out`; returns how many.
  int Copy(std::int16_t* out, int frames, const Samples& clip, std::int64_t& at) const;
  void MixFade(std::int16_t* out, int frames);

  const int channels_;
  const int fadeFrames_;
  Samples playing_, cut_;
  std::int64_t at_ = 0, cutAt_ = 0;  // frames of each played
  int fadeDone_ = 0;                 // frames of the cut one's fade played
  bool placed_ = true;               // the clip playing has its place in the output
};

}  // namespace ui
