#include "platform/audio/output_chooser.h"

#include <algorithm>
#include <utility>

namespace ui {

OutputChooser::OutputChooser(std::vector<Output*> outputs, AudioSystem& system)
    : outputs_(std::move(outputs)), system_(system), failedWith_(outputs_.size()) {}

void OutputChooser::FirstFrameShown(std::int64_t nowMs) {
  if (firstFrameShown_) return;
  firstFrameShown_ = true;
  const std::vector<std::uint8_t> clip = held_.Take();
  if (!clip.empty()) Play(clip, nowMs);
}

bool OutputChooser::MayTry(std::size_t i, const std::string& setup) const {
  return outputs_[i]->MayBeThere() && (failedWith_[i].empty() || failedWith_[i] != setup);
}

void OutputChooser::Walk(std::span<const std::uint8_t> wave, std::int64_t nowMs, std::size_t from) {
  bool setupRead = false;
  for (std::size_t i = from; i < outputs_.size(); ++i) {
    if (current_ >= 0 && i >= static_cast<std::size_t>(current_)) break;  // the one playing is the best
    if (!std::exchange(setupRead, true)) setup_ = system_.Setup();
    if (!MayTry(i, setup_)) continue;
    Output& output = *outputs_[i];
    output.Play(wave, nowMs);
    switch (output.State()) {
      case Output::Reach::Ready:
        TakeOver(i);
        return;
      case Output::Reach::Connecting:
        reaching_ = static_cast<int>(i);
        reachingSince_ = nowMs;
        held_.Keep({wave.begin(), wave.end()}, nowMs);
        return;
      default:
        Failed(i);
        break;
    }
  }
  if (current_ >= 0) outputs_[static_cast<std::size_t>(current_)]->Play(wave, nowMs);
}

void OutputChooser::Failed(std::size_t i) {
  failedWith_[i] = setup_.empty() ? " " : setup_;
  outputs_[i]->Close();
}

// The output that answered takes the clips; the ones after it are let go.
void OutputChooser::TakeOver(std::size_t i) {
  current_ = static_cast<int>(i);
  failedWith_[i].clear();
  held_.Drop();
  for (std::size_t j = i + 1; j < outputs_.size(); ++j) outputs_[j]->Close();
}

void OutputChooser::Settle(std::int64_t nowMs) {
  if (awaited_) Await();
  if (current_ >= 0 && outputs_[static_cast<std::size_t>(current_)]->State() != Output::Reach::Ready) {
    current_ = -1;  // gone (a server killed, a device let go): the next clip asks again
  }
  if (reaching_ < 0 || awaited_) return;
  const auto i = static_cast<std::size_t>(reaching_);
  const Output::Reach reach = outputs_[i]->State();
  if (reach == Output::Reach::Connecting) {
    if (nowMs - reachingSince_ < kGiveUpMs) return;
    // A server that does not answer holds back no clip: the one held is
    // dropped (a click 3 s late is worse than none), and so is the one the
    // server would play once connected.
    awaited_ = true;
    held_.Drop();
    outputs_[i]->Play({}, nowMs);
    return;
  }
  reaching_ = -1;
  if (reach == Output::Reach::Ready) {
    TakeOver(i);
    return;
  }
  Failed(i);
  const std::int64_t heldAt = held_.AtMs();
  const std::vector<std::uint8_t> clip = held_.Take();
  if (!clip.empty() && nowMs - heldAt <= kHeldClipMs) Walk(clip, nowMs, i + 1);
}

// A server given up on that answers after all takes the clips from then on,
// on the connection already made; one that fails is like any that failed;
// a changed sound setup is asked afresh.
void OutputChooser::Await() {
  const auto i = static_cast<std::size_t>(reaching_);
  const Output::Reach reach = outputs_[i]->State();
  if (reach == Output::Reach::Connecting && system_.Setup() == setup_) return;
  awaited_ = false;
  reaching_ = -1;
  if (reach == Output::Reach::Ready) {
    TakeOver(i);
  } else if (reach == Output::Reach::Connecting) {
    outputs_[i]->Close();
  } else {
    Failed(i);
  }
}

void OutputChooser::Play(std::span<const std::uint8_t> wave, std::int64_t nowMs) {
  if (!firstFrameShown_) {
    held_.Keep({wave.begin(), wave.end()}, nowMs);
    return;
  }
  Settle(nowMs);
  if (awaited_) return;  // silent while a server given up on may still answer
  if (reaching_ >= 0) {
    held_.Keep({wave.begin(), wave.end()}, nowMs);
    outputs_[static_cast<std::size_t>(reaching_)]->Play(wave, nowMs);
    return;
  }
  Walk(wave, nowMs, 0);
}

std::int64_t OutputChooser::Tick(std::int64_t nowMs) {
  Settle(nowMs);
  std::int64_t next = -1;
  for (Output* output : outputs_) {
    const std::int64_t due = output->Tick(nowMs);
    if (due >= 0) next = next < 0 ? due : std::min(next, due);
  }
  if (reaching_ >= 0 && !awaited_) next = next < 0 ? nowMs + kLookInMs : std::min(next, nowMs + kLookInMs);
  return next;
}

void OutputChooser::DevicesChanged() { std::fill(failedWith_.begin(), failedWith_.end(), std::string()); }

void OutputChooser::Close() {
  for (Output* output : outputs_) output->Close();
  current_ = reaching_ = -1;
  awaited_ = false;
  held_.Drop();
}

}  // namespace ui
