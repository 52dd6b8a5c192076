#pragma once
// How the player names the sound system, and the sound servers tried for
// it in order: SDL_AUDIODRIVER (or the same SDL hint), read once, means the
// same for the servers and for SDL's device.

#include <memory>
#include <vector>

#include "platform/audio/output.h"
#include "platform/audio/pulse_player.h"  // StreamLabel

namespace ui {

enum class SoundSystem {
  Any,         // nothing named: the desktop's server, else SDL's device
  PulseAudio,  // SDL's pulseaudio driver: PulseAudio's protocol first
  PipeWire,    // SDL's pipewire driver: PipeWire's own stream first
  Other,       // another of SDL's drivers: no server at all
};

// What SDL_AUDIODRIVER's value (null or empty when unset) names.
SoundSystem SoundSystemNamed(const char* sdlAudioDriver);

// The servers' players for `system`, in the order they are tried: PipeWire's
// own stream, then PulseAudio's protocol (PulseAudio, or PipeWire's pulse
// server), the other way round where PulseAudio is named; none for another
// driver. SDL's device comes after them.
std::vector<std::unique_ptr<Output>> SoundServers(SoundSystem system, const StreamLabel& label);

}  // namespace ui
