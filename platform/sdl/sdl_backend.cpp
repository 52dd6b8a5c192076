#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <cerrno>
#include <memory>

#include "platform/audio/pulse_player.h"
#include "platform/audio/sdl_audio.h"
#include "platform/sdl/sdl_backend_impl.h"

namespace ui {

SdlBackend::SdlBackend(const WindowSettings& settings) : impl_(std::make_unique<Impl>()) {
  impl_->OpenWindow(settings.title);
  // The desktop's mixer shows the game by its title, its icon by the
  // program's name (as its menu entry does), and what its stream plays.
  const StreamLabel label{settings.title, program_invocation_short_name, "Sound effects"};
  // SDL_AUDIODRIVER (or the same hint set in the program) names the sound
  // system: a server's, or another that keeps the servers out.
  impl_->sound = std::make_unique<SoundThread>(std::make_unique<SdlAudio>(),
                                               SoundServers(SDL_GetHint(SDL_HINT_AUDIODRIVER), label));
  // The icon goes on with the first frame.
  if (impl_->window && settings.icon.physicalWidth > 0 && settings.icon.physicalHeight > 0) impl_->icon = settings.icon;
}

void SdlBackend::PrepareToExit() { impl_->exiting = true; }

bool SdlBackend::SoundDeviceOpen() { return impl_->sound->DeviceOpen(10); }

SdlBackend::~SdlBackend() {
  // Closing an open device waits for SDL's audio thread to play out two
  // buffers; at the end of the program it is only silenced, and goes with
  // the process. A sound thread still waiting on the sound system is left
  // to it, and SDL's audio with it.
  const bool leaveAudio = !impl_->sound->End(impl_->exiting);
  impl_->sender.Forget();
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  impl_->LetInRequestsToEnd();
  if (impl_->videoUp) leaveAudio ? SDL_QuitSubSystem(SDL_INIT_VIDEO) : SDL_Quit();
}

bool SdlBackend::Ok() const { return impl_->window != nullptr; }

const std::string& SdlBackend::Problem() const { return impl_->problem; }

int SdlBackend::DisplayLayoutWidth() const { return impl_->width; }

int SdlBackend::DisplayLayoutHeight() const { return impl_->height; }

int SdlBackend::DisplayScale() const { return impl_->scale; }

void SdlBackend::PlayWave(std::span<const std::uint8_t> wave) { impl_->sound->Play(wave); }

}  // namespace ui
