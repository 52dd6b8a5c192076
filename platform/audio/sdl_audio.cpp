#include "platform/audio/sdl_audio.h"

#include <dlfcn.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string_view>

#include "platform/sdl_library/sdl_library.h"

namespace ui {

namespace {

// libasound, which SDL brings with it (and so into SDL's own scope, not the
// program's, where a name would be looked up by default): `name` in it, or
// null when it is not loaded.
void* AlsaFunction(const char* name) {
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (!alsa) return nullptr;
  void* function = dlsym(alsa, name);
  dlclose(alsa);  // only the reference just taken: SDL holds its own
  return function;
}

// ALSA prints a screenful of configuration errors when a machine has no
// sound card; SDL already reports the failure to us.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
void SilenceAlsaDiagnostics() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(AlsaFunction("snd_lib_error_set_handler"))) set(QuietAlsa);
}

// A file's identity, age and who may open it, or "-" when it is not there.
// A sound server killed outright leaves its socket behind, and one started
// again makes it anew: only the identity tells the two apart. A socket the
// game may not open at first (its mode, another user's) may be opened to it
// later, which changes its mode or owner and nothing else.
std::string Stamp(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return "-";
  return std::to_string(st.st_ino) + '@' + std::to_string(st.st_ctim.tv_sec) + '.' +
         std::to_string(st.st_ctim.tv_nsec) + ':' + std::to_string(st.st_mode) + ':' + std::to_string(st.st_uid) +
         (access(path.c_str(), R_OK | W_OK) == 0 ? "" : "!");
}

void Pull(void* feed, Uint8* out, int bytes) { static_cast<AudioFeed*>(feed)->Fill(out, bytes); }

}  // namespace

SdlAudio::~SdlAudio() { Close(); }

bool SdlAudio::Start() {
  if (up_) return true;
  if (!sdl::Load()) return false;
  SilenceAlsaDiagnostics();
  up_ = sdl::Lib().SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  return up_;
}

// A failed attempt, and a device let go, shut SDL's audio down again: its
// ALSA device watcher would otherwise wake the game ten times a second for
// nothing, and its server drivers keep a connection of their own. ALSA keeps
// the configuration it parsed for the attempt (some hundreds of KiB) until
// told otherwise; it is read again at the next attempt.
void SdlAudio::Stop() {
  if (!up_) return;
  sdl::Lib().SDL_QuitSubSystem(SDL_INIT_AUDIO);
  up_ = false;
  using FreeConfig = int (*)();
  if (auto free = reinterpret_cast<FreeConfig>(AlsaFunction("snd_config_update_free_global"))) free();
  malloc_trim(0);
}

std::uint32_t SdlAudio::OpenDefault(AudioFeed& feed, AudioFormat& format) {
  // 512 frames: a move's click starts about 12 ms after the move.
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 512;
  want.callback = Pull;
  want.userdata = &feed;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID id =
      sdl::Lib().SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (id == 0) return 0;
  format.frequency = have.freq;
  format.sdlFormat = have.format;
  format.channels = have.channels;
  return id;
}

bool SdlAudio::Open(AudioFeed& feed, AudioFormat& format) {
  if (device_) return true;
  if (!Start()) return false;
  device_ = OpenDefault(feed, format);
  if (!device_) {
    Stop();
    return false;
  }
  sdl::Lib().SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::Close() {
  if (device_) sdl::Lib().SDL_CloseAudioDevice(device_);
  device_ = 0;
  Stop();
}

// Once paused, SDL's audio thread no longer calls the feed.
void SdlAudio::Leave() {
  if (device_) sdl::Lib().SDL_PauseAudioDevice(device_, 1);
  device_ = 0;
  up_ = false;
}

int SdlAudio::OutputCount() { return up_ ? sdl::Lib().SDL_GetNumAudioDevices(0) : 0; }

// The sound cards the kernel has (their device nodes) and the sound
// servers' sockets.
std::string SdlAudio::Setup() {
  std::string setup = Stamp("/dev/snd");
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    for (const char* socket : {"/pulse/native", "/pipewire-0"}) setup += ' ' + Stamp(runtime + std::string(socket));
  }
  if (const char* server = std::getenv("PULSE_SERVER")) {
    std::string_view path = server;
    if (path.starts_with("unix:")) path.remove_prefix(5);
    setup += ' ' + std::string(server);
    if (path.starts_with('/')) setup += ' ' + Stamp(std::string(path));
  }
  return setup;
}

// SDL keeps an error message for each thread that met one; a thread that
// SDL did not start has to let it go itself.
void SdlAudio::ThreadEnds() {
  if (sdl::Load()) sdl::Lib().SDL_TLSCleanup();
}

std::int64_t SdlAudio::NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace ui
