#include "platform/audio/server_thread_player.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <system_error>

namespace ui {

void ServerThreadPlayer::Play(std::span<const std::uint8_t> wave, std::int64_t) {
  std::vector<std::int16_t> clip = converted_.Convert(wave);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    clip_.swap(clip);
    hasClip_ = true;
    if (state_ != Reach::Ready && state_ != Reach::Connecting) {
      connect_ = true;
      state_ = Reach::Connecting;
    }
  }
  if (!thread_.joinable()) {
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) {
      state_ = Reach::Failed;
      return;
    }
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      // No thread to be had: silent, like a server that does not answer.
      close(wake_);
      wake_ = -1;
      state_ = Reach::Failed;
      return;
    }
  }
  Wake();
}

void ServerThreadPlayer::Close() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  Wake();
  thread_.join();
  // Closed only after the join, because the thread may watch this descriptor until Run returns.
  close(wake_);
  wake_ = -1;
  quit_ = false;
  hasClip_ = connect_ = false;
  clip_.clear();
  state_ = Reach::Off;
}

void ServerThreadPlayer::Wake() {
  const std::uint64_t one = 1;
  if (write(wake_, &one, sizeof one) < 0) {
    // The counter is full only if the thread is gone; nothing to wake.
  }
}

}  // namespace ui
