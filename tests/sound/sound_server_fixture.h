#pragma once
// What the tests of the real game heard through a real sound server share:
// each starts a
// PulseAudio, or a PipeWire with its session manager and pulse server, of
// its own (its own runtime folder, home and session bus, a null sink named
// "game") and records the sink's monitor with parecord while the game runs
// on a private X display; what was recorded is analysed with the helpers
// here: onsets, pitch by autocorrelation, and the time each sample was
// heard. Skipped without the server's programs and parecord; the user's own
// sound server is never touched.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/keys.h"
#include "tests/e2e/e2e_fixture.h"

extern char** environ;
struct _XDisplay;

namespace sound_test {

namespace keys = ui::keys;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;  // the recording: mono, signed 16-bit

// The thread sanitizer slows the game many times over: its run looks for
// races and reports the times it measured without holding them to a band.
#if defined(__SANITIZE_THREAD__)
constexpr bool kLatencyBands = false;
#else
constexpr bool kLatencyBands = true;
#endif

inline double Seconds(Clock::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

// A program started with a changed environment, its standard output on a
// pipe the test reads (or on nothing); killed when this goes.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env, bool pipeOutput) {
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const size_t eq = entry.find('=');
      vars[entry.substr(0, eq)] = eq == std::string::npos ? "" : entry.substr(eq + 1);
    }
    for (const auto& [name, value] : env) vars[name] = value;
    std::vector<std::string> envStrings, args = argv;
    for (const auto& [name, value] : vars) envStrings.push_back(name + "=" + value);
    std::vector<char*> argp, envp;
    for (auto& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pipeOutput && pipe2(out, O_CLOEXEC) == 0) {
      posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    } else {
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, args[0].c_str(), &actions, nullptr, argp.data(), envp.data()) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    if (out[1] >= 0) close(out[1]);
    output_ = out[0];
    if (output_ >= 0) fcntl(output_, F_SETFL, O_NONBLOCK);
  }
  ~Child() {
    Kill();
    if (output_ >= 0) close(output_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const { return pid_ > 0; }
  int Output() const { return output_; }
  pid_t Pid() const { return pid_; }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
  int output_ = -1;
};

// Runs a command to its end; true when it succeeded.
inline bool Succeeds(const std::string& command, const std::map<std::string, std::string>& env) {
  std::string line;
  for (const auto& [name, value] : env) line += name + "='" + value + "' ";
  return std::system((line + command + " >/dev/null 2>&1").c_str()) == 0;
}

// A sound server of the test's own in a fresh folder, with one null sink
// named "game" as the default: PulseAudio, or PipeWire with its session
// manager and its pulse server on a session bus of its own.
class SoundServer {
 public:
  enum class Kind { PulseAudio, PipeWire };

  explicit SoundServer(Kind kind) : kind_(kind) {
    char pattern[] = "/tmp/tictactoe-sound-XXXXXX";
    if (mkdtemp(pattern)) dir_ = pattern;
    std::filesystem::create_directories(dir_ + "/run");
    chmod((dir_ + "/run").c_str(), 0700);
  }
  ~SoundServer() {
    Kill();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // The programs it needs, for a test to skip without them.
  std::vector<const char*> Tools() const {
    if (kind_ == Kind::PulseAudio) return {"pulseaudio", "parecord", "pactl"};
    return {"dbus-daemon", "pipewire", "wireplumber", "pipewire-pulse", "parecord", "pactl"};
  }

  // What a client of this server (the game, parecord, pactl) needs.
  std::map<std::string, std::string> Client() const {
    std::map<std::string, std::string> env{{"XDG_RUNTIME_DIR", dir_ + "/run"},
                                           {"PULSE_SERVER", "unix:" + dir_ + "/run/pulse/native"},
                                           {"HOME", dir_},
                                           {"XDG_CONFIG_HOME", dir_ + "/config"},
                                           {"XDG_STATE_HOME", dir_ + "/state"},
                                           {"XDG_DATA_HOME", dir_ + "/data"},
                                           {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
    if (kind_ == Kind::PipeWire) env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + dir_ + "/run/bus";
    return env;
  }
  std::string Dir() const { return dir_; }
  std::string Name() const { return kind_ == Kind::PulseAudio ? "PulseAudio" : "PipeWire"; }

  // Starts the server and waits until it answers and its sink is there.
  bool Start(double seconds) {
    auto env = Client();
    env.erase("PULSE_SERVER");
    if (kind_ == Kind::PulseAudio) {
      Spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--load=module-native-protocol-unix auth-anonymous=1", "--load=module-null-sink sink_name=game"},
            env);
      return e2e::WaitUntil([&] { return Succeeds("pactl info", Client()); }, seconds);
    }
    // A server killed leaves its sockets behind.
    for (const char* socket : {"/run/bus", "/run/pipewire-0", "/run/pipewire-0-manager"}) {
      std::filesystem::remove(dir_ + socket);
    }
    Spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + dir_ + "/run/bus"}, env);
    if (!e2e::WaitUntil([&] { return std::filesystem::exists(dir_ + "/run/bus"); }, seconds)) return false;
    Spawn({"pipewire"}, env);
    // Its clients give up when its socket is not there yet.
    if (!e2e::WaitUntil([&] { return std::filesystem::exists(dir_ + "/run/pipewire-0"); }, seconds)) return false;
    Spawn({"wireplumber"}, env);
    Spawn({"pipewire-pulse"}, env);
    if (!e2e::WaitUntil([&] { return Succeeds("pactl info", Client()); }, seconds)) return false;
    if (!Succeeds("pactl load-module module-null-sink sink_name=game", Client())) return false;
    return e2e::WaitUntil(
        [&] {
          return Succeeds("pactl set-default-sink game", Client()) &&
                 Pactl("get-default-sink").find("game") != std::string::npos;
        },
        seconds);
  }
  // Sends `signal` to what Start started: SIGSTOP hangs the server (it
  // still takes connections, and answers nothing), SIGCONT lets it go on.
  void Signal(int signal) {
    for (const auto& child : children_) kill(child->Pid(), signal);
  }
  // Kills what Start started, newest first.
  void Kill() {
    while (!children_.empty()) children_.pop_back();
  }
  // What pactl says, its standard output.
  std::string Pactl(const std::string& args) const {
    std::string line;
    for (const auto& [name, value] : Client()) line += name + "='" + value + "' ";
    FILE* p = popen((line + "pactl " + args + " 2>/dev/null").c_str(), "r");
    if (!p) return "";
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    pclose(p);
    return out;
  }
  // A second null sink, made the default (headphones plugged in).
  bool AddDefaultSink(const std::string& name, double seconds) {
    if (!Succeeds("pactl load-module module-null-sink sink_name=" + name, Client())) return false;
    return e2e::WaitUntil(
        [&] {
          return Succeeds("pactl set-default-sink " + name, Client()) &&
                 Pactl("get-default-sink").find(name) != std::string::npos;
        },
        seconds);
  }
  // Whether some client is playing into the sink (the game's stream is
  // open and not corked, or its device open).
  bool HasPlayback() const { return Pactl("list sink-inputs").find("Corked: no") != std::string::npos; }
  // Unloads every null sink (the only output unplugged; PipeWire's pulse
  // server then makes a sink of its own, "auto_null"); true when "game" is
  // gone.
  bool RemoveSinks() const {
    Succeeds("pactl unload-module module-null-sink", Client());
    return Pactl("list short sinks").find("\tgame\t") == std::string::npos;
  }
  // The sockets its clients connect to, in its runtime folder.
  std::vector<std::string> Sockets() const {
    if (kind_ == Kind::PulseAudio) return {dir_ + "/run/pulse/native"};
    return {dir_ + "/run/pulse/native", dir_ + "/run/pipewire-0"};
  }

 private:
  void Spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
    children_.push_back(std::make_unique<Child>(argv, env, false));
  }

  Kind kind_;
  std::string dir_;
  std::vector<std::unique_ptr<Child>> children_;
};

// The sink's monitor as parecord hands it over, with the time each stretch
// arrived: the sink plays in step with the clock, so the arrivals place
// every sample on it.
class Recording {
 public:
  explicit Recording(const SoundServer& server, const std::string& sink = "game")
      : recorder_({"parecord", "--device=" + sink + ".monitor", "--raw", "--format=s16le", "--rate=44100",
                   "--channels=1", "--latency-msec=5"},
                  server.Client(), true) {}

  bool Started() const { return recorder_.Started() && recorder_.Output() >= 0; }
  const std::vector<std::int16_t>& Samples() const { return samples_; }
  std::size_t Size() const { return samples_.size(); }

  // Takes in what has arrived, waiting up to `ms` for something.
  void Pump(int ms) {
    pollfd p{recorder_.Output(), POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return;
    for (;;) {
      std::uint8_t buffer[8192];
      const ssize_t n = read(recorder_.Output(), buffer, sizeof buffer);
      if (n <= 0) break;
      const Clock::time_point at = Clock::now();
      pending_.insert(pending_.end(), buffer, buffer + n);
      const std::size_t whole = pending_.size() / 2;
      for (std::size_t i = 0; i < whole; ++i) {
        samples_.push_back(static_cast<std::int16_t>(pending_[2 * i] | pending_[2 * i + 1] << 8));
      }
      pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(whole * 2));
      arrivals_.push_back({Seconds(at), samples_.size()});
    }
  }

  // Takes in the recording until `seen` holds, for at most `seconds`.
  bool WaitFor(const std::function<bool()>& seen, double seconds) {
    const auto until =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
      if (seen()) return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) return false;
      Pump(static_cast<int>(std::min<long long>(left, 50)));
    }
  }

  // When sample `n` was heard, on the steady clock in seconds: the earliest
  // arrival of a stretch holding it, less the samples that came after it.
  double HeardAt(std::size_t n) const {
    double best = INFINITY;
    for (const Arrival& a : arrivals_) {
      if (a.total <= n || a.total > n + kRate) continue;
      best = std::min(best, a.at - static_cast<double>(a.total - n) / kRate);
    }
    return best;
  }

  // Whether the last `ms` recorded were silent.
  bool QuietFor(int ms) const {
    const std::size_t n = static_cast<std::size_t>(ms) * kRate / 1000;
    if (samples_.size() < n) return false;
    return std::all_of(samples_.end() - static_cast<std::ptrdiff_t>(n), samples_.end(),
                       [](std::int16_t v) { return std::abs(v) < 100; });
  }

 private:
  struct Arrival {
    double at;
    std::size_t total;
  };
  Child recorder_;
  std::vector<std::uint8_t> pending_;
  std::vector<std::int16_t> samples_;
  std::vector<Arrival> arrivals_;
};

// The first sound at or after `from`: the first sample of a stretch that
// grows louder than `loud` within 20 ms.
inline std::optional<std::size_t> Onset(const std::vector<std::int16_t>& s, std::size_t from, int loud = 2000) {
  for (std::size_t i = from; i < s.size(); ++i) {
    if (std::abs(s[i]) <= loud) continue;
    std::size_t start = i;
    const std::size_t back = i >= from + kRate / 50 ? i - kRate / 50 : from;
    for (std::size_t j = i; j > back && std::abs(s[j - 1]) > 100; --j) start = j - 1;
    return start;
  }
  return std::nullopt;
}

// The fundamental of s[from, from + n) in Hz, from its autocorrelation
// between 100 and 2000 Hz: the shortest lag within 10 % of the best.
inline double Pitch(const std::vector<std::int16_t>& s, std::size_t from, std::size_t n) {
  if (from + n + kRate / 100 > s.size()) return 0;
  std::vector<double> r;
  const int shortest = kRate / 2000, longest = kRate / 100;
  double best = 0;
  for (int lag = 0; lag <= longest; ++lag) {
    double sum = 0;
    for (std::size_t i = from; i < from + n; ++i) sum += static_cast<double>(s[i]) * s[i + lag];
    r.push_back(sum);
    if (lag >= shortest) best = std::max(best, sum);
  }
  for (int lag = shortest + 1; lag < longest; ++lag) {
    if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
      // Between samples: the top of a parabola through the peak.
      const double a = r[lag - 1], b = r[lag], c = r[lag + 1];
      const double shift = (a - c) / (2 * (a - 2 * b + c));
      return kRate / (lag + (std::isfinite(shift) ? shift : 0));
    }
  }
  return 0;
}

// The test's own hand on the X display: a click whose release is timed to
// the moment it leaves for the server.
class Pointer {
 public:
  explicit Pointer(const std::string& display);
  ~Pointer();
  Pointer(const Pointer&) = delete;
  Pointer& operator=(const Pointer&) = delete;
  bool Ok() const { return x_ != nullptr; }
  // Moves to (x, y) and presses; returns the time the release was sent.
  double Click(int x, int y);

 private:
  _XDisplay* x_;
};

inline std::size_t Ms(double ms) { return static_cast<std::size_t>(ms * kRate / 1000); }

class SoundServerTest : public EndToEndTest {
 protected:
  virtual SoundServer::Kind Kind() const { return SoundServer::Kind::PulseAudio; }

  void SetUp() override {
    EndToEndTest::SetUp();
    if (IsSkipped()) return;
    server_ = std::make_unique<SoundServer>(Kind());
    for (const char* tool : server_->Tools()) {
      if (!e2e::HaveTool(tool)) GTEST_SKIP() << "needs " << tool;
    }
  }
  void TearDown() override {
    recording_.reset();
    server_.reset();
    EndToEndTest::TearDown();
  }

  void ClipsAreHeardInTheirOrderWithTheirPitchAndTheReplyHalfASecondLater();
  void AServerKilledAndStartedAgainIsHeardByTheRunningGame();
  void WithoutASoundServerTheGameIsSilentQuietAndQuick();
  void ANewDefaultOutputHearsTheNextClip();
  void AHungServerNeverHoldsTheGame(bool stopped);
  // A player's machine meeting the sound server (sound_faults_test.cpp).
  void TheOnlyOutputGoneLeavesTheGameSilentUntilAnotherComes();
  void AServerKilledUnderAClipHearsTheClipsAfterItsRestart();
  void ASocketTheGameCannotOpenIsHeardOnceItCan();
  void AServerStartedAfterTheGameIsHeard();

  // Waits for the game's timers to show that `ms` have passed since its
  // first tick: the main screen's banner timer ticks all the time.
  ::testing::AssertionResult GameRanFor(int ms) {
    const bool ran = trace_->WaitFor(
        [&](const std::vector<e2e::Tick>& ticks) {
          return !ticks.empty() && ticks.back().dueUs - ticks.front().dueUs >= std::int64_t{ms} * 1000;
        },
        kPatience + ms / 1000.0);
    if (ran) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the game's timers did not reach " << ms << " ms";
  }
  // Waits for the game's timers to show that `ms` have passed since `at`:
  // a tick of the game's fell due that long after it.
  ::testing::AssertionResult GameRanFor(int ms, Clock::time_point at) {
    const auto dueUs =
        std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count() + std::int64_t{ms} * 1000;
    const bool ran = trace_->WaitFor(
        [&](const std::vector<e2e::Tick>& ticks) { return !ticks.empty() && ticks.back().dueUs >= dueUs; },
        kPatience + ms / 1000.0);
    if (ran) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the game's timers did not run " << ms << " ms past the mark";
  }

  // The game, sent to the server by name only, never to another.
  void LaunchHeard(const std::string& output) { LaunchWith(GameEnvironment(), output); }

  std::vector<std::string> GameEnvironment() const {
    // SDL's driver for the server, which also names the game's way to it:
    // PulseAudio's protocol, or PipeWire's own.
    std::vector<std::string> env{Kind() == SoundServer::Kind::PulseAudio ? "SDL_AUDIODRIVER=pulseaudio"
                                                                         : "SDL_AUDIODRIVER=pipewire"};
    for (const auto& [name, value] : server_->Client()) env.push_back(name + "=" + value);
    // libpulse keeps a few bytes to the end, which the suppressions allow;
    // the sanitizer need not say so on the game's terminal.
    const char* lsan = std::getenv("LSAN_OPTIONS");
    env.push_back(std::string("LSAN_OPTIONS=") + (lsan ? lsan : "") + ":print_suppressions=0");
    return env;
  }

  // Starts recording the sink and waits until the recording flows.
  ::testing::AssertionResult Record(const std::string& sink = "game") {
    recording_ = std::make_unique<Recording>(*server_, sink);
    if (!recording_->Started()) return ::testing::AssertionFailure() << "parecord did not start";
    if (!recording_->WaitFor([&] { return recording_->Size() > Ms(50); }, kPatience)) {
      return ::testing::AssertionFailure() << "nothing recorded";
    }
    return ::testing::AssertionSuccess();
  }

  // Waits for a sound after sample `from` and for `ms` of it.
  std::optional<std::size_t> Heard(std::size_t from, double ms, double seconds = kPatience) {
    std::optional<std::size_t> at;
    recording_->WaitFor(
        [&] {
          at = Onset(recording_->Samples(), from);
          return at && recording_->Size() > *at + Ms(ms);
        },
        seconds);
    return at && recording_->Size() > *at + Ms(ms) ? at : std::nullopt;
  }

  // Shift and a digit of the main keyboard: the game's sound keys.
  void SoundKey(int digit) {
    ASSERT_TRUE(display_->Xdo("keydown shift key " + std::to_string(digit) + " keyup shift"));
  }

  // After silence, a sound key: the clip's onset, checked for its pitch.
  void ExpectClip(int digit, double hz, const std::string& what) {
    ASSERT_TRUE(recording_->WaitFor([&] { return recording_->QuietFor(200); }, kPatience)) << "silence before " << what;
    const std::size_t from = recording_->Size();
    ASSERT_NO_FATAL_FAILURE(SoundKey(digit));
    const auto onset = Heard(from, 120);
    ASSERT_TRUE(onset) << what << " was not heard";
    EXPECT_NEAR(Pitch(recording_->Samples(), *onset + Ms(30), Ms(60)), hz, hz * 0.03) << what;
  }

  std::unique_ptr<SoundServer> server_;
  std::unique_ptr<Recording> recording_;
};

// The same on a PipeWire of the test's own, through its pulse server.
class PipeWireServerTest : public SoundServerTest {
 protected:
  SoundServer::Kind Kind() const override { return SoundServer::Kind::PipeWire; }
};

// What /proc says of a process: a line of its status ("VmRSS") in KiB, and
// its threads.
inline long StatusKiB(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}
inline std::size_t Threads(pid_t pid) {
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(tasks, error), {}));
}
// How many sockets a process holds open (its X connection, its sound
// server's).
inline std::size_t OpenSockets(pid_t pid) {
  std::error_code error;
  std::size_t n = 0;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    if (std::filesystem::read_symlink(fd.path(), error).string().starts_with("socket:")) ++n;
  }
  return n;
}
// How many times `text` holds `part`.
inline std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

}  // namespace sound_test
