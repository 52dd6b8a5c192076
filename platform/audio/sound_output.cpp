#include "platform/audio/sound_output.h"

#include <algorithm>

namespace ui {

void SoundOutput::FirstFrameShown(std::int64_t nowMs) {
  if (firstFrameShown_) return;
  firstFrameShown_ = true;
  std::vector<std::uint8_t> clip;
  clip.swap(pending_);
  if (!clip.empty()) Play(clip, nowMs);
}

// A server is asked when it may be there at all, unless it failed already
// with the same sound setup.
bool SoundOutput::MayTryServer() {
  if (!server_.MayBeThere()) return false;
  const std::string setup = system_.Setup();
  if (serverFailed_ && setup == failedWith_) return false;
  tryingWith_ = setup;
  return true;
}

void SoundOutput::Settle(std::int64_t nowMs) {
  if (awaited_) Await();
  if (!deciding_) {
    if (onServer_ && server_.State() != ServerClipPlayer::Reach::Ready) onServer_ = false;
    return;
  }
  ServerClipPlayer::Reach reach = server_.State();
  if (reach == ServerClipPlayer::Reach::Connecting && nowMs - decidingSince_ >= kGiveUpMs) {
    // A server that does not answer holds back no clip: the one held is
    // dropped (a click 3 s late is worse than none), and so is the one the
    // server would play once connected. SDL's device is not tried, as it
    // would go to the same server and wait on it the same way: the game is
    // silent, and the server is left to answer (see Await).
    deciding_ = false;
    awaited_ = true;
    held_.clear();
    server_.Play({}, nowMs);
    return;
  }
  if (reach == ServerClipPlayer::Reach::Ready) {
    deciding_ = false;
    TakeServer();
  } else if (reach == ServerClipPlayer::Reach::Failed || reach == ServerClipPlayer::Reach::Off) {
    deciding_ = false;
    serverFailed_ = true;
    failedWith_ = tryingWith_;
    std::vector<std::uint8_t> clip;
    clip.swap(held_);
    if (!clip.empty() && nowMs - heldAt_ <= kHeldClipMs) device_.Play(clip, nowMs);
  }
}

void SoundOutput::TakeServer() {
  onServer_ = true;
  serverFailed_ = false;
  held_.clear();
  device_.Close();
}

// A server given up on that answers after all takes the clips from then on,
// on the connection already made; one that fails is like any that failed;
// a changed sound setup is asked afresh.
void SoundOutput::Await() {
  const ServerClipPlayer::Reach reach = server_.State();
  if (reach == ServerClipPlayer::Reach::Connecting && system_.Setup() == tryingWith_) return;
  awaited_ = false;
  if (reach == ServerClipPlayer::Reach::Ready) {
    TakeServer();
  } else if (reach == ServerClipPlayer::Reach::Connecting) {
    server_.Close();
  } else {
    serverFailed_ = true;
    failedWith_ = tryingWith_;
  }
}

void SoundOutput::Play(std::span<const std::uint8_t> wave, std::int64_t nowMs) {
  if (!firstFrameShown_) {
    pending_.assign(wave.begin(), wave.end());
    return;
  }
  Settle(nowMs);
  if (awaited_) return;  // silent while a server given up on may still answer
  if (!deciding_ && !onServer_ && MayTryServer()) {
    deciding_ = true;
    decidingSince_ = nowMs;
  }
  if (deciding_) {
    held_.assign(wave.begin(), wave.end());
    heldAt_ = nowMs;
  }
  if (deciding_ || onServer_) {
    server_.Play(wave, nowMs);
    return;
  }
  device_.Play(wave, nowMs);
}

std::int64_t SoundOutput::Tick(std::int64_t nowMs) {
  Settle(nowMs);
  std::int64_t next = device_.Tick(nowMs);
  const std::int64_t serverNext = server_.Tick(nowMs);
  if (serverNext >= 0) next = next < 0 ? serverNext : std::min(next, serverNext);
  // A negative time means nothing is due; an undecided attempt still needs a look, so at 1000 ms
  // the result is 1005 or sooner.
  if (deciding_) next = next < 0 ? nowMs + kLookInMs : std::min(next, nowMs + kLookInMs);
  return next;
}

void SoundOutput::Close() {
  server_.Close();
  device_.Close();
  deciding_ = onServer_ = awaited_ = false;
  held_.clear();
  pending_.clear();
}

}  // namespace ui
