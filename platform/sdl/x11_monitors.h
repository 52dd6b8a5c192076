#pragma once
// Which monitor the game's window takes. The X server's monitors come from
// RandR (1.5, the list the window managers themselves use: a configured
// monitor counts as well as a CRTC, and SDL may list fewer); a new window
// goes on the monitor under the pointer, the rule the window managers keep
// for new windows, and a window that was moved follows the monitor it is
// now on. Where RandR cannot say, SDL's display list stands in.

#include <optional>
#include <span>
#include <vector>

struct SDL_Window;
struct _XDisplay;

namespace ui::x11 {

// A rectangle of the X screen, in physical pixels.
struct Area {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Area&) const = default;
};

struct Monitor {
  Area area;
  bool primary = false;
  bool operator==(const Monitor&) const = default;
};

// A point of the X screen, in physical pixels.
struct ScreenPoint {
  int x = 0, y = 0;
};

// The monitor a new window goes on: the one under the pointer, else (the
// pointer between monitors of different sizes) the one nearest to it; the
// primary where the pointer could not be read, else the first. Its index,
// -1 when there are no monitors.
int MonitorForNewWindow(std::span<const Monitor> monitors, std::optional<ScreenPoint> pointer);

// The monitor a window lies on: the one holding most of it, the first of
// those on a tie; where it holds on none, the one nearest to its middle.
// -1 when there are no monitors.
int MonitorHolding(std::span<const Monitor> monitors, const Area& window);

// What a new window goes by, read when no window is open yet: the monitors
// and the pointer; SDL's displays and no pointer on another driver or
// without RandR 1.5.
struct Desktop {
  std::vector<Monitor> monitors;
  std::optional<ScreenPoint> pointer;
};

// A connection of the game's own to the X display SDL's X11 driver uses
// (DISPLAY), through which the desktop is read before the window opens.
// Connected before SDL's X11 driver starts, so that SDL too can be kept
// from RandR where the server lacks it: libXrandr, asked about a server
// without RandR, keeps a record for the connection that it never frees.
class DesktopConnection {
 public:
  DesktopConnection() = default;
  ~DesktopConnection();
  DesktopConnection(const DesktopConnection&) = delete;
  DesktopConnection& operator=(const DesktopConnection&) = delete;

  // Connects, once; false when the display cannot be reached.
  bool Connect();
  // Connected, to a server without RandR.
  bool LacksRandr() const { return display_ && !randr_; }
  // Once SDL's video is up: through this connection on SDL's X11 driver
  // (connected now, if it was not yet), else SDL's displays.
  Desktop Read();

 private:
  _XDisplay* display_ = nullptr;
  bool tried_ = false;
  bool randr_ = false;
};

// The monitors, read through the window's own connection; SDL's displays
// when the window is not on X or the server has no RandR 1.5.
std::vector<Monitor> MonitorsAround(SDL_Window* window);

// Has the X server tell the window's connection whenever the screen's
// configuration changes: a monitor switched off or on, given another mode
// or moved. SDL 2.26 passes on only a monitor plugged in or out, and a window
// manager moves its windows itself; without one the game must hear of the
// rest to leave a monitor that has gone. The news is taken with the
// window's Exposes (x11::TakeNews).
void WatchScreenChanges(SDL_Window* window);

}  // namespace ui::x11
