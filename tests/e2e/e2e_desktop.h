#pragma once
// A desktop for one end-to-end test: a session of its own (private folders
// for configuration, caches and runtime files, and a session bus) in which
// window managers, panels or a Wayland compositor run, and a connection to
// the X display that asks what the window manager did with the windows.
// Whatever a session starts is stopped when it goes.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/e2e_display.h"

struct _XDisplay;

namespace e2e {

class DesktopSession {
 public:
  // `environment` ("NAME=value", such as DISPLAY) is given to every program
  // of the session, after the session's own variables.
  explicit DesktopSession(const std::vector<std::string>& environment);
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  // False when the session bus did not start.
  bool Ok() const { return bus_ != nullptr; }
  const std::vector<std::string>& Environment() const { return environment_; }
  const std::string& Folder() const { return folder_; }
  // Starts a program in the session, its output in Folder()/`log`.
  Program& Start(const std::vector<std::string>& argv, const std::string& log);

 private:
  std::string folder_;
  std::vector<std::string> environment_;
  std::unique_ptr<Program> bus_;
  std::vector<std::unique_ptr<Program>> programs_;
};

// i3 in `session`: writes a configuration of the session's own where i3
// reads it (XDG_CONFIG_HOME/i3/config), with no bar, the focus moved by
// clicks and i3-msg only (the pointer passing over a window leaves it), and
// its IPC socket in the session's runtime folder; returns that socket, for
// i3-msg -s. Then start "i3" in the session.
std::string ConfigureI3(const DesktopSession& session);

// Waits until the file at `path` has a line starting with `prefix` and
// returns the rest of that line, or "" after `seconds`. Woken by the file's
// changes, not by a clock.
std::string WaitForLine(const std::string& path, const std::string& prefix, double seconds);

struct Placement {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Placement&) const = default;
};

// The test's own connection to an X display, watching the root window.
class DesktopWatch {
 public:
  explicit DesktopWatch(const std::string& display);
  ~DesktopWatch();
  DesktopWatch(const DesktopWatch&) = delete;
  DesktopWatch& operator=(const DesktopWatch&) = delete;

  bool Ok() const { return x_ != nullptr; }
  // Asks `holds` again whenever the X server reports a change of a window's
  // properties or places, for at most `seconds`.
  bool WaitFor(const std::function<bool()>& holds, double seconds);

  // A window manager owns the screen's WM selection and names its check window.
  bool WindowManagerRunning();
  // The window manager keeps part of the screen for a panel.
  bool PanelReserved();
  unsigned long ActiveWindow();
  // The top-level window with this title: a client in the window manager's
  // list, else a window of the root window's children and theirs; or 0.
  unsigned long ClientNamed(const std::string& title);
  bool FullScreen(unsigned long window);
  // Where the window lies on the screen; all zero once it is gone.
  Placement PlaceOf(unsigned long window);
  // Whether the pointer shows at least one visible pixel.
  bool PointerVisible();
  // Maps a plain window of one colour (0xRRGGBB) of the test's own; it goes
  // with this connection.
  unsigned long OpenWindow(const std::string& title, int width, int height, unsigned long colour);

 private:
  std::vector<unsigned long> Property(unsigned long window, const char* name, unsigned long type);

  _XDisplay* x_ = nullptr;
};

}  // namespace e2e
