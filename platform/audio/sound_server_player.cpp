/*
 * Sends each clip to one of two server players, PipeWire's or PulseAudio's, and stays with it
 * while it is connected or connecting. Once it is neither, the next clip chooses again, by the
 * driver named and by which server may be there. Close lets both go and forgets the choice.
 */
#include "platform/audio/sound_server_player.h"

#include <string_view>
#include <utility>

namespace ui {

SoundSystem SoundSystemNamed(const char* sdlAudioDriver) {
  if (!sdlAudioDriver || !*sdlAudioDriver) return SoundSystem::Any;
  const std::string_view driver = sdlAudioDriver;
  if (driver == "pulseaudio") return SoundSystem::PulseAudio;
  if (driver == "pipewire") return SoundSystem::PipeWire;
  return SoundSystem::Other;
}

SoundServerPlayer::SoundServerPlayer(std::unique_ptr<PipeWirePlayer> pipewire, std::unique_ptr<PulsePlayer> pulse,
                                     SoundSystem named)
    : pipewire_(std::move(pipewire)), pulse_(std::move(pulse)), named_(named) {}

bool SoundServerPlayer::MayBeThere() {
  return named_ != SoundSystem::Other && (pipewire_->MayBeThere() || pulse_->MayBeThere());
}

void SoundServerPlayer::Play(std::span<const std::uint8_t> wave, std::int64_t nowMs) {
  const bool reaching = current_ && (current_->State() == Reach::Ready || current_->State() == Reach::Connecting);
  if (!reaching) {
    // With PulseAudio named but not there, PipeWire is still taken if it may be there. With
    // neither there, the clip goes to pulse_.
    const bool pipewire = !(named_ == SoundSystem::PulseAudio && pulse_->MayBeThere()) && pipewire_->MayBeThere();
    ServerClipPlayer* next = pipewire ? static_cast<ServerClipPlayer*>(pipewire_.get()) : pulse_.get();
    if (current_ && current_ != next) current_->Close();
    current_ = next;
  }
  current_->Play(wave, nowMs);
}

void SoundServerPlayer::Close() {
  pipewire_->Close();
  pulse_->Close();
  current_ = nullptr;
}

}  // namespace ui
