#include "platform/audio/mixer.h"

#include <algorithm>

namespace ui {

void Mixer::Start(Samples& clip) {
  // A clip that was playing fades out under the new one; one that had not
  // started yet, or had ended, has nothing to fade.
  if (placed_ && at_ < Frames(playing_)) {
    cut_.swap(playing_);
    cutAt_ = at_;
    fadeDone_ = 0;
  }
  playing_.swap(clip);  // `clip` now holds the cut clip let go of, or the one never heard
  at_ = 0;
  placed_ = false;
}

void Mixer::Stop() {
  Samples().swap(playing_);
  Samples().swap(cut_);
  at_ = cutAt_ = 0;
  fadeDone_ = fadeFrames_;
  placed_ = true;
}

void Mixer::Seek(std::int64_t frames) {
  placed_ = true;
  at_ = std::clamp<std::int64_t>(frames, 0, Frames(playing_));
}

int Mixer::Copy(std::int16_t* out, int frames, const Samples& clip, std::int64_t& at) const {
  const int n = static_cast<int>(std::clamp<std::int64_t>(Frames(clip) - at, 0, frames));
  std::copy_n(clip.data() + at * channels_, static_cast<std::ptrdiff_t>(n) * channels_, out);
  at += n;
  return n;
}

void Mixer::Render(std::int16_t* out, int frames, int startAt) {
  int done = 0;
  if (!placed_) {
    placed_ = true;
    // Up to its place, the clip it cut plays on unfaded.
    done = std::clamp(startAt, 0, std::max(frames - 1, 0));
    const int before = cut_.empty() ? 0 : Copy(out, done, cut_, cutAt_);
    std::fill(out + before * channels_, out + done * channels_, std::int16_t{0});
  }
  const int start = done;
  done += Copy(out + done * channels_, frames - done, playing_, at_);
  std::fill(out + done * channels_, out + frames * channels_, std::int16_t{0});
  MixFade(out + start * channels_, frames - start);
}

// The cut clip's next frames, from full loudness at the fade's start down
// to nothing at its end, added to what is there.
void Mixer::MixFade(std::int16_t* out, int frames) {
  if (cut_.empty() || fadeDone_ >= fadeFrames_) return;
  const int n = static_cast<int>(std::min<std::int64_t>({frames, fadeFrames_ - fadeDone_, Frames(cut_) - cutAt_}));
  const std::int16_t* from = cut_.data() + cutAt_ * channels_;
  for (int f = 0; f < n; ++f) {
    const int gain = fadeFrames_ - (fadeDone_ + f);  // of fadeFrames_
    for (int c = 0; c < channels_; ++c) {
      const int i = f * channels_ + c;
      out[i] = static_cast<std::int16_t>(std::clamp(out[i] + from[i] * gain / fadeFrames_, -32768, 32767));
    }
  }
  cutAt_ += n;
  // A cut clip that ends within its fade has nothing more to give.
  fadeDone_ = n < std::min(frames, fadeFrames_ - fadeDone_) ? fadeFrames_ : fadeDone_ + n;
}

bool Mixer::Playing() const {
  return at_ < Frames(playing_) || (!cut_.empty() && fadeDone_ < fadeFrames_ && cutAt_ < Frames(cut_));
}

}  // namespace ui
