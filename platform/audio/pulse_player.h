#pragma once
// Clips played through a sound server that speaks PulseAudio's protocol
// (PulseAudio, or PipeWire's pulse server) with the server's own client
// library, loaded when the first clip wants it. One long-lived stream with a
// large buffer that the server rewinds: each clip, converted whole on the
// sound thread, is rendered through a mixer and written whole, the buffer
// flushed to cut the clip playing (which fades out under the next), and the
// stream corked once its clip has played out. libpulse's own threaded main
// loop runs the connection, so a slow or dead server holds nothing up: the
// sound thread only takes the loop's lock to hand a clip over.

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/output.h"
#include "platform/audio/wave.h"

namespace ui {

// How the game shows itself in the desktop's sound mixer.
struct StreamLabel {
  std::string application;  // the application's name
  std::string iconName;     // its icon in the desktop's icon theme
  std::string stream;       // what its stream plays
};

class PulsePlayer : public Output {
 public:
  explicit PulsePlayer(StreamLabel label);
  ~PulsePlayer() override;
  PulsePlayer(const PulsePlayer&) = delete;
  PulsePlayer& operator=(const PulsePlayer&) = delete;

  // A server is named, or the runtime folder holds PulseAudio's socket
  // (PipeWire's pulse server makes it too).
  bool MayBeThere() override;
  Reach State() override { return state_; }
  // Converts the clip and hands it to the connection, connecting first
  // (libpulse's thread started the first time) when there is none.
  void Play(std::span<const std::uint8_t> wave, std::int64_t nowMs) override;
  // Lets the connection and libpulse's thread go: the next clip connects
  // afresh.
  void Close() override;

  struct Connection;  // what runs on libpulse's thread

 private:
  StreamLabel label_;
  WholeClips converted_;  // for the stream's format
  std::unique_ptr<Connection> connection_;
  std::atomic<Reach> state_{Reach::Off};  // written under the loop's lock, read on the sound thread
};

// The sound servers tried before SDL's device, for SDL_AUDIODRIVER's value
// (or the same SDL hint; null or empty when unset), which means the same for
// both: PulseAudio's protocol, to PulseAudio or PipeWire's pulse server,
// unless another of SDL's drivers is named, which keeps the servers out.
std::vector<std::unique_ptr<Output>> SoundServers(const char* sdlAudioDriver, const StreamLabel& label);

}  // namespace ui
