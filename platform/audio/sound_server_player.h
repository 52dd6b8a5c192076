#pragma once
// Which sound server the game's clips go to, and how the player names the
// sound system: SDL_AUDIODRIVER (or the same SDL hint), read once, means
// the same for the servers and for SDL's device. PipeWire's own API where
// PipeWire runs, PulseAudio's protocol otherwise or wherever the player
// named SDL's pulseaudio driver; chosen afresh each time a server is to be
// reached.

#include <cstdint>
#include <memory>
#include <span>

#include "platform/audio/clip_player.h"
#include "platform/audio/pipewire_player.h"
#include "platform/audio/pulse_player.h"

namespace ui {

enum class SoundSystem {
  Any,         // nothing named: the desktop's server, else SDL's device
  PulseAudio,  // SDL's pulseaudio driver: PulseAudio's protocol first
  PipeWire,    // SDL's pipewire driver
  Other,       // another of SDL's drivers: no server at all
};

// What SDL_AUDIODRIVER's value (null or empty when unset) names.
SoundSystem SoundSystemNamed(const char* sdlAudioDriver);

class SoundServerPlayer : public ServerClipPlayer {
 public:
  SoundServerPlayer(std::unique_ptr<PipeWirePlayer> pipewire, std::unique_ptr<PulsePlayer> pulse,
                    SoundSystem named = SoundSystem::Any);
  void Play(std::span<const std::uint8_t> wave, std::int64_t nowMs) override;
  std::int64_t Tick(std::int64_t) override { return -1; }
  void Close() override;
  bool MayBeThere() override;
  Reach State() override { return current_ ? current_->State() : Reach::Off; }

 private:
  std::unique_ptr<PipeWirePlayer> pipewire_;
  std::unique_ptr<PulsePlayer> pulse_;
  const SoundSystem named_;
  ServerClipPlayer* current_ = nullptr;
};

}  // namespace ui
