#pragma once
// Clips played through PipeWire's own stream API (libpipewire, loaded at run
// time when the first clip wants it): PipeWire does not rewind what it has
// queued, so a large buffer would cost latency there; a stream of small
// periods (1024 frames) that is set inactive between clips costs less than
// its pulse server does. Each clip, converted whole on the sound thread, is
// handed through the player's own thread to PipeWire's real-time thread,
// which fills the stream's buffers from its mixer (platform/audio/mixer.h).

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "platform/audio/pulse_player.h"  // StreamLabel
#include "platform/audio/server_thread_player.h"

namespace ui {

class PipeWirePlayer : public ServerThreadPlayer {
 public:
  PipeWirePlayer();
  ~PipeWirePlayer() override;
  PipeWirePlayer(const PipeWirePlayer&) = delete;
  PipeWirePlayer& operator=(const PipeWirePlayer&) = delete;

  // Set before the first clip.
  void SetLabel(StreamLabel label) { label_ = std::move(label); }

  // PipeWire's socket is in the runtime folder (or one is named), and its
  // library has not failed to load.
  bool MayBeThere() override;

  struct Session;  // the player thread's side

 private:
  void Run() override;

  StreamLabel label_;
  std::atomic<bool> noLibrary_{false};

  friend struct Session;
};

}  // namespace ui
