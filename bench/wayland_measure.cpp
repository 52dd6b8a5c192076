// The game through its own Wayland window against the same game through
// XWayland, each under a mutter and a sway headless compositor of the
// bench's own, and against the X11 game on an Xvfb of the same size: the
// first frame with the game's pixels, resident memory, CPU while the main
// screen waits and while the mascot cheers (the game's and its display
// servers'). Five runs of each, one second apart, taken in turn, each on a
// display server started for it (XWayland beside the compositor only where
// the game goes through it); one table of medians with each target marked
// pass or MISS. bench/wayland_run builds and runs it.
//
//   tictactoe_wayland_measure --game G [--bare B] [--size WxH] [--runs N] [--quick] [--only PATH]
//
// With --bare (bench/bare_wayland), the same compositors also run a bare
// wl_shm client that changes the cheer's rectangles at the cheer's pace: as
// it is, with its window marked opaque, and with its frames paced by frame
// callbacks as the game's are. What the compositor costs for such frames
// whoever sends them, beside what it costs for the game's.

#include <X11/keysym.h>
#include <dbus/dbus.h>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/game_cells.h"
#include "bench/process_probe.h"
#include "bench/x_watch.h"

extern char** environ;

namespace bench {
namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kSecond = 1'000 * kMs;

void SleepUntil(std::int64_t ns) {
  const timespec t{static_cast<time_t>(ns / kSecond), static_cast<long>(ns % kSecond)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0) {
  }
}

void SleepMs(int ms) { SleepUntil(NowNs() + ms * kMs); }

double Median(std::vector<double> v) {
  std::erase_if(v, [](double x) { return std::isnan(x); });
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string Fixed(double v, int digits) {
  if (std::isnan(v)) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", digits, v);
  return text;
}

std::string TextOf(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// --- programs ------------------------------------------------------------------

// A program started with the bench's environment and `env` ("NAME=value",
// later ones winning); its output to `output` (a file, or /dev/null), or its
// standard error to the pipe `errFd`. `keepFd` stays open in it. The clocks
// are read in the child just before the exec.
struct Launched {
  pid_t pid = -1;
  std::int64_t execNs = 0;          // CLOCK_MONOTONIC
  std::int64_t execRealtimeUs = 0;  // CLOCK_REALTIME, as libwayland's log stamps its lines
};

Launched Launch(const std::vector<std::string>& command, const std::vector<std::string>& env,
                const std::string& output = "/dev/null", int errFd = -1, int keepFd = -1) {
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e) vars.emplace_back(*e);
  for (const std::string& change : env) {
    const std::string name = change.substr(0, change.find('=') + 1);
    std::erase_if(vars, [&](const std::string& v) { return v.starts_with(name); });
    vars.push_back(change);
  }
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = command;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto* clocks = static_cast<std::int64_t*>(
      mmap(nullptr, 2 * sizeof(std::int64_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  if (clocks == MAP_FAILED) return {};
  int execPipe[2];
  if (pipe2(execPipe, O_CLOEXEC) != 0) return {};
  Launched launched;
  launched.pid = fork();
  if (launched.pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(errFd >= 0 ? errFd : out, 2);
    if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
    timespec real{};
    clock_gettime(CLOCK_REALTIME, &real);
    clocks[1] = static_cast<std::int64_t>(real.tv_sec) * 1'000'000 + real.tv_nsec / 1000;
    clocks[0] = NowNs();
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(execPipe[1]);
  char byte;
  while (read(execPipe[0], &byte, 1) < 0 && errno == EINTR) {
  }
  close(execPipe[0]);
  launched.execNs = clocks[0];
  launched.execRealtimeUs = clocks[1];
  munmap(clocks, 2 * sizeof(std::int64_t));
  return launched;
}

void End(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int tenths = 0; tenths < 50; ++tenths) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    SleepMs(100);
  }
  Stop(pid);
}

int RunToEnd(const std::vector<std::string>& command, const std::vector<std::string>& env) {
  const Launched tool = Launch(command, env);
  int status = 0;
  if (tool.pid <= 0 || waitpid(tool.pid, &status, 0) != tool.pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The first file in `folder` whose name starts with `prefix`, not a lock.
std::string FileStarting(const std::string& folder, const std::string& prefix) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename();
    if (name.starts_with(prefix) && !name.ends_with(".lock")) return name;
  }
  return "";
}

bool WaitFor(int seconds, const std::function<bool()>& holds) {
  for (int tenths = 0; tenths < seconds * 10; ++tenths) {
    if (holds()) return true;
    SleepMs(100);
  }
  return holds();
}

// The process named `name` with `argument` among its arguments, or -1:
// XWayland by its display (sway's is started by a process that has gone).
pid_t ProcessWith(const std::string& name, const std::string& argument) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string pid = entry.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string command;
    if (!std::getline(comm, command) || command != name) continue;
    std::ifstream cmdline(entry.path() / "cmdline", std::ios::binary);
    for (std::string arg; std::getline(cmdline, arg, '\0');) {
      if (arg == argument) return std::stoi(pid);
    }
  }
  return -1;
}

// The bench's own environment with some variables set for as long as this
// lives (Xlib reads DISPLAY and XAUTHORITY from it).
class SetFor {
 public:
  explicit SetFor(const std::vector<std::string>& env) {
    for (const std::string& v : env) {
      const std::size_t is = v.find('=');
      const std::string name = v.substr(0, is);
      const char* before = std::getenv(name.c_str());
      saved_.push_back({name, before ? before : "", before != nullptr});
      setenv(name.c_str(), v.substr(is + 1).c_str(), 1);
    }
  }
  ~SetFor() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      it->had ? setenv(it->name.c_str(), it->value.c_str(), 1) : unsetenv(it->name.c_str());
    }
  }
  SetFor(const SetFor&) = delete;
  SetFor& operator=(const SetFor&) = delete;

 private:
  struct Saved {
    std::string name, value;
    bool had;
  };
  std::vector<Saved> saved_;
};

// --- the display servers --------------------------------------------------------

// A display server of the bench's own and what its clients need: an Xvfb,
// or a compositor (with XWayland beside it) in a folder of its own.
struct Desktop {
  std::string name;  // "X11 on Xvfb", "mutter", "sway"
  std::string folder;
  std::vector<std::string> waylandEnv;  // for the game's own Wayland window
  std::vector<std::string> xEnv;        // for the game on X (Xvfb or XWayland)
  std::vector<pid_t> servers;           // whose CPU is counted with the game's
  pid_t bus = -1;
  pid_t compositor = -1;
  bool mutter = false;
  DBusConnection* remote = nullptr;  // mutter's remote-desktop session
  std::string session;

  ~Desktop() {
    if (remote) {
      dbus_connection_close(remote);
      dbus_connection_unref(remote);
    }
    for (auto it = servers.rbegin(); it != servers.rend(); ++it) End(*it);
    End(bus);
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
};

std::string MakeFolder() {
  std::string pattern = "/tmp/tictactoe-wayland-bench-XXXXXX";
  if (!mkdtemp(pattern.data())) return "";
  for (const char* sub : {"/runtime", "/home"}) mkdir((pattern + sub).c_str(), 0700);
  return pattern;
}

std::vector<std::string> SessionEnv(const std::string& folder) {
  return {"XDG_RUNTIME_DIR=" + folder + "/runtime", "HOME=" + folder + "/home", "NO_AT_BRIDGE=1",
          "GSETTINGS_BACKEND=memory"};
}

std::unique_ptr<Desktop> StartXvfb(int width, int height) {
  auto d = std::make_unique<Desktop>();
  d->name = "X11 on Xvfb";
  d->folder = MakeFolder();
  const std::string displayFile = d->folder + "/display";
  const int fd = open(displayFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const Launched x = Launch({"Xvfb", "-displayfd", std::to_string(fd), "-screen", "0", screen, "-nolisten", "tcp"}, {},
                            "/dev/null", -1, fd);
  close(fd);
  d->servers.push_back(x.pid);
  std::string number;
  WaitFor(10, [&] { return !(number = TextOf(displayFile)).empty() && number.back() == '\n'; });
  number.erase(std::remove(number.begin(), number.end(), '\n'), number.end());
  if (number.empty()) return nullptr;
  d->xEnv = SessionEnv(d->folder);
  d->xEnv.insert(d->xEnv.end(), {"DISPLAY=:" + number, "WAYLAND_DISPLAY="});
  return d;
}

pid_t StartBus(const std::string& folder, std::vector<std::string>& env) {
  const std::string address = "unix:path=" + folder + "/bus";
  const Launched bus = Launch({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address}, env);
  WaitFor(10, [&] { return std::filesystem::exists(folder + "/bus"); });
  env.push_back("DBUS_SESSION_BUS_ADDRESS=" + address);
  return bus.pid;
}

// mutter's headless compositor, one monitor, with XWayland started beside it
// or none.
std::unique_ptr<Desktop> StartMutter(int width, int height, bool withX) {
  auto d = std::make_unique<Desktop>();
  d->name = "mutter";
  d->mutter = true;
  d->folder = MakeFolder();
  std::vector<std::string> env = SessionEnv(d->folder);
  env.push_back("DISPLAY=");
  d->bus = StartBus(d->folder, env);
  const std::string log = d->folder + "/mutter.log";
  std::vector<std::string> command{"mutter",
                                   "--wayland",
                                   "--headless",
                                   "--virtual-monitor",
                                   std::to_string(width) + "x" + std::to_string(height),
                                   "--wayland-display=bench"};
  if (!withX) command.push_back("--no-x11");
  const Launched m = Launch(command, env, log);
  d->compositor = m.pid;
  d->servers.push_back(m.pid);
  std::string display;
  const std::string marker = "Using public X11 display ";
  WaitFor(20, [&] {
    const std::string text = TextOf(log);
    const std::size_t at = text.find(marker);
    if (withX && at == std::string::npos) return false;
    if (withX) display = text.substr(at + marker.size(), text.find(',', at) - at - marker.size());
    return std::filesystem::exists(d->folder + "/runtime/bench");
  });
  if (!std::filesystem::exists(d->folder + "/runtime/bench")) return nullptr;
  d->waylandEnv = env;
  d->waylandEnv.insert(d->waylandEnv.end(), {"WAYLAND_DISPLAY=bench", "DISPLAY="});
  if (withX) {
    const std::string auth = FileStarting(d->folder + "/runtime", ".mutter-Xwaylandauth");
    if (display.empty() || auth.empty()) return nullptr;
    const pid_t xwayland = ProcessWith("Xwayland", display);
    if (xwayland > 0) d->servers.push_back(xwayland);
    d->xEnv = env;
    d->xEnv.insert(d->xEnv.end(), {"DISPLAY=" + display, "XAUTHORITY=" + d->folder + "/runtime/" + auth,
                                   "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"});
    return d;
  }
  // The remote desktop, for the native window's keys.
  std::string address = env.back().substr(env.back().find('=') + 1);
  DBusError error;
  dbus_error_init(&error);
  d->remote = dbus_connection_open_private(address.c_str(), &error);
  if (d->remote && !dbus_bus_register(d->remote, &error)) d->remote = nullptr;
  dbus_error_free(&error);
  if (!d->remote) return nullptr;
  auto call = [&](const std::string& path, const char* interface, const char* method) -> DBusMessage* {
    DBusMessage* message =
        dbus_message_new_method_call("org.gnome.Mutter.RemoteDesktop", path.c_str(), interface, method);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(d->remote, message, 10000, nullptr);
    dbus_message_unref(message);
    return reply;
  };
  // mutter takes its name on the bus a moment after it opens its socket.
  WaitFor(10, [&] {
    DBusMessage* created = call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop", "CreateSession");
    const char* path = nullptr;
    if (created && dbus_message_get_args(created, nullptr, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID)) {
      d->session = path;
    }
    if (created) dbus_message_unref(created);
    return !d->session.empty();
  });
  if (d->session.empty()) return nullptr;
  if (DBusMessage* started = call(d->session, "org.gnome.Mutter.RemoteDesktop.Session", "Start")) {
    dbus_message_unref(started);
  }
  // The session's keyboard comes to the seat with its first key, and a
  // client takes it a moment later: a Shift, which the game ignores, now.
  const std::uint32_t shift = XK_Shift_L;
  for (const dbus_bool_t down : {TRUE, FALSE}) {
    DBusMessage* message =
        dbus_message_new_method_call("org.gnome.Mutter.RemoteDesktop", d->session.c_str(),
                                     "org.gnome.Mutter.RemoteDesktop.Session", "NotifyKeyboardKeysym");
    dbus_message_append_args(message, DBUS_TYPE_UINT32, &shift, DBUS_TYPE_BOOLEAN, &down, DBUS_TYPE_INVALID);
    if (DBusMessage* reply = dbus_connection_send_with_reply_and_block(d->remote, message, 10000, nullptr)) {
      dbus_message_unref(reply);
    }
    dbus_message_unref(message);
  }
  SleepMs(1000);
  return d;
}

// sway's headless compositor (pixman), as `nobody` when the bench is root,
// with XWayland up from its start or none.
std::unique_ptr<Desktop> StartSway(int width, int height, bool withX) {
  auto d = std::make_unique<Desktop>();
  d->name = "sway";
  d->folder = MakeFolder();
  const std::string config = d->folder + "/sway.conf";
  std::ofstream(config) << "xwayland " << (withX ? "force" : "disable") << "\noutput HEADLESS-1 resolution " << width
                        << "x" << height << " scale 1\n";
  chmod(config.c_str(), 0644);
  std::vector<std::string> command{"env", "WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"};
  if (getuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    const group* nogroup = getgrnam("nogroup");
    if (!nobody || !nogroup) return nullptr;
    chmod(d->folder.c_str(), 0711);
    for (const char* own : {"/runtime", "/home"}) {
      if (chown((d->folder + own).c_str(), nobody->pw_uid, nogroup->gr_gid) != 0) return nullptr;
    }
    command.insert(command.end(), {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
  }
  command.insert(command.end(), {"sway", "-c", config});
  std::vector<std::string> env = SessionEnv(d->folder);
  env.insert(env.end(), {"DISPLAY=", "WAYLAND_DISPLAY="});
  const Launched s = Launch(command, env, d->folder + "/sway.log");
  d->compositor = s.pid;
  d->servers.push_back(s.pid);
  const std::string runtime = d->folder + "/runtime";
  std::string socket, ipc;
  WaitFor(20, [&] {
    return !(socket = FileStarting(runtime, "wayland-")).empty() && !(ipc = FileStarting(runtime, "sway-ipc.")).empty();
  });
  if (socket.empty() || ipc.empty()) return nullptr;
  d->waylandEnv = env;
  d->waylandEnv.push_back("WAYLAND_DISPLAY=" + socket);
  if (!withX) return d;
  // XWayland's display, as sway gives it to what it starts.
  const std::string displayFile = runtime + "/display";
  std::string display;
  WaitFor(20, [&] {
    RunToEnd({"swaymsg", "-s", runtime + "/" + ipc, "exec echo $DISPLAY > " + displayFile}, env);
    display = TextOf(displayFile);
    display.erase(std::remove(display.begin(), display.end(), '\n'), display.end());
    return !display.empty();
  });
  const pid_t xwayland = ProcessWith("Xwayland", display);
  if (display.empty() || xwayland <= 0) return nullptr;
  d->servers.push_back(xwayland);
  // Its XWayland lets in only its own user's clients; the bench's games are root's.
  if (getuid() == 0) {
    const std::string allowed = runtime + "/allowed";
    WaitFor(20, [&] {
      RunToEnd({"swaymsg", "-s", runtime + "/" + ipc, "exec xhost +si:localuser:root > " + allowed}, env);
      return TextOf(allowed).find("localuser:root") != std::string::npos;
    });
  }
  d->xEnv = env;
  d->xEnv.insert(d->xEnv.end(), {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11"});
  return d;
}

// --- one run ---------------------------------------------------------------------

struct Run {
  double firstFrameMs = NAN;
  double residentMb = NAN;
  double idleGame = NAN, idleServers = NAN;
  double cheerGame = NAN, cheerServers = NAN;
  bool cheered = false;
};

struct Cpu {
  std::int64_t wall = 0, game = 0, servers = 0;
};

Cpu Sample(pid_t game, const std::vector<pid_t>& servers) {
  Cpu c{NowNs(), CpuNs(game), 0};
  for (pid_t s : servers) c.servers += CpuNs(s);
  return c;
}

void Percent(const Cpu& a, const Cpu& b, double& game, double& servers) {
  const double wall = static_cast<double>(b.wall - a.wall);
  game = 100.0 * static_cast<double>(b.game - a.game) / wall;
  servers = 100.0 * static_cast<double>(b.servers - a.servers) / wall;
}

struct Settings {
  std::string game;
  std::string bare;  // bench/bare_wayland, for the compositors' floor
  int width = 1920, height = 1080;
  int runs = 5;
  int idleMs = 20000;
  int cheerMs = 20000;
  std::string only;  // the paths whose names hold this, for a closer look
  Cells cells;
  CheerRects cheer;
};

// One way of showing the game: on Xvfb, or through XWayland or in its own
// window under a compositor; each run on a display server started afresh
// for it (an X client that came before changes what mutter costs after it).
class Path {
 public:
  enum class Server { Xvfb, Mutter, Sway };
  // A bare client instead of the game: bench/bare_wayland changing the
  // cheer's rectangles at its pace, with its window marked opaque or not.
  enum class Bare { No, Plain, Opaque, Paced };
  Path(Server server, bool native, Bare bare = Bare::No) : server_(server), native_(native), bare_(bare) {}
  std::string Name() const {
    if (server_ == Server::Xvfb) return "X11 on Xvfb";
    const std::string compositor = server_ == Server::Mutter ? "mutter" : "sway";
    if (bare_ == Bare::Opaque) return compositor + ": bare client, opaque";
    if (bare_ == Bare::Paced) return compositor + ": bare client, paced";
    if (bare_ != Bare::No) return compositor + ": bare client";
    return compositor + (native_ ? ": own window" : ": XWayland");
  }

  // The run, or one with no figures when its display server did not start.
  Run Measure(const Settings& s) {
    std::unique_ptr<Desktop> desktop = server_ == Server::Xvfb     ? StartXvfb(s.width, s.height)
                                       : server_ == Server::Mutter ? StartMutter(s.width, s.height, !native_)
                                                                   : StartSway(s.width, s.height, !native_);
    if (!desktop) {
      std::fprintf(stderr, "%s did not start\n", Name().c_str());
      return {};
    }
    d_ = desktop.get();
    const Run run = bare_ != Bare::No ? MeasureBare(s) : MeasureOn(s);
    d_ = nullptr;
    return run;
  }

 private:
  Run MeasureOn(const Settings& s);
  Run MeasureBare(const Settings& s);
  double FirstNativeFrame(const Settings& s);
  void Press(unsigned long keysym);

  Server server_;
  bool native_;
  Bare bare_;
  Desktop* d_ = nullptr;
};

// libwayland stamps each line with CLOCK_REALTIME in microseconds, the
// lower 32 bits, as milliseconds: "[3235491.160]".
double FirstCommitMs(const std::string& log, std::int64_t execRealtimeUs) {
  std::istringstream lines(log);
  bool attached = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.find(".attach(wl_buffer@") != std::string::npos) attached = true;
    if (!attached || line.find("wl_surface@") == std::string::npos || line.find(".commit()") == std::string::npos) {
      continue;
    }
    unsigned ms = 0, us = 0;
    if (std::sscanf(line.c_str(), "[%u.%u]", &ms, &us) != 2) return NAN;
    const std::uint32_t stamped = ms * 1000u + us;
    const auto started = static_cast<std::uint32_t>(execRealtimeUs);
    return static_cast<double>(static_cast<std::uint32_t>(stamped - started)) / 1000.0;
  }
  return NAN;
}

double Path::FirstNativeFrame(const Settings& s) {
  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) return NAN;
  std::vector<std::string> env = d_->waylandEnv;
  env.push_back("WAYLAND_DEBUG=client");
  const Launched game = Launch({s.game}, env, "/dev/null", err[1]);
  close(err[1]);
  std::string log;
  double ms = NAN;
  const std::int64_t giveUp = NowNs() + 10 * kSecond;
  while (std::isnan(ms) && NowNs() < giveUp) {
    pollfd readable{err[0], POLLIN, 0};
    if (poll(&readable, 1, 100) <= 0) continue;
    char buffer[65536];
    const ssize_t n = read(err[0], buffer, sizeof buffer);
    if (n <= 0) break;
    log.append(buffer, static_cast<std::size_t>(n));
    ms = FirstCommitMs(log, game.execRealtimeUs);
  }
  End(game.pid);
  close(err[0]);
  return ms;
}

// A key for the game's own window: on sway through a virtual keyboard, on
// mutter through its remote desktop.
void Path::Press(unsigned long keysym) {
  if (d_->mutter) {
    for (const dbus_bool_t down : {TRUE, FALSE}) {
      DBusMessage* message =
          dbus_message_new_method_call("org.gnome.Mutter.RemoteDesktop", d_->session.c_str(),
                                       "org.gnome.Mutter.RemoteDesktop.Session", "NotifyKeyboardKeysym");
      const auto sym = static_cast<std::uint32_t>(keysym);
      dbus_message_append_args(message, DBUS_TYPE_UINT32, &sym, DBUS_TYPE_BOOLEAN, &down, DBUS_TYPE_INVALID);
      if (DBusMessage* reply = dbus_connection_send_with_reply_and_block(d_->remote, message, 10000, nullptr)) {
        dbus_message_unref(reply);
      }
      dbus_message_unref(message);
    }
    return;
  }
  // A virtual keyboard of its own for each key; its first key after the
  // keymap may be lost, so a Shift (which the game ignores) goes first.
  const char* name = keysym == XK_KP_7   ? "KP_7"
                     : keysym == XK_KP_2 ? "KP_2"
                     : keysym == XK_KP_1 ? "KP_1"
                     : keysym == XK_KP_3 ? "KP_3"
                                         : "Shift_L";
  RunToEnd({"wtype", "-k", "Shift_L", "-k", name}, d_->waylandEnv);
}

// The bare client for as long as the game's cheer is measured, after 2 s
// to settle: its CPU and the servers' are the cheer's row.
Run Path::MeasureBare(const Settings& s) {
  Run run;
  auto rect = [](const int* r, int everyMs) {
    return std::to_string(r[0]) + "," + std::to_string(r[1]) + "," + std::to_string(r[2]) + "," + std::to_string(r[3]) +
           "," + std::to_string(everyMs);
  };
  std::vector<std::string> command{s.bare, "--rect", rect(s.cheer.mascot, 70), "--rect", rect(s.cheer.banner, 200)};
  if (bare_ == Bare::Opaque) command.push_back("--opaque");
  if (bare_ == Bare::Paced) command.push_back("--paced");
  const Launched bare = Launch(command, d_->waylandEnv, "/dev/null");
  SleepMs(2000);
  run.residentMb = static_cast<double>(ResidentKb(bare.pid)) / 1024.0;
  const Cpu a = Sample(bare.pid, d_->servers);
  SleepMs(s.cheerMs);
  Percent(a, Sample(bare.pid, d_->servers), run.cheerGame, run.cheerServers);
  run.cheered = true;
  End(bare.pid);
  SleepMs(1000);
  return run;
}

Run Path::MeasureOn(const Settings& s) {
  Run run;
  if (native_) {
    run.firstFrameMs = FirstNativeFrame(s);
    SleepMs(1000);
  }
  std::unique_ptr<XWatch> x;
  if (!native_) {
    const SetFor display(d_->xEnv);
    x = std::make_unique<XWatch>();
    if (!x->Ok()) return run;
    x->Reset();
  }
  const int trace = MakeTraceFile();
  std::vector<std::string> env = native_ ? d_->waylandEnv : d_->xEnv;
  env.push_back("TICTACTOE_TRACE_FD=" + std::to_string(trace));
  const Launched game = Launch({s.game}, env, "/dev/null", -1, trace);
  if (x) {
    const std::int64_t painted = x->WaitForFirstPaint(10000, false);
    if (painted > 0) run.firstFrameMs = static_cast<double>(painted - game.execNs) / kMs;
  }
  SleepUntil(game.execNs + 5 * kSecond);
  run.residentMb = static_cast<double>(ResidentKb(game.pid)) / 1024.0;
  SleepUntil(game.execNs + 6 * kSecond);
  Cpu a = Sample(game.pid, d_->servers);
  SleepMs(s.idleMs);
  Percent(a, Sample(game.pid, d_->servers), run.idleGame, run.idleServers);

  // A game won against Easy: cells 1, 8, 7, 9 (keypad 7, 2, 1, 3).
  if (x) {
    for (const int cell : {1, 8, 7, 9}) {
      x->MovePointer(s.cells.x[cell], s.cells.y[cell]);
      x->Click();
      SleepMs(700);
    }
    x->MovePointer(5, 5);
  } else {
    Press(XK_Shift_L);  // a new keyboard's first key may be lost
    for (const unsigned long key : {XK_KP_7, XK_KP_2, XK_KP_1, XK_KP_3}) {
      Press(key);
      SleepMs(700);
    }
  }
  SleepMs(300);
  a = Sample(game.pid, d_->servers);
  SleepMs(s.cheerMs);
  Percent(a, Sample(game.pid, d_->servers), run.cheerGame, run.cheerServers);
  // The mascot's face changes every 70 ms while it cheers.
  const std::string ticks = ReadAll(trace);
  int faces = 0;
  for (std::size_t at = 0; (at = ticks.find("Form111.Timer1", at)) != std::string::npos; ++at) ++faces;
  run.cheered = faces > s.cheerMs / 70 / 2;
  close(trace);
  End(game.pid);
  SleepMs(1000);
  return run;
}

int Main(int argc, char** argv) {
  Settings s;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--game" && i + 1 < argc) {
      s.game = argv[++i];
    } else if (arg == "--bare" && i + 1 < argc) {
      s.bare = argv[++i];
    } else if (arg == "--runs" && i + 1 < argc) {
      s.runs = std::atoi(argv[++i]);
    } else if (arg == "--size" && i + 1 < argc && std::sscanf(argv[i + 1], "%dx%d", &s.width, &s.height) == 2) {
      ++i;
    } else if (arg == "--only" && i + 1 < argc) {
      s.only = argv[++i];
    } else if (arg == "--quick") {
      s.runs = 2;
      s.idleMs = s.cheerMs = 10000;
    } else {
      std::fprintf(
          stderr,
          "usage: tictactoe_wayland_measure --game G [--bare B] [--size WxH] [--runs N] [--quick] [--only PATH]\n");
      return 2;
    }
  }
  if (s.game.empty()) return 2;
  s.cells = CrossesCells(s.width, s.height);
  s.cheer = CheeringRects(s.width, s.height);
  std::fprintf(stderr, "the cheer's rectangles: the mascot %d,%d %dx%d, the banner %d,%d %dx%d\n", s.cheer.mascot[0],
               s.cheer.mascot[1], s.cheer.mascot[2], s.cheer.mascot[3], s.cheer.banner[0], s.cheer.banner[1],
               s.cheer.banner[2], s.cheer.banner[3]);
  std::vector<Path> paths{{Path::Server::Xvfb, false},
                          {Path::Server::Mutter, false},
                          {Path::Server::Mutter, true},
                          {Path::Server::Sway, false},
                          {Path::Server::Sway, true}};
  if (!s.bare.empty()) {
    for (const auto server : {Path::Server::Mutter, Path::Server::Sway}) {
      for (const auto bare : {Path::Bare::Plain, Path::Bare::Opaque, Path::Bare::Paced}) {
        paths.emplace_back(server, true, bare);
      }
    }
  }
  // --only a,b: the paths whose names hold any of them.
  std::erase_if(paths, [&](const Path& p) {
    std::istringstream names(s.only);
    for (std::string name; std::getline(names, name, ',');) {
      if (p.Name().find(name) != std::string::npos) return false;
    }
    return !s.only.empty();
  });
  std::vector<std::vector<Run>> runs(paths.size());
  for (int r = 0; r < s.runs; ++r) {
    for (std::size_t p = 0; p < paths.size(); ++p) {
      runs[p].push_back(paths[p].Measure(s));
      std::fprintf(stderr, "run %d, %s: first frame %.1f ms, %.1f MiB, idle %.3f + %.3f %%, cheer %.3f + %.3f %%%s\n",
                   r + 1, paths[p].Name().c_str(), runs[p].back().firstFrameMs, runs[p].back().residentMb,
                   runs[p].back().idleGame, runs[p].back().idleServers, runs[p].back().cheerGame,
                   runs[p].back().cheerServers, runs[p].back().cheered ? "" : " (no cheer)");
    }
  }
  auto median = [&](std::size_t p, double Run::*field) {
    std::vector<double> v;
    for (const Run& run : runs[p]) v.push_back(run.*field);
    return Median(v);
  };
  auto index = [&](const std::string& name) -> int {
    for (std::size_t p = 0; p < paths.size(); ++p) {
      if (paths[p].Name() == name) return static_cast<int>(p);
    }
    return -1;
  };

  std::printf("| %dx%d, median of %d runs |", s.width, s.height, s.runs);
  for (const Path& p : paths) std::printf(" %s |", p.Name().c_str());
  std::printf("\n|---|");
  for (std::size_t p = 0; p < paths.size(); ++p) std::printf("---|");
  std::printf("\n");
  auto row = [&](const char* what, const std::function<std::string(std::size_t)>& cell) {
    std::printf("| %s |", what);
    for (std::size_t p = 0; p < paths.size(); ++p) std::printf(" %s |", cell(p).c_str());
    std::printf("\n");
  };
  row("first frame with the game's pixels, ms", [&](std::size_t p) { return Fixed(median(p, &Run::firstFrameMs), 1); });
  row("resident after 5 s, MiB", [&](std::size_t p) { return Fixed(median(p, &Run::residentMb), 1); });
  row("CPU %, main screen waiting: game + servers", [&](std::size_t p) {
    return Fixed(median(p, &Run::idleGame), 3) + " + " + Fixed(median(p, &Run::idleServers), 3);
  });
  row("CPU %, mascot cheering: game + servers", [&](std::size_t p) {
    return Fixed(median(p, &Run::cheerGame), 3) + " + " + Fixed(median(p, &Run::cheerServers), 3) + " = " +
           Fixed(median(p, &Run::cheerGame) + median(p, &Run::cheerServers), 3);
  });
  int noCheer = 0;
  for (const auto& each : runs) {
    for (const Run& run : each) noCheer += run.cheered ? 0 : 1;
  }
  if (noCheer) std::printf("\nIn %d runs the mascot did not cheer after the winning cross.\n", noCheer);

  // The targets, each native path against its own references.
  std::printf("\n| Target | Figure | |\n|---|---|---|\n");
  const int x11 = index("X11 on Xvfb");
  const double bufferMb = static_cast<double>(s.width) * s.height * 4 / (1024.0 * 1024.0);
  for (const char* compositor : {"mutter", "sway"}) {
    const int own = index(std::string(compositor) + ": own window");
    const int xwayland = index(std::string(compositor) + ": XWayland");
    if (own < 0) continue;
    auto mark = [](bool pass) { return pass ? "pass" : "MISS"; };
    if (xwayland >= 0) {
      const double a = median(own, &Run::firstFrameMs), b = median(xwayland, &Run::firstFrameMs);
      std::printf("| %s: first frame <= through XWayland | %s / %s ms (%s x) | %s |\n", compositor, Fixed(a, 1).c_str(),
                  Fixed(b, 1).c_str(), Fixed(a / b, 2).c_str(), mark(a <= b));
      // The X11 game as it runs on this desktop today: its X server is
      // XWayland, whose frames the compositor shows as it shows a window's.
      const double cheer = median(own, &Run::cheerGame) + median(own, &Run::cheerServers);
      const double cheerX = median(xwayland, &Run::cheerGame) + median(xwayland, &Run::cheerServers);
      std::printf(
          "| %s: cheering, game + compositor <= through XWayland (game + XWayland + compositor) | %s / %s %% | %s |\n",
          compositor, Fixed(cheer, 3).c_str(), Fixed(cheerX, 3).c_str(), mark(cheer <= cheerX));
    }
    if (x11 >= 0) {
      // mutter copies a buffer and lets it go; sway's pixman renderer holds
      // the one shown until the next has come.
      const bool holds = std::string(compositor) == "sway";
      const double allowance = holds ? bufferMb : 1.0;
      const double a = median(own, &Run::residentMb), b = median(x11, &Run::residentMb);
      std::printf("| %s: resident <= the X11 game's + %s MiB | %s / %s MiB (%+.1f) | %s |\n", compositor,
                  Fixed(allowance, 1).c_str(), Fixed(a, 1).c_str(), Fixed(b, 1).c_str(), a - b,
                  mark(a <= b + allowance));
      const double cheer = median(own, &Run::cheerGame) + median(own, &Run::cheerServers);
      const double cheerX = median(x11, &Run::cheerGame) + median(x11, &Run::cheerServers);
      // Beside a bare Xvfb, which composes nothing: the compositor's own work
      // shows here.
      std::printf("| %s: cheering, game + compositor <= the X11 game + Xvfb | %s / %s %% | %s |\n", compositor,
                  Fixed(cheer, 3).c_str(), Fixed(cheerX, 3).c_str(), mark(cheer <= cheerX));
    }
    // The compositor's floor: a bare client sending what the cheering game
    // sends (not a target; where the game's row is above it, the game or
    // its frames cost more than their rectangles).
    for (const char* bare : {": bare client", ": bare client, opaque", ": bare client, paced"}) {
      const int floor = index(std::string(compositor) + bare);
      if (floor < 0) continue;
      const double cheer = median(own, &Run::cheerGame) + median(own, &Run::cheerServers);
      const double least = median(floor, &Run::cheerGame) + median(floor, &Run::cheerServers);
      std::printf("| %s: cheering, game + compositor against a%s + compositor | %s / %s %% (%+.3f) | |\n", compositor,
                  bare + 1, Fixed(cheer, 3).c_str(), Fixed(least, 3).c_str(), cheer - least);
    }
    const double idle = median(own, &Run::idleGame);
    std::printf("| %s: idle CPU of the game <= 0.05 %% | %s %% | %s |\n", compositor, Fixed(idle, 3).c_str(),
                mark(idle <= 0.05));
  }
  return 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) { return bench::Main(argc, argv); }
