#pragma once
// Clips played through a sound server that speaks PulseAudio's protocol
// (PulseAudio, or PipeWire's pulse server) with the server's own client
// library, loaded at run time when the first clip wants it: one long-lived
// stream with a large buffer that the server rewinds, each clip converted
// and written whole, the buffer flushed to cut the clip playing (which fades
// out under the next), and the stream corked once its clip has played out.
// All of it runs on the player's own thread; the game's thread only hands
// a clip over, so a slow or dead server never holds the game up.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio/clip_player.h"

namespace ui {

// How the game shows itself in the desktop's sound mixer.
struct MixerLabel {
  std::string application;  // the application's name
  std::string iconName;     // its icon in the desktop's icon theme
  std::string stream;       // what its stream plays
};

class PulsePlayer : public ServerClipPlayer {
 public:
  PulsePlayer() = default;
  ~PulsePlayer() override;
  PulsePlayer(const PulsePlayer&) = delete;
  PulsePlayer& operator=(const PulsePlayer&) = delete;

  // Set before the first clip.
  void SetLabel(MixerLabel label) { label_ = std::move(label); }

  void Play(std::span<const std::uint8_t> wave, std::int64_t nowMs) override;
  std::int64_t Tick(std::int64_t) override { return -1; }
  void Close() override;
  bool MayBeThere() override;
  Reach State() override { return state_; }

  struct Session;  // the player thread's side

 private:
  void Wake();
  void Run();

  MixerLabel label_;
  std::thread thread_;
  int wake_ = -1;  // an eventfd the player thread watches
  std::atomic<Reach> state_{Reach::Off};
  std::mutex mutex_;  // guards what follows against the player thread
  std::vector<std::uint8_t> clip_;
  bool hasClip_ = false;
  bool connect_ = false;
  bool quit_ = false;

  friend struct Session;
};

}  // namespace ui
