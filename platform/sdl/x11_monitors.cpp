/*
 * Finds the monitors and the pointer, and works out which monitor a window belongs to.
 * DesktopConnection::Read serves the time before a window exists, through a connection of its own;
 * MonitorsAround serves an open window through the connection SDL holds. Both ask RandR first and
 * turn to SDL's list when that comes back empty. The two choosing functions touch no display: they
 * work on plain rectangles and share one fallback, the nearest monitor. Without SDL's X11 driver
 * in the build, the choosing stays and SDL's list is the one source.
 */
#include "platform/sdl/x11_monitors.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <climits>
#include <cstring>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#endif

namespace ui::x11 {

namespace {

// Zero for a point inside the area, whose last column is x + width - 1. With an area at 0 that is
// 1920 wide, p.x = 1930 gives max(-1930, 0, 1930 - 1919) = 11. The square orders distances as well
// as the root would.
long long SquaredDistance(const Area& a, ScreenPoint p) {
  const long long dx = std::max({a.x - p.x, 0, p.x - (a.x + a.width - 1)});
  const long long dy = std::max({a.y - p.y, 0, p.y - (a.y + a.height - 1)});
  return dx * dx + dy * dy;
}

// Only a strictly smaller distance replaces the best, so the earlier monitor wins a tie. An empty
// list gives -1.
int Nearest(std::span<const Monitor> monitors, ScreenPoint p) {
  int best = -1;
  long long bestDistance = LLONG_MAX;
  for (int i = 0; i < static_cast<int>(monitors.size()); ++i) {
    if (const long long d = SquaredDistance(monitors[i].area, p); d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

long long Overlap(const Area& a, const Area& b) {
  const long long w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  // Each side is tested before the product counts: areas apart both ways have two negative sides,
  // which would multiply to a positive overlap. Areas that merely touch have a side of 0.
  const long long h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

// SDL's displays, the first its primary.
std::vector<Monitor> SdlDisplays() {
  std::vector<Monitor> monitors;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(i, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
      // The primary mark goes by SDL's index, not by the place in this list: when display 0 is
      // skipped, no entry is marked.
      monitors.push_back({{bounds.x, bounds.y, bounds.w, bounds.h}, i == 0});
    }
  }
  return monitors;
}

#if defined(SDL_VIDEO_DRIVER_X11)

// Asked through Xlib itself: libXrandr's own question would leave its
// record behind on a server without RandR.
bool HasRandr(Display* display) {
  int opcode = 0, eventBase = 0, errorBase = 0;
  return XQueryExtension(display, "RANDR", &opcode, &eventBase, &errorBase);
}

// The server's monitors, active ones only; none without RandR 1.5.
std::vector<Monitor> RandrMonitors(Display* display) {
  std::vector<Monitor> monitors;
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  // XRRGetMonitors needs RandR 1.5, which counts as 105 here: 1.4 gives 104 and is turned away,
  // 2.0 would give 200 and pass.
  if (!HasRandr(display) || !XRRQueryExtension(display, &eventBase, &errorBase) ||
      !XRRQueryVersion(display, &major, &minor) || major * 100 + minor < 105) {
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

// The position is taken relative to the root window, the same coordinates RandR gives the monitors
// in.
std::optional<ScreenPoint> Pointer(Display* display) {
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int buttons = 0;
  // False when the pointer is on another of the display's screens.
  if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &buttons)) {
    return std::nullopt;
  }
  return ScreenPoint{rootX, rootY};
}

// The window's own connection; null when the window is not on X.
Display* X11Display(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads the version from the caller's struct and refuses the question when it is not filled
  // in.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

bool OnX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "x11") == 0;
}

#endif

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
  // Starting from 0, a monitor that shares no pixel with the window is not taken, and best stays
  // -1 for the fallback below.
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

#if defined(SDL_VIDEO_DRIVER_X11)

DesktopConnection::~DesktopConnection() {
  if (display_) XCloseDisplay(display_);
}

bool DesktopConnection::Connect() {
  if (!tried_) {
    // Set before the attempt, so that a failure is remembered too: later calls answer false
    // without trying to connect again.
    tried_ = true;
    display_ = XOpenDisplay(nullptr);
    randr_ = display_ && HasRandr(display_);
  }
  return display_ != nullptr;
}

Desktop DesktopConnection::Read() {
  Desktop desktop;
  // The order counts: Connect is what sets randr_, and it is not called under another driver.
  if (OnX11() && Connect() && randr_) {
    desktop.monitors = RandrMonitors(display_);
    // The pointer is read only beside RandR's monitors. SDL's displays therefore go out without
    // one, and MonitorForNewWindow then goes by the primary mark.
    if (!desktop.monitors.empty()) desktop.pointer = Pointer(display_);
  }
  if (desktop.monitors.empty()) desktop.monitors = SdlDisplays();
  return desktop;
}

std::vector<Monitor> MonitorsAround(SDL_Window* window) {
  if (Display* display = X11Display(window)) {
    if (std::vector<Monitor> monitors = RandrMonitors(display); !monitors.empty()) return monitors;
  }
  return SdlDisplays();
}

void WatchScreenChanges(SDL_Window* window) {
  Display* display = X11Display(window);
  int eventBase = 0, errorBase = 0;
  if (!display || !HasRandr(display) || !XRRQueryExtension(display, &eventBase, &errorBase)) return;
  // SDL has chosen the outputs' news on the same connection, and the server
  // keeps the first choice a client makes for a window (a second one changes
  // nothing): SDL's is dropped and made again with the screen's news added.
  const Window root = DefaultRootWindow(display);
  XRRSelectInput(display, root, 0);
  XRRSelectInput(display, root, RRScreenChangeNotifyMask | RROutputChangeNotifyMask);
}

#else

DesktopConnection::~DesktopConnection() = default;
// display_ stays null in this build, so LacksRandr answers false as well.
bool DesktopConnection::Connect() { return false; }
Desktop DesktopConnection::Read() { return {SdlDisplays(), std::nullopt}; }
std::vector<Monitor> MonitorsAround(SDL_Window*) { return SdlDisplays(); }
void WatchScreenChanges(SDL_Window*) {}

#endif

}  // namespace ui::x11
