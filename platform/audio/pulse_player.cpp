#include "platform/audio/pulse_player.h"

#include <dlfcn.h>
#include <pulse/pulseaudio.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/audio/last_clip.h"
#include "platform/audio/mixer.h"

namespace ui {

namespace {

// The stream's format: what the clips are converted to. 44.1 kHz is
// PulseAudio's own default rate, so the server need not resample.
constexpr AudioFormat kStreamFormat{44100, 0x8010 /* AUDIO_S16LSB */, 2};
// A buffer large enough to take most clips whole: the server asks for more
// only every second or so. PulseAudio rewinds its sink when the buffer is
// flushed, so a large buffer adds no latency there.
constexpr std::uint64_t kBufferUs = 1'500'000;
// A stream whose clip has ended is corked this long after.
constexpr std::uint64_t kCorkAfterUs = 200'000;

std::int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

timeval WallIn(std::uint64_t us) {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  const std::uint64_t total = static_cast<std::uint64_t>(tv.tv_usec) + us;
  tv.tv_sec += static_cast<time_t>(total / 1'000'000);
  tv.tv_usec = static_cast<suseconds_t>(total % 1'000'000);
  return tv;
}

// The functions of libpulse the player calls: the game links no sound
// server's library, so that a game without a server never maps it.
// clang-format off
#define PULSE_FUNCTIONS(F)                                                                                       \
  F(pa_threaded_mainloop_new) F(pa_threaded_mainloop_get_api) F(pa_threaded_mainloop_start)                      \
  F(pa_threaded_mainloop_stop) F(pa_threaded_mainloop_free) F(pa_threaded_mainloop_lock)                         \
  F(pa_threaded_mainloop_unlock) F(pa_proplist_new) F(pa_proplist_sets) F(pa_proplist_free)                      \
  F(pa_context_new_with_proplist) F(pa_context_set_state_callback) F(pa_context_connect) F(pa_context_get_state) \
  F(pa_context_disconnect) F(pa_context_unref) F(pa_stream_new_with_proplist) F(pa_stream_set_state_callback)    \
  F(pa_stream_connect_playback) F(pa_stream_get_state) F(pa_stream_write) F(pa_stream_flush) F(pa_stream_cork)   \
  F(pa_stream_is_corked) F(pa_stream_disconnect) F(pa_stream_unref) F(pa_operation_unref)
// clang-format on

// NOLINTBEGIN(bugprone-macro-parentheses): the argument names a function and a member, not a value
#define PULSE_FUNCTION(name) decltype(&::name) name = nullptr;
#define PULSE_FIND(name) all = (name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name))) && all;
// NOLINTEND(bugprone-macro-parentheses)

struct Library {
  PULSE_FUNCTIONS(PULSE_FUNCTION)

  bool Load() {
    void* handle = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    bool all = true;
    PULSE_FUNCTIONS(PULSE_FIND)
    return all;
  }
};

// libpulse, loaded by the first clip that wants it; null when it is not
// there. It stays loaded: it keeps thread-local state that unloading would
// leave dangling.
const Library* Pulse() {
  static Library pa;
  static const bool loaded = pa.Load();
  return loaded ? &pa : nullptr;
}

}  // namespace

// The connection, the stream and the clip last written, all touched only
// under the loop's lock: by libpulse's thread in its callbacks, by the sound
// thread when it hands a clip over. Each callback is checked against the
// connection or stream it belongs to, and never lets those go inside the
// call: libpulse may call again for the same stream while it lets go of the
// connection.
struct PulsePlayer::Connection {
  PulsePlayer& player;
  const Library& pa;
  pa_threaded_mainloop* loop = nullptr;
  pa_mainloop_api* api = nullptr;
  pa_time_event* corker = nullptr;
  pa_defer_event* letGo = nullptr;  // lets a connection go that failed inside libpulse's callbacks
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  LastClip<std::int16_t> waiting;                                // asked for before the stream was ready
  Mixer mixer{kStreamFormat.frequency, kStreamFormat.channels};  // the clip last written
  std::int64_t startedUs = 0;                                    // when it was written

  Connection(PulsePlayer& p, const Library& library) : player(p), pa(library) {}

  // Makes the loop and starts its thread; false when it cannot (no thread
  // to be had).
  bool Start() {
    loop = pa.pa_threaded_mainloop_new();
    if (!loop) return false;
    api = pa.pa_threaded_mainloop_get_api(loop);
    corker = api->time_new(api, nullptr, OnCorkDue, this);  // not due until a clip is written
    letGo = api->defer_new(api, OnLetGoDue, this);
    if (letGo) api->defer_enable(letGo, 0);
    return corker && letGo && pa.pa_threaded_mainloop_start(loop) >= 0;
  }

  ~Connection() {
    if (!loop) return;
    pa.pa_threaded_mainloop_lock(loop);
    Disconnect();
    pa.pa_threaded_mainloop_unlock(loop);
    pa.pa_threaded_mainloop_stop(loop);
    if (letGo) api->defer_free(letGo);
    if (corker) api->time_free(corker);
    pa.pa_threaded_mainloop_free(loop);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void SetState(Reach reach) { player.state_ = reach; }

  // On the sound thread: a clip reaches the server even when the connection
  // went after the sound thread last looked (it connects again), and a
  // connection whose stream went (its output unloaded) opens a new one.
  void Play(std::vector<std::int16_t> clip) {
    Connect();
    if (stream && pa.pa_stream_get_state(stream) == PA_STREAM_READY) {
      Write(clip);
      return;
    }
    waiting.Keep(std::move(clip));
    if (!stream && context && pa.pa_context_get_state(context) == PA_CONTEXT_READY) OpenStream();
  }

  void Connect() {
    if (context) {
      if (PA_CONTEXT_IS_GOOD(pa.pa_context_get_state(context))) return;
      Disconnect();
    }
    SetState(Reach::Connecting);
    const StreamLabel& label = player.label_;
    pa_proplist* props = pa.pa_proplist_new();
    pa.pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, label.application.c_str());
    pa.pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, label.iconName.c_str());
    context = pa.pa_context_new_with_proplist(api, label.application.c_str(), props);
    pa.pa_proplist_free(props);
    if (!context) return LoseLater();
    pa.pa_context_set_state_callback(context, OnContextState, this);
    if (pa.pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) LoseLater();
  }

  static void OnContextState(pa_context* c, void* self) {
    auto* s = static_cast<Connection*>(self);
    if (c != s->context) return;
    const pa_context_state_t state = s->pa.pa_context_get_state(c);
    if (state == PA_CONTEXT_READY) s->OpenStream();
    if (!PA_CONTEXT_IS_GOOD(state)) s->LoseLater();
  }

  void OpenStream() {
    const StreamLabel& label = player.label_;
    const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(kStreamFormat.frequency),
                              static_cast<std::uint8_t>(kStreamFormat.channels)};
    pa_proplist* props = pa.pa_proplist_new();
    pa.pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "game");
    pa.pa_proplist_sets(props, PA_PROP_MEDIA_NAME, label.stream.c_str());
    pa.pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, label.iconName.c_str());
    stream = pa.pa_stream_new_with_proplist(context, label.stream.c_str(), &spec, nullptr, props);
    pa.pa_proplist_free(props);
    if (!stream) return LoseLater();
    pa.pa_stream_set_state_callback(stream, OnStreamState, this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength =
        static_cast<std::uint32_t>(kBufferUs * kStreamFormat.frequency / 1'000'000 * kStreamFormat.FrameBytes());
    attr.prebuf = 0;  // plays from the first byte written
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    if (pa.pa_stream_connect_playback(stream, nullptr, &attr, PA_STREAM_START_CORKED, nullptr, nullptr) < 0) {
      StreamGone();
    }
  }

  static void OnStreamState(pa_stream* p, void* self) {
    auto* s = static_cast<Connection*>(self);
    if (p != s->stream) return;
    const pa_stream_state_t state = s->pa.pa_stream_get_state(p);
    if (state == PA_STREAM_READY) {
      s->SetState(Reach::Ready);
      if (s->waiting.Kept()) {
        std::vector<std::int16_t> clip = s->waiting.Take();
        s->Write(clip);
      }
    } else if (!PA_STREAM_IS_GOOD(state)) {
      s->StreamGone();
    }
  }

  // The clip is rendered through the mixer from where the server is in the
  // clip it plays, so that the cut one's next few milliseconds fade out
  // under its start; then the buffer is flushed (the server drops the clip
  // playing and rewinds) and the clip written. What the mixer let go of
  // comes back in `clip`.
  void Write(std::vector<std::int16_t>& clip) {
    const auto frames = static_cast<int>(clip.size()) / kStreamFormat.channels;
    const std::int64_t now = NowUs();
    const bool corked = pa.pa_stream_is_corked(stream) > 0;
    if (corked) {
      mixer.Stop();  // nothing plays: nothing to fade
    } else {
      mixer.Seek((now - startedUs) * kStreamFormat.frequency / 1'000'000);
    }
    mixer.Start(clip);
    const int fade = kStreamFormat.frequency * kFadeMs / 1000;
    std::vector<std::int16_t> written(static_cast<std::size_t>(mixer.Playing() ? std::max(frames, fade) : 0) *
                                      kStreamFormat.channels);
    mixer.Render(written.data(), static_cast<int>(written.size()) / kStreamFormat.channels);
    if (pa_operation* o = pa.pa_stream_flush(stream, nullptr, nullptr)) pa.pa_operation_unref(o);
    startedUs = now;
    if (written.empty()) return;
    pa.pa_stream_write(stream, written.data(), written.size() * sizeof(std::int16_t), nullptr, 0,
                       PA_SEEK_RELATIVE_ON_READ);
    if (corked) {
      if (pa_operation* o = pa.pa_stream_cork(stream, 0, nullptr, nullptr)) pa.pa_operation_unref(o);
    }
    const std::uint64_t lengthUs = written.size() / kStreamFormat.channels * 1'000'000ULL / kStreamFormat.frequency;
    const timeval due = WallIn(lengthUs + kCorkAfterUs);
    api->time_restart(corker, &due);
  }

  static void OnCorkDue(pa_mainloop_api* api, pa_time_event* e, const timeval*, void* self) {
    auto* s = static_cast<Connection*>(self);
    api->time_restart(e, nullptr);
    if (!s->stream || s->pa.pa_stream_get_state(s->stream) != PA_STREAM_READY) return;
    if (pa_operation* o = s->pa.pa_stream_cork(s->stream, 1, nullptr, nullptr)) s->pa.pa_operation_unref(o);
    s->mixer.Stop();
  }

  // The stream went while the server still answers (its only output was
  // unloaded, say, or none is there): the clip is lost and the game silent,
  // and the next clip opens a stream again, on whatever output is there by
  // then. A stream may be let go inside its own callback; libpulse holds it
  // until the call returns.
  void StreamGone() {
    DropStream();
    if (context && pa.pa_context_get_state(context) == PA_CONTEXT_READY) SetState(Reach::Ready);
  }

  void DropStream() {
    if (corker) api->time_restart(corker, nullptr);
    if (stream) {
      pa.pa_stream_set_state_callback(stream, nullptr, nullptr);
      pa.pa_stream_disconnect(stream);
      pa.pa_stream_unref(stream);
      stream = nullptr;
    }
    mixer.Stop();
    waiting.Drop();
  }

  // The server went away or refused us: the connection is let go once
  // libpulse's callback has returned, and the next clip connects again.
  void LoseLater() {
    SetState(Reach::Failed);
    api->defer_enable(letGo, 1);
  }

  static void OnLetGoDue(pa_mainloop_api* api, pa_defer_event* e, void* self) {
    auto* s = static_cast<Connection*>(self);
    api->defer_enable(e, 0);
    if (s->context && !PA_CONTEXT_IS_GOOD(s->pa.pa_context_get_state(s->context))) s->Disconnect();
  }

  void Disconnect() {
    if (letGo) api->defer_enable(letGo, 0);
    DropStream();
    if (context) {
      pa.pa_context_set_state_callback(context, nullptr, nullptr);
      pa.pa_context_disconnect(context);
      pa.pa_context_unref(context);
      context = nullptr;
    }
  }
};

PulsePlayer::PulsePlayer(StreamLabel label) : label_(std::move(label)), converted_(kStreamFormat) {}

PulsePlayer::~PulsePlayer() { Close(); }

bool PulsePlayer::MayBeThere() {
  if (const char* server = std::getenv("PULSE_SERVER"); server && *server) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat st {};
  return stat((std::string(runtime) + "/pulse/native").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

void PulsePlayer::Play(std::span<const std::uint8_t> wave, std::int64_t) {
  std::vector<std::int16_t> clip = converted_.Convert(wave);
  if (!connection_) {
    const Library* pa = Pulse();
    auto connection = pa ? std::make_unique<Connection>(*this, *pa) : nullptr;
    if (!connection || !connection->Start()) {
      state_ = Reach::Failed;
      return;
    }
    connection_ = std::move(connection);
  }
  connection_->pa.pa_threaded_mainloop_lock(connection_->loop);
  connection_->Play(std::move(clip));
  connection_->pa.pa_threaded_mainloop_unlock(connection_->loop);
}

void PulsePlayer::Close() {
  connection_.reset();
  state_ = Reach::Off;
}

std::vector<std::unique_ptr<Output>> SoundServers(const char* sdlAudioDriver, const StreamLabel& label) {
  std::vector<std::unique_ptr<Output>> servers;
  const std::string_view driver = sdlAudioDriver ? sdlAudioDriver : "";
  if (driver.empty() || driver == "pulseaudio" || driver == "pipewire") {
    servers.push_back(std::make_unique<PulsePlayer>(label));
  }
  return servers;
}

}  // namespace ui
