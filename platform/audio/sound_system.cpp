/*
 * Turns a driver's name into a SoundSystem, and that into the list of server players to try, first
 * to last. The caller owns the players.
 */
#include "platform/audio/sound_system.h"

#include <string_view>

#include "platform/audio/pipewire_player.h"

namespace ui {

SoundSystem SoundSystemNamed(const char* sdlAudioDriver) {
  if (!sdlAudioDriver || !*sdlAudioDriver) return SoundSystem::Any;
  const std::string_view driver = sdlAudioDriver;
  if (driver == "pulseaudio") return SoundSystem::PulseAudio;
  if (driver == "pipewire") return SoundSystem::PipeWire;
  // The match is exact, case included: "PulseAudio" lands here and so gets no server.
  return SoundSystem::Other;
}

std::vector<std::unique_ptr<Output>> SoundServers(SoundSystem system, const StreamLabel& label) {
  std::vector<std::unique_ptr<Output>> servers;
  // With an empty list, SoundThread's Core has only SDL's device to play through.
  if (system == SoundSystem::Other) return servers;
  auto pipewire = std::make_unique<PipeWirePlayer>();
  auto pulse = std::make_unique<PulsePlayer>();
  pipewire->SetLabel(label);
  pulse->SetLabel(label);
  if (system == SoundSystem::PulseAudio) {
    servers.push_back(std::move(pulse));
    servers.push_back(std::move(pipewire));
  } else {
    servers.push_back(std::move(pipewire));
    servers.push_back(std::move(pulse));
  }
  return servers;
}

}  // namespace ui
