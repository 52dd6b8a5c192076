/*
 * Reads the X server's monitors as rectangles in the root window's coordinates and chooses among
 * them by geometry alone. The choosing functions work on the list they are given and ask the
 * server nothing. The list built here has at least one entry, so an index chosen from it is not
 * -1.
 */
#include "platform/x11/x11_monitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <climits>

namespace ui::x11 {

namespace {

// Counted to the nearest pixel of the area, 0 inside it. The last column is x + width - 1: for an
// area at 0, 1920 wide, a point at x 1925 gives dx = 6.
long long SquaredDistance(const Area& a, ScreenPoint p) {
  const long long dx = std::max({a.x - p.x, 0, p.x - (a.x + a.width - 1)});
  const long long dy = std::max({a.y - p.y, 0, p.y - (a.y + a.height - 1)});
  return dx * dx + dy * dy;
}

int Nearest(std::span<const Monitor> monitors, ScreenPoint p) {
  int best = -1;
  long long bestDistance = LLONG_MAX;
  for (int i = 0; i < static_cast<int>(monitors.size()); ++i) {
    // Strictly less, so of mirrored monitors that both hold the point the first wins.
    if (const long long d = SquaredDistance(monitors[i].area, p); d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

long long Overlap(const Area& a, const Area& b) {
  const long long w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const long long h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  // Both sides are tested before multiplying: areas apart in both directions, say w = -10 and h =
  // -5, would otherwise overlap by 50.
  return w > 0 && h > 0 ? w * h : 0;
}

// The server's monitors, active ones only; none below RandR 1.5.
std::vector<Monitor> RandrMonitors(Display* display) {
  std::vector<Monitor> monitors;
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  // Version 1.5 counts as 105; XRRGetMonitors needs it, and an older server gives an empty list.
  if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor) ||
      major * 100 + minor < 105) {
    return monitors;
  }
  int count = 0;
  XRRMonitorInfo* found = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  for (int i = 0; found && i < count; ++i) {
    if (found[i].width > 0 && found[i].height > 0) {
      monitors.push_back({{found[i].x, found[i].y, found[i].width, found[i].height}, found[i].primary != 0});
    }
  }
  if (found) XRRFreeMonitors(found);
  return monitors;
}

}  // namespace

int MonitorForNewWindow(std::span<const Monitor> monitors, std::optional<ScreenPoint> pointer) {
  if (pointer) return Nearest(monitors, *pointer);
  for (int i = 0; i < static_cast<int>(monitors.size()); ++i) {
    if (monitors[i].primary) return i;
  }
  return monitors.empty() ? -1 : 0;
}

int MonitorHolding(std::span<const Monitor> monitors, const Area& window) {
  int best = -1;
  // Starting from 0, a monitor that merely touches the window is not taken as holding it.
  long long most = 0;
  for (int i = 0; i < static_cast<int>(monitors.size()); ++i) {
    if (const long long overlap = Overlap(monitors[i].area, window); overlap > most) {
      best = i;
      most = overlap;
    }
  }
  if (best >= 0) return best;
  return Nearest(monitors, {window.x + window.width / 2, window.y + window.height / 2});
}

bool HasRandr(Display* display) {
  int opcode = 0, eventBase = 0, errorBase = 0;
  return XQueryExtension(display, "RANDR", &opcode, &eventBase, &errorBase);
}

std::vector<Monitor> Monitors(Display* display, bool randr) {
  std::vector<Monitor> monitors;
  if (randr) monitors = RandrMonitors(display);
  // Also reached when RandR is there but too old or lists no monitor.
  if (monitors.empty()) {
    const int screen = DefaultScreen(display);
    monitors.push_back({{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)}, true});
  }
  return monitors;
}

std::optional<ScreenPoint> Pointer(Display* display) {
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int buttons = 0;
  if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &buttons)) {
    return std::nullopt;
  }
  return ScreenPoint{rootX, rootY};
}

int WatchScreenChanges(Display* display, bool randr) {
  int eventBase = 0, errorBase = 0;
  // Without `randr` the test stops before libXrandr is called.
  if (!randr || !XRRQueryExtension(display, &eventBase, &errorBase)) return 0;
  XRRSelectInput(display, DefaultRootWindow(display), RRScreenChangeNotifyMask);
  // The server assigns the base when it runs, so Translate compares event types with this sum; no
  // X event has type 0.
  return eventBase + RRScreenChangeNotify;
}

}  // namespace ui::x11
