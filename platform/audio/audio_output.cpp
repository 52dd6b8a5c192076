#include "platform/audio/audio_output.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace ui {

AudioOutput::~AudioOutput() { Close(); }

// A device's open when the sound setup is the one a failed attempt saw is
// not tried again.
bool AudioOutput::MayTryToOpen() {
  const std::string setup = system_.Setup();
  if (tried_ && setup == triedWith_) return false;
  openingWith_ = setup;
  return true;
}

void AudioOutput::Opened(bool ok) {
  if (!ok) {
    tried_ = true;
    triedWith_ = openingWith_;
    return;
  }
  tried_ = false;
  open_ = true;
  knownOutputs_ = system_.OutputCount();
}

void AudioOutput::FirstFrameShown(std::int64_t nowMs) {
  if (firstFrameShown_) return;
  firstFrameShown_ = true;
  std::vector<std::uint8_t> clip;
  clip.swap(pending_);
  if (!clip.empty()) Play(clip, nowMs);
}

void AudioOutput::Play(std::span<const std::uint8_t> wave, std::int64_t nowMs) {
  if (!firstFrameShown_) {
    pending_.assign(wave.begin(), wave.end());
    return;
  }
  if (!open_) {
    if (!MayTryToOpen()) return;
    Opened(system_.Open(*this, format_));
    if (!open_) return;
  }
  auto next = std::make_unique<ClipConverter>();
  if (!next->Load(wave, format_)) next.reset();
  letGoAt_ = nowMs + (next ? next->DurationMs() : 0) + kQuietMsBeforeClosing;
  const std::int64_t askedAt = system_.NowUs();
  std::unique_ptr<ClipConverter> gone;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::swap(clip_, next);
    // A clip that was playing fades out under the new one; one that had
    // not started yet, or had ended, has nothing to fade.
    if (next && placed_ && !next->Finished() && format_.sdlFormat == kFadeFormat) {
      gone = std::move(cut_);
      cut_ = std::move(next);
      fadeDone_ = 0;
    } else if (cut_ && fadeDone_ >= FadeFrames()) {
      gone = std::move(cut_);
    }
    askedAtUs_ = askedAt;
    placed_ = false;
  }
  // The clips let go of go here, outside the device thread's way.
}

void AudioOutput::OutputAdded(int index) {
  // Devices listed when ours was opened arrive here too and change nothing.
  if (index < knownOutputs_) return;
  knownOutputs_ = index + 1;
  CloseDevice();
  tried_ = false;
}

void AudioOutput::OutputRemoved(bool ours) {
  // The open device gone (headphones unplugged, the sound server gone): the
  // next clip opens the new default.
  if (ours) CloseDevice();
  knownOutputs_ = system_.OutputCount();
  tried_ = false;
}

std::int64_t AudioOutput::Tick(std::int64_t nowMs) {
  if (!open_) return -1;
  if (nowMs >= letGoAt_) {
    if (!Playing()) {
      CloseDevice();
      return -1;
    }
    letGoAt_ = nowMs + kQuietMsBeforeClosing;
  }
  return letGoAt_;
}

bool AudioOutput::Playing() {
  std::lock_guard<std::mutex> lock(mutex_);
  return clip_ && !clip_->Finished();
}

void AudioOutput::Close() {
  CloseDevice();
  pending_.clear();
}

void AudioOutput::Leave() {
  if (open_) system_.Leave();
  open_ = false;
  pending_.clear();
}

// A clip asked for some time after the device's last request starts that
// much into this buffer: its sound then follows the request by one buffer,
// whenever in the device's cycle it came. The clip it cut plays up to that
// place and fades out from there.
void AudioOutput::Fill(std::uint8_t* out, int bytes) {
  const std::int64_t now = system_.NowUs();
  const int frame = format_.FrameBytes();
  std::lock_guard<std::mutex> lock(mutex_);
  int done = 0;
  if (clip_ && !placed_) {
    placed_ = true;
    if (lastFillUs_ >= 0 && frame > 0) {
      const std::int64_t frames = (askedAtUs_ - lastFillUs_) * format_.frequency / 1000000;
      done = static_cast<int>(std::clamp<std::int64_t>(frames, 0, bytes / frame - 1)) * frame;
      const int before = cut_ ? cut_->Read(out, done) : 0;
      std::memset(out + before, format_.Silence(), static_cast<std::size_t>(done - before));
    }
  }
  const int start = done;
  if (clip_) done += clip_->Read(out + done, bytes - done);
  lastFillUs_ = now;
  if (done < bytes) std::memset(out + done, format_.Silence(), static_cast<std::size_t>(bytes - done));
  const int fade = FadeFrames();
  if (cut_ && fadeDone_ < fade && frame > 0) {
    std::int16_t tail[2048];
    const int channels = format_.channels;
    int frames = std::min({fade - fadeDone_, (bytes - start) / frame, static_cast<int>(std::size(tail)) / channels});
    std::memset(tail, 0, sizeof tail);
    frames = cut_->Read(reinterpret_cast<std::uint8_t*>(tail), frames * frame) / frame;
    std::int16_t* at = reinterpret_cast<std::int16_t*>(out + start);
    MixFadingOut(at, tail, frames, channels, fadeDone_, fade);
    fadeDone_ = cut_->Finished() ? fade : fadeDone_ + frames;
  }
}

int AudioOutput::FadeFrames() const { return format_.frequency * kFadeMs / 1000; }

void AudioOutput::CloseDevice() {
  if (open_) system_.Close();
  open_ = false;
  // The device's thread has stopped.
  std::unique_ptr<ClipConverter> gone, cut;
  std::lock_guard<std::mutex> lock(mutex_);
  gone.swap(clip_);
  cut.swap(cut_);
  lastFillUs_ = -1;
}

}  // namespace ui
