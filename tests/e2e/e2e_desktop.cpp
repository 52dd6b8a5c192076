#include "tests/e2e/e2e_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point SecondsFromNow(double seconds) {
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

int MillisecondsUntil(Clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Windows of other programs may go at any moment; a question about one
// that has gone gets an empty answer instead of ending the test.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

struct QuietErrors {
  XErrorHandler previous = XSetErrorHandler(IgnoreError);
  ~QuietErrors() { XSetErrorHandler(previous); }
};

// The processes whose environment holds `entry`: those that the session's
// programs and its bus started, which inherited the session's variables.
std::vector<pid_t> ProcessesWith(const std::string& entry) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = process.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(process.path() / "environ", std::ios::binary);
    for (std::string variable; std::getline(in, variable, '\0');) {
      if (variable == entry) {
        found.push_back(std::stoi(name));
        break;
      }
    }
  }
  return found;
}

// Waits at most `seconds` for the process to end; false if it still runs.
bool WaitForEnd(pid_t pid, double seconds) {
  const int handle = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (handle < 0) return true;  // gone already
  pollfd ended{handle, POLLIN, 0};
  const bool gone = poll(&ended, 1, MillisecondsUntil(SecondsFromNow(seconds))) > 0;
  close(handle);
  return gone;
}

}  // namespace

// --- DesktopSession ----------------------------------------------------------

DesktopSession::DesktopSession(const std::vector<std::string>& environment) {
  std::string pattern = std::filesystem::temp_directory_path() / "tictactoe-desktop-XXXXXX";
  if (!mkdtemp(pattern.data())) return;
  folder_ = pattern;
  for (const char* sub : {"config", "cache", "data", "home", "runtime"}) {
    std::filesystem::create_directory(folder_ + "/" + sub);
  }
  chmod((folder_ + "/runtime").c_str(), 0700);
  environment_ = {"XDG_CONFIG_HOME=" + folder_ + "/config", "XDG_CACHE_HOME=" + folder_ + "/cache",
                  "XDG_DATA_HOME=" + folder_ + "/data", "XDG_RUNTIME_DIR=" + folder_ + "/runtime",
                  "HOME=" + folder_ + "/home",
                  // No accessibility bus and no settings daemon: nothing the
                  // session does not need is started on its bus.
                  "NO_AT_BRIDGE=1", "GSETTINGS_BACKEND=memory", "WAYLAND_DISPLAY="};
  environment_.insert(environment_.end(), environment.begin(), environment.end());

  // The bus writes its address to this pipe once it accepts connections.
  int ready[2];
  if (pipe(ready) != 0) return;
  fcntl(ready[0], F_SETFD, FD_CLOEXEC);
  auto bus = std::make_unique<Program>(std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                                                "--print-address=" + std::to_string(ready[1])},
                                       environment_, folder_ + "/bus.log");
  close(ready[1]);
  const std::string address = ReadLine(ready[0], 20, [&] { return bus->Started(); });
  close(ready[0]);
  if (address.empty()) return;
  environment_.push_back("DBUS_SESSION_BUS_ADDRESS=" + address);
  bus_ = std::move(bus);
}

DesktopSession::~DesktopSession() {
  // The last started first, each asked to leave before it is killed; the bus
  // last, which takes the services it started along (they leave with it).
  programs_.insert(programs_.begin(), std::move(bus_));
  for (auto it = programs_.rbegin(); it != programs_.rend(); ++it) {
    Program* program = it->get();
    if (program && program->Running()) {
      kill(program->Pid(), SIGTERM);
      program->WaitForExit(10);
    }
    it->reset();
  }
  // What the bus started for the programs (xfconfd, say) leaves once the bus
  // has gone, and writes its settings on the way out: the folder is removed
  // after it, or it is made to go.
  if (!folder_.empty()) {
    for (pid_t pid : ProcessesWith("XDG_CONFIG_HOME=" + folder_ + "/config")) {
      if (!WaitForEnd(pid, 10)) {
        kill(pid, SIGTERM);
        WaitForEnd(pid, 10);
      }
    }
  }
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

Program& DesktopSession::Start(const std::vector<std::string>& argv, const std::string& log) {
  programs_.push_back(std::make_unique<Program>(argv, environment_, folder_ + "/" + log));
  return *programs_.back();
}

std::string ConfigureI3(const DesktopSession& session) {
  const std::string socket = session.Folder() + "/runtime/i3-ipc";
  std::filesystem::create_directories(session.Folder() + "/config/i3");
  std::ofstream(session.Folder() + "/config/i3/config") << "# i3 config file (v4)\n"
                                                        << "font pango:monospace 8\n"
                                                        << "focus_follows_mouse no\n"
                                                        << "ipc-socket " << socket << "\n";
  return socket;
}

std::string WaitForLine(const std::string& path, const std::string& prefix, double seconds) {
  std::string found;
  WaitOnFile(
      path,
      [&] {
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
          const size_t at = line.find(prefix);
          if (at != std::string::npos) {
            found = line.substr(at + prefix.size());
            break;
          }
        }
        return !found.empty();
      },
      seconds);
  return found;
}

// --- DesktopWatch ------------------------------------------------------------

DesktopWatch::DesktopWatch(const std::string& display) : x_(XOpenDisplay(display.c_str())) {
  if (!x_) return;
  XSelectInput(x_, DefaultRootWindow(x_), PropertyChangeMask | SubstructureNotifyMask | StructureNotifyMask);
  XFlush(x_);
}

DesktopWatch::~DesktopWatch() {
  if (x_) XCloseDisplay(x_);
}

bool DesktopWatch::WaitFor(const std::function<bool()>& holds, double seconds) {
  const auto until = SecondsFromNow(seconds);
  for (;;) {
    if (holds()) return true;
    const int left = MillisecondsUntil(until);
    if (left <= 0) return false;
    // Not every change reaches the root window (a property of a client
    // window); the question is asked again at least every 100 ms.
    pollfd changed{ConnectionNumber(x_), POLLIN, 0};
    poll(&changed, 1, std::min(left, 100));
    while (XPending(x_) > 0) {
      XEvent event;
      XNextEvent(x_, &event);
    }
  }
}

std::vector<unsigned long> DesktopWatch::Property(unsigned long window, const char* name, unsigned long type) {
  std::vector<unsigned long> values;
  QuietErrors quiet;
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x_, window, XInternAtom(x_, name, False), 0, 1024, False, type, &actualType, &format, &count,
                         &after, &data) == Success &&
      data) {
    if (format == 32) {
      const auto* longs = reinterpret_cast<const unsigned long*>(data);
      values.assign(longs, longs + count);
    }
    XFree(data);
  }
  return values;
}

bool DesktopWatch::WindowManagerRunning() {
  const std::string selection = "WM_S" + std::to_string(DefaultScreen(x_));
  if (XGetSelectionOwner(x_, XInternAtom(x_, selection.c_str(), False)) == 0) return false;
  const auto check = Property(DefaultRootWindow(x_), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  if (check.empty() || check[0] == 0) return false;
  const auto own = Property(check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  return !own.empty() && own[0] == check[0];
}

bool DesktopWatch::PanelReserved() {
  const auto area = Property(DefaultRootWindow(x_), "_NET_WORKAREA", XA_CARDINAL);
  if (area.size() < 4) return false;
  const unsigned long width = DisplayWidth(x_, DefaultScreen(x_)), height = DisplayHeight(x_, DefaultScreen(x_));
  return area[0] != 0 || area[1] != 0 || area[2] != width || area[3] != height;
}

unsigned long DesktopWatch::ActiveWindow() {
  const auto active = Property(DefaultRootWindow(x_), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  return active.empty() ? 0 : active[0];
}

unsigned long DesktopWatch::ClientNamed(const std::string& title) {
  auto named = [&](const std::vector<unsigned long>& windows) -> unsigned long {
    for (unsigned long window : windows) {
      QuietErrors quiet;
      char* name = nullptr;
      if (XFetchName(x_, window, &name) && name) {
        const bool same = title == name;
        XFree(name);
        if (same) return window;
      }
    }
    return 0;
  };
  if (const unsigned long listed = named(Property(DefaultRootWindow(x_), "_NET_CLIENT_LIST", XA_WINDOW))) {
    return listed;
  }
  // Not in the window manager's client list: one that keeps none (weston's),
  // or has not listed the window yet (i3 lists a window that maps full
  // screen only at its next change). The root window's children and theirs,
  // frames and the windows in them.
  QuietErrors quiet;
  std::vector<unsigned long> windows;
  std::vector<unsigned long> parents{DefaultRootWindow(x_)};
  for (int depth = 0; depth < 2; ++depth) {
    std::vector<unsigned long> next;
    for (unsigned long parent : parents) {
      Window root = 0, up = 0, *children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(x_, parent, &root, &up, &children, &count)) continue;
      next.insert(next.end(), children, children + count);
      if (children) XFree(children);
    }
    windows.insert(windows.end(), next.begin(), next.end());
    parents = std::move(next);
  }
  return named(windows);
}

bool DesktopWatch::FullScreen(unsigned long window) {
  const Atom fullScreen = XInternAtom(x_, "_NET_WM_STATE_FULLSCREEN", False);
  const auto states = Property(window, "_NET_WM_STATE", XA_ATOM);
  return std::find(states.begin(), states.end(), fullScreen) != states.end();
}

Placement DesktopWatch::PlaceOf(unsigned long window) {
  QuietErrors quiet;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(x_, window, &attributes) || attributes.map_state != IsViewable) return {};
  int x = 0, y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(x_, window, DefaultRootWindow(x_), 0, 0, &x, &y, &child)) return {};
  return {x, y, attributes.width, attributes.height};
}

bool DesktopWatch::PointerVisible() {
  XFixesCursorImage* image = XFixesGetCursorImage(x_);
  if (!image) return false;
  bool visible = false;
  for (int i = 0; i < image->width * image->height && !visible; ++i) visible = (image->pixels[i] >> 24) != 0;
  XFree(image);
  return visible;
}

unsigned long DesktopWatch::OpenWindow(const std::string& title, int width, int height, unsigned long colour) {
  const Window window = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, width, height, 0, 0, colour);
  // As any program's window: a name, a class, and it takes the keyboard.
  XStoreName(x_, window, title.c_str());
  XClassHint hint{const_cast<char*>("helper"), const_cast<char*>("Helper")};
  XWMHints* wm = XAllocWMHints();
  wm->flags = InputHint | StateHint;
  wm->input = True;
  wm->initial_state = NormalState;
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  char* hostList[] = {host};
  XTextProperty machine{};
  XStringListToTextProperty(hostList, 1, &machine);
  XSetWMProperties(x_, window, nullptr, nullptr, nullptr, 0, nullptr, wm, &hint);
  XSetWMClientMachine(x_, window, &machine);
  XFree(machine.value);
  XFree(wm);
  const long pid = getpid();
  XChangeProperty(x_, window, XInternAtom(x_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  XMapWindow(x_, window);
  XFlush(x_);
  return window;
}

}  // namespace e2e
