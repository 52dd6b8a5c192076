#pragma once
// A private X server for one end-to-end test: Xvfb of a chosen size on a
// display number that the server picks itself, fast screenshots of it, and
// the programs (the game, xdotool) started on it. Whatever is started here
// is stopped when its owner goes, also when a test fails half-way.
// The unit tests use only `Screenshot` (through e2e_layout.h); the rest is
// defined in tests/e2e/e2e_display.cpp, in the desktop program alone.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace e2e {

// The first line a child process writes to `fd`, without its newline: read
// for at most `seconds`, and only while `alive()` holds.
std::string ReadLine(int fd, double seconds, const std::function<bool()>& alive);

// The display's pixels, row by row.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB in the low three bytes; the top byte means nothing
  std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFFu; }
};

// A program started with some variables ("NAME=value") added to the test's
// environment, its output going to the file `output` or, when that is
// empty, to the test's own; killed when this goes if it still runs. With a
// `trace` file, the game writes a line there for every timer tick (the file
// is its descriptor kTraceFd, named in TICTACTOE_TRACE_FD). With a
// `padScript` descriptor (a pipe's end), the game reads its test pads'
// script there (its descriptor kPadScriptFd, named in TICTACTOE_PAD_SCRIPT_FD).
class Program {
 public:
  static constexpr int kTraceFd = 3;
  static constexpr int kPadScriptFd = 4;
  Program(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& output = "",
          const std::string& trace = "", int padScript = -1);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Started() const { return pid_ > 0; }
  bool Running();
  // Waits at most `seconds` for the program to end. Its exit status, or -1
  // while it still runs or when a signal ended it.
  int WaitForExit(double seconds);
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
  bool reaped_ = false;
  int status_ = -1;
};

class VirtualDisplay {
 public:
  // A screen of `depth` bits a pixel; `options` go to Xvfb as well.
  VirtualDisplay(int width, int height, int depth = 24, const std::vector<std::string>& options = {});
  // Connects to an X server that runs already (XWayland under a Wayland
  // compositor); nothing is started or stopped.
  explicit VirtualDisplay(const std::string& name);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool Ok() const { return connection_ != nullptr; }
  // As DISPLAY takes it, for example ":12".
  const std::string& Name() const { return name_; }
  Screenshot Take();
  // Screenshots show only this window from now on (0: the whole screen
  // again). XWayland's root window shows nothing of the windows on it.
  void ShootWindow(unsigned long window) { shotWindow_ = window; }
  // Runs `xdotool <args>` on this display; true when it succeeded.
  bool Xdo(const std::string& args) const;

 private:
  void Connect();

  struct Connection;
  std::unique_ptr<Program> server_;
  std::string name_;
  std::unique_ptr<Connection> connection_;
  unsigned long shotWindow_ = 0;
};

// Asks `seen` again and again until it holds, for at most `seconds`. The
// question itself (a screenshot) paces the loop.
bool WaitUntil(const std::function<bool()>& seen, double seconds);

// Asks `seen` until it holds, for at most `seconds`: again each time the file
// at `path` is written (or, while it is not there yet, anything in its
// folder changes), woken by the file rather than by a clock.
bool WaitOnFile(const std::string& path, const std::function<bool()>& seen, double seconds);

// Asks `seen` again whenever a file in `folder` is made, written or moved in
// (a socket appearing, a log growing), for at most `seconds`.
bool WaitInFolder(const std::string& folder, const std::function<bool()>& seen, double seconds);

bool HaveTool(const char* tool);

// A path for the file `name` in a folder of this test program's own, made
// on first use and removed with everything in it when the program ends, so
// that tests running side by side never share one.
std::string OwnFile(const std::string& name);

}  // namespace e2e
