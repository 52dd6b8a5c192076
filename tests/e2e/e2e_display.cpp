/*
 * Runs the programs of an end-to-end test as child processes, reads what an X screen shows, and
 * waits for conditions up to a deadline. Program spawns a child and collects its exit status;
 * VirtualDisplay uses it for a server of its own, learns the display number through a pipe and
 * ReadLine, then connects. Take copies the screen, through shared memory where the server allows
 * it and through the socket otherwise. The file waits set up an inotify watch before they first
 * ask their question, so a change in between still wakes them. Deadlines are on the steady clock,
 * which changes to the system time do not move.
 */
#include "tests/support/e2e_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

extern char** environ;

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsUntil(Clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

Clock::time_point SecondsFromNow(double seconds) {
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The test's environment with `changes` ("NAME=value") put in.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes) {
  // Keyed by the text before the first "=", so a name occurs once and the last entry wins: with
  // DISPLAY=:0 inherited and DISPLAY=:7 in `changes`, only DISPLAY=:7 is passed on.
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    vars[entry.substr(0, entry.find('='))] = entry;
  }
  for (const std::string& entry : changes) vars[entry.substr(0, entry.find('='))] = entry;
  std::vector<std::string> list;
  for (auto& [name, entry] : vars) list.push_back(entry);
  return list;
}

// Set when the X server refuses to share memory (it runs elsewhere, or in
// another IPC namespace); screenshots then travel through the socket.
bool sharingRefused = false;
// Xlib's default handler ends the process on a protocol error. This one only records it, for
// ShareMemory to read after its XSync.
int NoteRefusal(Display*, XErrorEvent*) {
  sharingRefused = true;
  return 0;
}

int IgnoreError(Display*, XErrorEvent*) { return 0; }

// The array points into `strings`, which must stay alive and unchanged while it is used. The
// closing null marks the end, as exec requires.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

// Reads one byte at a time, so nothing after the newline is taken from the descriptor. It also
// stops at the deadline, at end of file or once `alive` says no, and then returns what has come so
// far, perhaps an empty or partial line.
std::string ReadLine(int fd, double seconds, const std::function<bool()>& alive) {
  std::string line;
  const auto until = SecondsFromNow(seconds);
  for (char c = 0; alive() && c != '\n';) {
    pollfd wait{fd, POLLIN, 0};
    if (poll(&wait, 1, MillisecondsUntil(until)) <= 0 || read(fd, &c, 1) != 1) break;
    if (c != '\n') line += c;
  }
  return line;
}

// --- Program -------------------------------------------------------------------

Program::Program(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& output,
                 const std::string& trace, int padScript) {
  std::vector<std::string> args = argv;
  std::vector<std::string> changes = env;
  if (!trace.empty()) changes.push_back("TICTACTOE_TRACE_FD=" + std::to_string(kTraceFd));
  if (padScript >= 0) changes.push_back("TICTACTOE_PAD_SCRIPT_FD=" + std::to_string(kPadScriptFd));
  std::vector<std::string> vars = EnvironmentWith(changes);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!output.empty()) {
    // Descriptor 2 is made a copy of 1 rather than opened again: both then share one file
    // position, and errors do not overwrite normal output.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  if (!trace.empty()) {
    posix_spawn_file_actions_addopen(&actions, kTraceFd, trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
  }
  if (padScript >= 0) posix_spawn_file_actions_adddup2(&actions, padScript, kPadScriptFd);
  // It stays in the test's process group, so that whatever stops the test
  // (Ctrl+C, a ctest timeout) stops it too.
  pid_t pid = 0;
  // The pointer arrays are temporaries that live until the call is over, which is long enough
  // since the child has its own copy by then. pid_ is set only on success.
  if (posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, Pointers(args).data(), Pointers(vars).data()) == 0) {
    pid_ = pid;
  }
  posix_spawn_file_actions_destroy(&actions);
}

// Killing is not enough: the wait collects the child, so that it does not stay behind as a zombie.
Program::~Program() {
  if (Running()) kill(pid_, SIGKILL);
  WaitForExit(30);
}

// The wait of 0 seconds looks once without blocking and collects a child that has ended. Until it
// is collected its pid cannot be reused, so a kill right after a true answer cannot hit another
// process.
bool Program::Running() {
  WaitForExit(0);
  return pid_ > 0 && !reaped_;
}

// Returns the exit code, or -1 if a signal ended the child. If it is still running at the
// deadline, status_ comes back unchanged, so ask Running to tell the cases apart. Later calls
// after the end return the stored status.
int Program::WaitForExit(double seconds) {
  if (pid_ <= 0 || reaped_) return status_;
  const auto until = SecondsFromNow(seconds);
  // A pidfd becomes readable when the process ends, so poll wakes at once instead of at the next
  // look. A call with 0 seconds never polls and needs none.
  const int pidfd = seconds > 0 ? static_cast<int>(syscall(SYS_pidfd_open, pid_, 0)) : -1;
  int status = 0;
  pid_t got = waitpid(pid_, &status, WNOHANG);
  for (int left = MillisecondsUntil(until); got == 0 && left > 0; left = MillisecondsUntil(until)) {
    if (pidfd >= 0) {
      pollfd ended{pidfd, POLLIN, 0};
      poll(&ended, 1, left);
    } else {
      poll(nullptr, 0, std::min(left, 10));  // without a pidfd: look again shortly
    }
    got = waitpid(pid_, &status, WNOHANG);
  }
  if (pidfd >= 0) close(pidfd);
  // A negative result means there is no such child to wait for; it counts as ended too, or later
  // calls would go on asking.
  if (got == pid_ || got < 0) {
    reaped_ = true;
    status_ = got == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return status_;
}

// --- VirtualDisplay ------------------------------------------------------------

struct VirtualDisplay::Connection {
  Display* display = nullptr;
  int width = 0;
  int height = 0;
  XImage* shared = nullptr;  // the screen through shared memory, when the server offers it
  // Xlib keeps a pointer to this in the shared image, so it must stay at the same address for as
  // long as `shared` exists.
  XShmSegmentInfo segment{};

  ~Connection() {
    // The server lets go first, which needs the open display. XDestroyImage frees only the
    // structure of a shared image, so the memory is unmapped separately.
    if (shared) {
      XShmDetach(display, &segment);
      XDestroyImage(shared);
      shmdt(segment.shmaddr);
    }
    if (display) XCloseDisplay(display);
  }

  // Whenever a step fails, `shared` stays null and Take falls back to XGetImage. Needs `display`,
  // `width` and `height` set.
  void ShareMemory() {
    if (!XShmQueryExtension(display)) return;
    const int screen = DefaultScreen(display);
    XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                                    nullptr, &segment, width, height);
    if (!image) return;
    // The size comes from the image, as Xlib may pad rows: 640 by 480 at 32 bits is 2560 bytes a
    // row, 1228800 in all.
    segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
    if (segment.shmid < 0) {
      XDestroyImage(image);
      return;
    }
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    sharingRefused = false;
    const XErrorHandler previous = XSetErrorHandler(NoteRefusal);
    const bool attached = segment.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display, &segment);
    // XShmAttach only queues the request. The sync brings back a refusal while NoteRefusal is
    // still installed, and after it the server has attached or refused, so the segment can be
    // marked for removal.
    XSync(display, False);
    XSetErrorHandler(previous);
    shmctl(segment.shmid, IPC_RMID, nullptr);  // goes when both sides detach
    if (!attached || sharingRefused) {
      if (segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment.shmaddr);
      image->data = nullptr;
      XDestroyImage(image);
      return;
    }
    shared = image;
  }
};

VirtualDisplay::VirtualDisplay(int width, int height, int depth, const std::vector<std::string>& options) {
  // Xvfb writes the number of the display it found free to this pipe once
  // it accepts clients.
  int ready[2];
  if (pipe(ready) != 0) return;
  fcntl(ready[0], F_SETFD, FD_CLOEXEC);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
  std::vector<std::string> command{"Xvfb",      "-displayfd", std::to_string(ready[1]), "-screen", "0", screen,
                                   "-nolisten", "tcp"};
  command.insert(command.end(), options.begin(), options.end());
  server_ = std::make_unique<Program>(command, std::vector<std::string>{}, "/dev/null");
  // With the test's own write end closed, the pipe reaches end of file if Xvfb dies early, and
  // ReadLine returns without waiting out its 20 seconds.
  close(ready[1]);
  std::string number = ReadLine(ready[0], 20, [&] { return server_->Started(); });
  close(ready[0]);
  std::erase_if(number, [](char c) { return c < '0' || c > '9'; });
  if (number.empty()) return;
  name_ = ":" + number;

  Connect();
}

// Joins a display that already runs: server_ stays null, so the destructor closes the connection
// and stops no server.
VirtualDisplay::VirtualDisplay(const std::string& name) : name_(name) { Connect(); }

void VirtualDisplay::Connect() {
  auto connection = std::make_unique<Connection>();
  connection->display = XOpenDisplay(name_.c_str());
  if (!connection->display) return;
  connection->width = DisplayWidth(connection->display, DefaultScreen(connection->display));
  connection->height = DisplayHeight(connection->display, DefaultScreen(connection->display));
  connection->ShareMemory();
  connection_ = std::move(connection);
}

VirtualDisplay::~VirtualDisplay() {
  // Closed before the server is stopped, since Xlib ends the whole process when it finds its
  // connection broken.
  connection_.reset();
  // Asked politely first, so that it removes its lock file and socket.
  if (server_ && server_->Running()) {
    kill(server_->Pid(), SIGTERM);
    server_->WaitForExit(10);
  }
}

Screenshot VirtualDisplay::Take() {
  Screenshot shot;
  if (!connection_) return shot;
  Display* display = connection_->display;
  const Window root = DefaultRootWindow(display);
  // Holds an image fetched for this call alone, which is destroyed at the end; the shared one
  // belongs to the connection and is filled anew next time.
  XImage* own = nullptr;
  XImage* image = connection_->shared;
  if (shotWindow_) {
    // The window may go at any moment: then there is no screenshot.
    const XErrorHandler previous = XSetErrorHandler(IgnoreError);
    XWindowAttributes attributes{};
    image = nullptr;
    if (XGetWindowAttributes(display, shotWindow_, &attributes) && attributes.map_state == IsViewable) {
      image = own = XGetImage(display, shotWindow_, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    }
    XSetErrorHandler(previous);
  } else if (!image || !XShmGetImage(display, root, image, 0, 0, AllPlanes)) {
    image = own = XGetImage(display, root, 0, 0, connection_->width, connection_->height, AllPlanes, ZPixmap);
  }
  if (!image) return shot;

  // Xvfb's 24-bit screens hold each pixel in 32 bits, red highest.
  const bool plain = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                     image->green_mask == 0xFF00 && image->blue_mask == 0xFF &&
                     image->bytes_per_line == image->width * 4;
  if (plain) {
    shot.width = image->width;
    shot.height = image->height;
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(image->data);
    shot.pixels.assign(pixels, pixels + static_cast<size_t>(shot.width) * shot.height);
  } else if (image->bits_per_pixel == 32 && image->red_mask && image->green_mask && image->blue_mask) {
    // Other colour depths (30 bits): each colour's top 8 bits.
    shot.width = image->width;
    shot.height = image->height;
    shot.pixels.resize(static_cast<size_t>(shot.width) * shot.height);
    // For a 10-bit red mask of 0x3FF00000, `low` is 20 and `bits` 10, so a full red of 1023 is
    // shifted right by 2 to 255. Narrower masks are shifted up instead. A mask of 0 has no lowest
    // bit, hence the check before this branch.
    auto eightBits = [](unsigned long pixel, unsigned long mask) {
      const int low = std::countr_zero(mask), bits = std::popcount(mask);
      const unsigned long value = (pixel & mask) >> low;
      return static_cast<std::uint32_t>(bits >= 8 ? value >> (bits - 8) : value << (8 - bits));
    };
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        shot.pixels[static_cast<size_t>(y) * shot.width + x] = eightBits(pixel, image->red_mask) << 16 |
                                                               eightBits(pixel, image->green_mask) << 8 |
                                                               eightBits(pixel, image->blue_mask);
      }
    }
  }
  if (own) XDestroyImage(own);
  return shot;
}

bool VirtualDisplay::Xdo(const std::string& args) const {
  if (name_.empty()) return false;
  return std::system(("DISPLAY=" + name_ + " xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}

// Asks at least twice before giving up, even with 0 seconds, so a slow `seen` that overruns the
// deadline gets a last look. There is no pause in between: `seen` sets the pace.
bool WaitUntil(const std::function<bool()>& seen, double seconds) {
  const auto until = SecondsFromNow(seconds);
  do {
    if (seen()) return true;
  } while (Clock::now() < until);
  return seen();
}

namespace {

// Asks `seen` until it holds or `until` passes, again at each change the
// inotify descriptor `watch` reports (without one, every 20 ms).
bool WaitOnWatch(int watch, const std::function<bool()>& seen, Clock::time_point until) {
  bool held = false;
  for (;;) {
    if ((held = seen())) break;
    const int left = MillisecondsUntil(until);
    if (left <= 0) break;
    pollfd changed{watch, POLLIN, 0};
    if (watch < 0 ? poll(nullptr, 0, std::min(left, 20)) : poll(&changed, 1, left) <= 0) continue;
    char events[4096];
    // Empties the queue, or the next poll would return at once for old events. The descriptor does
    // not block, so read fails when nothing is left.
    while (read(watch, events, sizeof events) > 0) {
    }
  }
  if (watch >= 0) close(watch);
  return held;
}

}  // namespace

bool WaitOnFile(const std::string& path, const std::function<bool()>& seen, double seconds) {
  const auto until = SecondsFromNow(seconds);
  const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (watch >= 0 && inotify_add_watch(watch, path.c_str(), IN_MODIFY | IN_CLOSE_WRITE) < 0) {
    // The file may not exist yet, so its folder is watched for it: "/tmp/a/log" gives "/tmp/a/".
    // Without a slash, npos + 1 wraps to 0 and the empty result becomes ".".
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    inotify_add_watch(watch, folder.empty() ? "." : folder.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE);
  }
  return WaitOnWatch(watch, seen, until);
}

bool WaitInFolder(const std::string& folder, const std::function<bool()>& seen, double seconds) {
  const auto until = SecondsFromNow(seconds);
  const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  // IN_MOVED_TO also catches a file written under another name and then renamed into place.
  if (watch >= 0) inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO);
  return WaitOnWatch(watch, seen, until);
}

std::string OwnFile(const std::string& name) {
  static std::string folder;
  if (folder.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tictactoe-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return (std::filesystem::temp_directory_path() / name).string();
    folder = pattern;
    // Registered after `folder` was constructed, so it runs before that string is destroyed and
    // can still read it.
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
  }
  return folder + "/" + name;
}

bool HaveTool(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace e2e
