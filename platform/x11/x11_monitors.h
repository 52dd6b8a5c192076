#pragma once
// Which monitor the game's window takes. The X server's monitors come from
// RandR (1.5, the list the window managers themselves use: a configured
// monitor counts as well as a CRTC); a new window goes on the monitor under
// the pointer, the rule the window managers keep for new windows, and a
// window that was moved follows the monitor it is now on. Without RandR the
// screen is one monitor.

#include <optional>
#include <span>
#include <vector>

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

// Whether the server has RandR, asked through Xlib itself: libXrandr's own
// question would leave its record for the connection behind, never freed,
// on a server without it.
bool HasRandr(_XDisplay* display);
// The monitors of the default screen: RandR 1.5's active ones, else the
// whole screen as one.
std::vector<Monitor> Monitors(_XDisplay* display, bool randr);
// Where the pointer is; none when it is on another of the display's screens.
std::optional<ScreenPoint> Pointer(_XDisplay* display);
// Has the X server tell the connection whenever the screen's configuration
// changes: a monitor switched off or on, given another mode or moved (a
// window manager moves its windows itself; without one the game must hear
// of it to leave a monitor that has gone). The event's code, 0 without
// RandR.
int WatchScreenChanges(_XDisplay* display, bool randr);

}  // namespace ui::x11
