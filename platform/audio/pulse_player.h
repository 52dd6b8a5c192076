#pragma once
// Clips played through a sound server that speaks PulseAudio's protocol
// (PulseAudio, or PipeWire's pulse server) with the server's own client
// library, loaded at run time when the first clip wants it: one long-lived
// stream with a large buffer that the server rewinds, each clip (converted
// whole on the sound thread) rendered through a mixer and written whole,
// the buffer flushed to cut the clip playing (which fades out under the
// next), and the stream corked once its clip has played out. All of it runs
// on the player's own thread, so a slow or dead server holds nothing up.

#include <string>
#include <utility>

#include "platform/audio/server_thread_player.h"

namespace ui {

// How the game shows itself in the desktop's sound mixer.
struct StreamLabel {
  std::string application;  // the application's name
  std::string iconName;     // its icon in the desktop's icon theme
  std::string stream;       // what its stream plays
};

class PulsePlayer : public ServerThreadPlayer {
 public:
  PulsePlayer();
  ~PulsePlayer() override;
  PulsePlayer(const PulsePlayer&) = delete;
  PulsePlayer& operator=(const PulsePlayer&) = delete;

  // Set before the first clip.
  void SetLabel(StreamLabel label) { label_ = std::move(label); }

  bool MayBeThere() override;

  struct Session;  // the player thread's side

 private:
  void Run() override;

  StreamLabel label_;

  friend struct Session;
};

}  // namespace ui
