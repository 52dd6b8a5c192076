#include "platform/audio/pipewire_player.h"

#include <dlfcn.h>
#include <malloc.h>
#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/audio/library.h"
#include "platform/audio/mixer.h"
#include "platform/audio/wave.h"

namespace ui {

namespace {

// The stream's format: what the clips are converted to; 48 kHz is
// PipeWire's own default rate.
constexpr AudioFormat kStreamFormat{48000, 0x8010 /* AUDIO_S16LSB */, 2};
// The period PipeWire asks for: 21 ms. Half of it costs twice the wake-ups;
// twice it, latency past what a click may take.
constexpr const char* kLatency = "1024/48000";
// A stream whose clip has ended is set inactive this long after: about three
// periods, by when its last one has left the stream. (While the mascot
// cheers, a clip of 0.66 s starts every second; every period the stream stays
// active after it costs a wake-up of the game and of the server.)
constexpr std::int64_t kRestAfterNs = 60'000'000;

// The functions of libpipewire the player calls (platform/audio/library.h).
// clang-format off
#define PW_FUNCTIONS(F)        \
  F(pw_init)                   \
  F(pw_main_loop_new)          \
  F(pw_main_loop_get_loop)     \
  F(pw_main_loop_run)          \
  F(pw_main_loop_quit)         \
  F(pw_main_loop_destroy)      \
  F(pw_context_new)            \
  F(pw_context_connect)        \
  F(pw_context_destroy)        \
  F(pw_context_get_data_loop)  \
  F(pw_data_loop_invoke)       \
  F(pw_core_disconnect)        \
  F(pw_properties_new)         \
  F(pw_stream_new)             \
  F(pw_stream_add_listener)    \
  F(pw_stream_connect)         \
  F(pw_stream_destroy)         \
  F(pw_stream_dequeue_buffer)  \
  F(pw_stream_queue_buffer)    \
  F(pw_stream_set_active)
// clang-format on

struct Library {
  void* handle = nullptr;
  PW_FUNCTIONS(LIBRARY_FUNCTION)

  bool Load() {
    return LoadLibrary("libpipewire-0.3.so.0", handle, [&](bool& all) { PW_FUNCTIONS(LIBRARY_FIND) });
  }
};

}  // namespace

// Everything the player thread owns: the library, its loop, the connection
// and the stream. The stream's periods are filled on PipeWire's real-time
// thread for the connection, where the server's wake-up arrives, not passed
// on to the player thread each time: that thread owns the mixer, and a new
// clip is handed to it between two periods.
struct PipeWirePlayer::Session {
  PipeWirePlayer& player;
  Library pw;
  pw_main_loop* main = nullptr;
  pw_loop* loop = nullptr;
  spa_source* woken = nullptr;
  spa_source* rest = nullptr;  // sets the stream inactive once its clip has ended
  spa_source* lose = nullptr;  // lets a connection go that failed inside its own callbacks
  bool lost = false;
  pw_context* context = nullptr;
  pw_data_loop* periods = nullptr;  // the connection's real-time thread, which fills the periods
  pw_core* core = nullptr;
  spa_hook coreListener{};
  pw_stream* stream = nullptr;
  spa_hook streamListener{};
  pw_core_events coreEvents{};
  pw_stream_events streamEvents{};
  bool active = false;
  // The real-time thread's: the clips as the stream plays them.
  Mixer mixer{kStreamFormat.frequency, kStreamFormat.channels};
  // Handed over between two periods: the next clip in, what the mixer let
  // go of out.
  Mixer::Samples handed, handedCut;
  Mixer::Samples waiting;  // a clip asked for before the stream was ready
  bool hasWaiting = false;

  explicit Session(PipeWirePlayer& p) : player(p) {
    coreEvents.version = PW_VERSION_CORE_EVENTS;
    coreEvents.error = OnCoreError;
    streamEvents.version = PW_VERSION_STREAM_EVENTS;
    streamEvents.state_changed = OnStreamState;
    streamEvents.process = OnProcess;
  }

  void SetState(Reach reach) { player.state_ = reach; }

  bool Start() {
    if (!pw.Load()) {
      player.noLibrary_ = true;
      return false;
    }
    pw.pw_init(nullptr, nullptr);
    main = pw.pw_main_loop_new(nullptr);
    if (!main) return false;
    loop = pw.pw_main_loop_get_loop(main);
    woken = pw_loop_add_io(loop, player.wake_, SPA_IO_IN, false, OnWoken, this);
    rest = pw_loop_add_timer(loop, OnRestDue, this);
    lose = pw_loop_add_timer(loop, OnLoseDue, this);
    return woken && rest && lose;
  }

  void Finish() {
    Disconnect();
    if (lose) pw_loop_destroy_source(loop, lose);
    if (rest) pw_loop_destroy_source(loop, rest);
    if (woken) pw_loop_destroy_source(loop, woken);
    if (main) pw.pw_main_loop_destroy(main);
    // libpipewire stays loaded, as the threads and state it set up expect.
  }

  static void OnWoken(void* self, int fd, std::uint32_t) {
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
      pw.pw_main_loop_quit(main);
      return;
    }
    if (connect) Connect();
    if (!hasClip) return;
    if (stream && player.state_ == Reach::Ready) {
      Start(clip);
    } else {
      waiting.swap(clip);
      hasWaiting = true;
    }
  }

  void Connect() {
    Disconnect();  // what is left of a connection that failed
    SetState(Reach::Connecting);
    context = pw.pw_context_new(loop, nullptr, 0);
    if (!context) return Lost();
    periods = pw.pw_context_get_data_loop(context);
    const StreamLabel& label = player.label_;
    core = pw.pw_context_connect(context,
                                 pw.pw_properties_new(PW_KEY_APP_NAME, label.application.c_str(), PW_KEY_APP_ICON_NAME,
                                                      label.iconName.c_str(), nullptr),
                                 0);
    if (!core) return Lost();
    pw_core_add_listener(core, &coreListener, &coreEvents, this);
    stream = pw.pw_stream_new(
        core, label.stream.c_str(),
        pw.pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback", PW_KEY_MEDIA_ROLE, "game",
                             PW_KEY_MEDIA_NAME, label.stream.c_str(), PW_KEY_APP_NAME, label.application.c_str(),
                             PW_KEY_APP_ICON_NAME, label.iconName.c_str(), PW_KEY_NODE_LATENCY, kLatency, nullptr));
    if (!stream) return Lost();
    pw.pw_stream_add_listener(stream, &streamListener, &streamEvents, this);
    std::uint8_t buffer[512];
    spa_pod_builder builder{};
    spa_pod_builder_init(&builder, buffer, sizeof buffer);
    spa_audio_info_raw info{};
    info.format = SPA_AUDIO_FORMAT_S16_LE;
    info.rate = static_cast<std::uint32_t>(kStreamFormat.frequency);
    info.channels = static_cast<std::uint32_t>(kStreamFormat.channels);
    info.position[0] = SPA_AUDIO_CHANNEL_FL;
    info.position[1] = SPA_AUDIO_CHANNEL_FR;
    const spa_pod* params[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
    const auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_INACTIVE |
                                                    PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
    if (pw.pw_stream_connect(stream, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1) < 0) Lost();
  }

  static void OnCoreError(void* self, std::uint32_t id, int, int res, const char*) {
    // The connection itself failed: the server went away. It is let go
    // after this callback: destroying it here would unload the code that
    // called.
    if (id == PW_ID_CORE && res == -EPIPE) static_cast<Session*>(self)->LoseLater();
  }

  static void OnStreamState(void* self, pw_stream_state, pw_stream_state state, const char*) {
    auto* s = static_cast<Session*>(self);
    if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) {
      if (s->player.state_ != Reach::Failed) s->SetState(Reach::Failed);
      return;
    }
    if ((state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING) && s->player.state_ != Reach::Ready) {
      s->SetState(Reach::Ready);
      if (s->hasWaiting) {
        s->hasWaiting = false;
        Mixer::Samples clip;
        clip.swap(s->waiting);
        s->Start(clip);
      }
    }
  }

  // The stream's next period takes the clip from its start, with the clip it
  // cut fading out under it.
  void Start(Mixer::Samples& clip) {
    handed.swap(clip);
    const std::size_t frames = handed.size() / static_cast<std::size_t>(kStreamFormat.channels);
    HandOver(OnClipHandedOver);
    if (!active && frames > 0) {
      active = true;
      pw.pw_stream_set_active(stream, true);
    }
    ScheduleRest(static_cast<std::int64_t>(frames) * 1'000'000'000 / kStreamFormat.frequency + kRestAfterNs);
  }

  // Runs `between` on the real-time thread between two periods and waits for
  // it; what it handed back is let go here, off that thread.
  void HandOver(spa_invoke_func_t between) {
    pw.pw_data_loop_invoke(periods, between, 0, nullptr, 0, true, this);
    Mixer::Samples().swap(handed);
    Mixer::Samples().swap(handedCut);
  }

  static int OnClipHandedOver(spa_loop*, bool, std::uint32_t, const void*, std::size_t, void* self) {
    auto* s = static_cast<Session*>(self);
    s->mixer.Start(s->handed);
    return 0;
  }

  // A stream at rest keeps no clip.
  static int OnRestHandedOver(spa_loop*, bool, std::uint32_t, const void*, std::size_t, void* self) {
    auto* s = static_cast<Session*>(self);
    s->mixer.Stop(s->handed, s->handedCut);
    return 0;
  }

  void ScheduleRest(std::int64_t ns) {
    timespec value{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    timespec interval{0, 0};
    pw_loop_update_timer(loop, rest, &value, &interval, false);
  }

  static void OnRestDue(void* self, std::uint64_t) {
    auto* s = static_cast<Session*>(self);
    if (!s->stream || !s->active) return;
    s->active = false;
    s->pw.pw_stream_set_active(s->stream, false);
    s->HandOver(OnRestHandedOver);
  }

  // The stream wants its next period (on the real-time thread).
  static void OnProcess(void* self) {
    auto* s = static_cast<Session*>(self);
    pw_buffer* b = s->pw.pw_stream_dequeue_buffer(s->stream);
    if (!b) return;
    spa_data& d = b->buffer->datas[0];
    if (!d.data) {
      s->pw.pw_stream_queue_buffer(s->stream, b);
      return;
    }
    const std::uint32_t stride = static_cast<std::uint32_t>(kStreamFormat.FrameBytes());
    std::size_t frames = d.maxsize / stride;
    if (b->requested) frames = std::min<std::size_t>(frames, b->requested);
    s->mixer.Render(static_cast<std::int16_t*>(d.data), static_cast<int>(frames));
    d.chunk->offset = 0;
    d.chunk->stride = static_cast<std::int32_t>(stride);
    d.chunk->size = static_cast<std::uint32_t>(frames * stride);
    s->pw.pw_stream_queue_buffer(s->stream, b);
  }

  void LoseLater() {
    SetState(Reach::Failed);
    lost = true;
    timespec soon{0, 1}, interval{0, 0};
    pw_loop_update_timer(loop, lose, &soon, &interval, false);
  }

  static void OnLoseDue(void* self, std::uint64_t) {
    auto* s = static_cast<Session*>(self);
    if (s->lost) s->Disconnect();
  }

  // The server went away or refused us: everything of the connection goes,
  // and the next clip connects again.
  void Lost() {
    Disconnect();
    SetState(Reach::Failed);
  }

  void Disconnect() {
    lost = false;
    if (rest && loop) ScheduleRest(0);
    if (stream) {
      spa_hook_remove(&streamListener);
      pw.pw_stream_destroy(stream);
      stream = nullptr;
    }
    if (core) {
      spa_hook_remove(&coreListener);
      pw.pw_core_disconnect(core);
      core = nullptr;
    }
    if (context) {
      pw.pw_context_destroy(context);
      context = nullptr;
      periods = nullptr;
    }
    active = false;
    mixer.Stop(handed, handedCut);  // the real-time thread has gone with the context
    Mixer::Samples().swap(handed);
    Mixer::Samples().swap(handedCut);
    Mixer::Samples().swap(waiting);
    hasWaiting = false;
    // What the connection held (its modules' buffers) goes back to the
    // system now, not only when the heap's top happens to be free.
    malloc_trim(0);
  }
};

PipeWirePlayer::PipeWirePlayer() : ServerThreadPlayer(kStreamFormat) {}

PipeWirePlayer::~PipeWirePlayer() { Close(); }

bool PipeWirePlayer::MayBeThere() {
  if (noLibrary_) return false;
  const char* remote = std::getenv("PIPEWIRE_REMOTE");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  const std::string path = std::string(runtime) + "/" + (remote && *remote && remote[0] != '/' ? remote : "pipewire-0");
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

void PipeWirePlayer::Run() {
  Session session(*this);
  if (session.Start()) {
    session.TakeRequests();
    session.pw.pw_main_loop_run(session.main);
  } else {
    state_ = Reach::Failed;
  }
  session.Finish();
}

}  // namespace ui
