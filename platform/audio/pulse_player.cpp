#include "platform/audio/pulse_player.h"

#include <dlfcn.h>
#include <pulse/pulseaudio.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/audio/library.h"
#include "platform/audio/mixer.h"
#include "platform/audio/wave.h"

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

// The functions of libpulse the player calls (platform/audio/library.h).
// clang-format off
#define PULSE_FUNCTIONS(F)          \
  F(pa_mainloop_new)                \
  F(pa_mainloop_get_api)            \
  F(pa_mainloop_run)                \
  F(pa_mainloop_free)               \
  F(pa_proplist_new)                \
  F(pa_proplist_sets)               \
  F(pa_proplist_free)               \
  F(pa_context_new_with_proplist)   \
  F(pa_context_set_state_callback)  \
  F(pa_context_connect)             \
  F(pa_context_get_state)           \
  F(pa_context_disconnect)          \
  F(pa_context_unref)               \
  F(pa_stream_new_with_proplist)    \
  F(pa_stream_set_state_callback)   \
  F(pa_stream_connect_playback)     \
  F(pa_stream_get_state)            \
  F(pa_stream_write)                \
  F(pa_stream_flush)                \
  F(pa_stream_cork)                 \
  F(pa_stream_is_corked)            \
  F(pa_stream_disconnect)           \
  F(pa_stream_unref)                \
  F(pa_operation_unref)
// clang-format on

struct Library {
  void* handle = nullptr;
  PULSE_FUNCTIONS(LIBRARY_FUNCTION)

  bool Load() {
    return LoadLibrary("libpulse.so.0", handle, [&](bool& all) { PULSE_FUNCTIONS(LIBRARY_FIND) });
  }
};

timeval WallIn(std::uint64_t us) {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  const std::uint64_t total = static_cast<std::uint64_t>(tv.tv_usec) + us;
  tv.tv_sec += static_cast<time_t>(total / 1'000'000);
  tv.tv_usec = static_cast<suseconds_t>(total % 1'000'000);
  return tv;
}

}  // namespace

// Everything the player thread owns: the library, its main loop, the
// connection and the stream, and the samples of the clip playing. libpulse's
// callbacks are each checked against the connection and stream they belong
// to, and never let those go inside the call: libpulse may call again for
// the same stream while it lets go of the connection.
struct PulsePlayer::Session {
  PulsePlayer& player;
  Library pa;
  pa_mainloop* loop = nullptr;
  pa_mainloop_api* api = nullptr;
  pa_io_event* woken = nullptr;
  pa_time_event* corker = nullptr;
  pa_defer_event* letGo = nullptr;  // lets a connection go that failed inside libpulse's callbacks
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  Mixer::Samples waiting;  // a clip asked for before the stream was ready
  bool hasWaiting = false;
  Mixer mixer{kStreamFormat.frequency, kStreamFormat.channels};  // the clip last written
  std::int64_t startedUs = 0;                                    // when it was written

  explicit Session(PulsePlayer& p) : player(p) {}

  void SetState(Reach reach) { player.state_ = reach; }

  bool Start() {
    if (!pa.Load()) return false;
    loop = pa.pa_mainloop_new();
    if (!loop) return false;
    api = pa.pa_mainloop_get_api(loop);
    woken = api->io_new(api, player.wake_, PA_IO_EVENT_INPUT, OnWoken, this);
    const timeval never = WallIn(0);
    corker = api->time_new(api, &never, OnCorkDue, this);
    if (corker) api->time_restart(corker, nullptr);
    letGo = api->defer_new(api, OnLetGoDue, this);
    if (letGo) api->defer_enable(letGo, 0);
    return woken && corker && letGo;
  }

  void Finish() {
    Disconnect();
    if (letGo) api->defer_free(letGo);
    if (corker) api->time_free(corker);
    if (woken) api->io_free(woken);
    if (loop) pa.pa_mainloop_free(loop);
    // libpulse stays loaded: it keeps thread-local state that unloading
    // would leave dangling.
  }

  static void OnWoken(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self) {
    std::uint64_t count = 0;
    if (read(fd, &count, sizeof count) < 0) count = 0;
    static_cast<Session*>(self)->TakeRequests();
  }

  void TakeRequests() {
    bool quit = false, connect = false, hasClip = false;
    Mixer::Samples clip;
    {
      std::lock_guard<std::mutex> lock(player.mutex_);
      quit = player.quit_;
      connect = std::exchange(player.connect_, false);
      hasClip = std::exchange(player.hasClip_, false);
      clip.swap(player.clip_);
    }
    if (quit) {
      api->quit(api, 0);
      return;
    }
    // A clip reaches the server even when the connection went after the
    // sound thread last looked: it connects again.
    if (connect || hasClip) Connect();
    if (!hasClip) return;
    if (stream && pa.pa_stream_get_state(stream) == PA_STREAM_READY) {
      Write(clip);
      return;
    }
    waiting.swap(clip);
    hasWaiting = true;
    // Connected, but the last stream went (its output was unloaded): a new
    // one plays the clip once ready.
    if (!stream && context && pa.pa_context_get_state(context) == PA_CONTEXT_READY) OpenStream();
  }

  void Connect() {
    if (context) {
      const pa_context_state_t s = pa.pa_context_get_state(context);
      if (PA_CONTEXT_IS_GOOD(s)) return;
      Disconnect();
    }
    SetState(Reach::Connecting);
    pa_proplist* props = pa.pa_proplist_new();
    pa.pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, player.label_.application.c_str());
    pa.pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, player.label_.iconName.c_str());
    context = pa.pa_context_new_with_proplist(api, player.label_.application.c_str(), props);
    pa.pa_proplist_free(props);
    if (!context) {
      SetState(Reach::Failed);
      return;
    }
    pa.pa_context_set_state_callback(context, OnContextState, this);
    if (pa.pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) LoseLater();
  }

  static void OnContextState(pa_context* c, void* self) {
    auto* s = static_cast<Session*>(self);
    if (c != s->context) return;
    switch (s->pa.pa_context_get_state(c)) {
      case PA_CONTEXT_READY:
        s->OpenStream();
        break;
      case PA_CONTEXT_FAILED:
      case PA_CONTEXT_TERMINATED:
        s->LoseLater();
        break;
      default:
        break;
    }
  }

  void OpenStream() {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(kStreamFormat.frequency),
                              static_cast<std::uint8_t>(kStreamFormat.channels)};
    pa_proplist* props = pa.pa_proplist_new();
    pa.pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "game");
    pa.pa_proplist_sets(props, PA_PROP_MEDIA_NAME, player.label_.stream.c_str());
    pa.pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, player.label_.iconName.c_str());
    stream = pa.pa_stream_new_with_proplist(context, player.label_.stream.c_str(), &spec, nullptr, props);
    pa.pa_proplist_free(props);
    if (!stream) {
      LoseLater();
      return;
    }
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
    auto* s = static_cast<Session*>(self);
    if (p != s->stream) return;
    switch (s->pa.pa_stream_get_state(p)) {
      case PA_STREAM_READY:
        s->SetState(Reach::Ready);
        if (s->hasWaiting) {
          s->hasWaiting = false;
          Mixer::Samples clip;
          clip.swap(s->waiting);
          s->Write(clip);
        }
        break;
      case PA_STREAM_FAILED:
      case PA_STREAM_TERMINATED:
        s->StreamGone();
        break;
      default:
        break;
    }
  }

  // The clip is rendered through the mixer from where the server is in the
  // clip it plays, so that the cut one's next few milliseconds fade out
  // under its start; then the buffer is flushed (the server drops the clip
  // playing and rewinds) and the clip written.
  void Write(Mixer::Samples& clip) {
    const auto frames = static_cast<int>(clip.size()) / kStreamFormat.channels;
    const std::int64_t now = NowUs();
    const bool corked = pa.pa_stream_is_corked(stream) > 0;
    Mixer::Samples gone, goneCut;
    if (corked) {
      mixer.Stop(gone, goneCut);  // nothing plays: nothing to fade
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
    if (!written.empty()) {
      pa.pa_stream_write(stream, written.data(), written.size() * sizeof(std::int16_t), nullptr, 0,
                         PA_SEEK_RELATIVE_ON_READ);
    }
    if (corked && !written.empty()) {
      if (pa_operation* o = pa.pa_stream_cork(stream, 0, nullptr, nullptr)) pa.pa_operation_unref(o);
    }
    const std::uint64_t lengthUs = written.size() / kStreamFormat.channels * 1'000'000ULL / kStreamFormat.frequency;
    const timeval due = WallIn(lengthUs + kCorkAfterUs);
    api->time_restart(corker, &due);
  }

  static void OnCorkDue(pa_mainloop_api* api, pa_time_event* e, const timeval*, void* self) {
    auto* s = static_cast<Session*>(self);
    api->time_restart(e, nullptr);
    if (!s->stream || s->pa.pa_stream_get_state(s->stream) != PA_STREAM_READY) return;
    if (pa_operation* o = s->pa.pa_stream_cork(s->stream, 1, nullptr, nullptr)) s->pa.pa_operation_unref(o);
    Mixer::Samples gone, goneCut;
    s->mixer.Stop(gone, goneCut);
  }

  // The stream went while the server still answers (its only output was
  // unloaded, say, or none is there): the clip is lost and the game silent,
  // and the next clip opens a stream again, on whatever output is there by
  // then. Letting go of a stream inside its own callback is allowed; libpulse
  // holds it until the call returns.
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
    Mixer::Samples gone, goneCut;
    mixer.Stop(gone, goneCut);
    Mixer::Samples().swap(waiting);
    hasWaiting = false;
  }

  // The server went away or refused us: the connection is let go once
  // libpulse's callback has returned, and the next clip connects again.
  void LoseLater() {
    SetState(Reach::Failed);
    api->defer_enable(letGo, 1);
  }

  static void OnLetGoDue(pa_mainloop_api* api, pa_defer_event* e, void* self) {
    auto* s = static_cast<Session*>(self);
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

PulsePlayer::PulsePlayer() : ServerThreadPlayer(kStreamFormat) {}

PulsePlayer::~PulsePlayer() { Close(); }

// A server is worth asking when one is named, or when the runtime folder
// holds PulseAudio's socket (PipeWire's pulse server makes it too).
bool PulsePlayer::MayBeThere() {
  if (const char* server = std::getenv("PULSE_SERVER"); server && *server) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat st {};
  return stat((std::string(runtime) + "/pulse/native").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

void PulsePlayer::Run() {
  Session session(*this);
  if (session.Start()) {
    session.TakeRequests();
    int result = 0;
    session.pa.pa_mainloop_run(session.loop, &result);
  } else {
    state_ = Reach::Failed;
  }
  session.Finish();
}

}  // namespace ui
