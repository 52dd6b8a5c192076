#pragma once
// The sound thread's side of a sound server player: the clip converted
// whole for the server's stream and handed over (the last one wins), the
// player's own thread started with the first clip and woken for each one,
// and what the two threads share. The player thread's side (connecting,
// the stream, playing clips through its mixer) is each server's own `Run`.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "platform/audio/output.h"
#include "platform/audio/wave.h"

namespace ui {

class ServerThreadPlayer : public Output {
 public:
  // Converts the clip for the player's thread, asks it to connect if it is
  // not connected or connecting, and wakes it (starting it the first time).
  void Play(std::span<const std::uint8_t> wave, std::int64_t nowMs) override;
  // Ends the player's thread and forgets the clip: the next clip connects
  // afresh.
  void Close() override;
  Reach State() override { return state_; }

 protected:
  explicit ServerThreadPlayer(const AudioFormat& stream) : converted_(stream) {}
  // Runs on the player's thread until it is asked to quit; a player's
  // destructor calls Close() first.
  virtual void Run() = 0;
  void Wake();

  std::thread thread_;
  int wake_ = -1;  // an eventfd the player thread watches
  std::atomic<Reach> state_{Reach::Off};
  WholeClips converted_;  // the sound thread's
  std::mutex mutex_;      // guards what follows against the player thread
  std::vector<std::int16_t> clip_;
  bool hasClip_ = false;
  bool connect_ = false;
  bool quit_ = false;
};

}  // namespace ui
