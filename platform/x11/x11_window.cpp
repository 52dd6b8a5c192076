// The window: opened over the player's monitor in the window manager's
// full-screen state, named as the desktop's tools expect, kept on the
// monitor it belongs on, its cursor and icon.

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/x11/x11_backend_impl.h"

namespace ui {

namespace {

// The title in Latin-1 (STRING, which every tool reading WM_NAME takes);
// false when it holds a character Latin-1 lacks.
bool ToLatin1(const std::string& utf8, std::string& latin1) {
  latin1.clear();
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      latin1 += static_cast<char>(c);
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
      latin1 += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

// A window the monitor's size, at its place, with the window manager's
// full-screen state put on before it is mapped, so that it is mapped over
// the whole monitor, panels included, without waiting. Its background is
// black, painted by the server wherever the game draws nothing. Mapped at
// once: the first frame follows without waiting for the map.
bool X11Backend::Impl::OpenWindow(const std::string& title, const x11::Area& place) {
  const char* names[] = {"WM_PROTOCOLS",
                         "WM_DELETE_WINDOW",
                         "_NET_WM_PING",
                         "_NET_WM_STATE",
                         "_NET_WM_STATE_FULLSCREEN",
                         "_NET_WM_WINDOW_TYPE",
                         "_NET_WM_WINDOW_TYPE_NORMAL",
                         "_NET_WM_BYPASS_COMPOSITOR",
                         "_NET_WM_PID",
                         "_NET_WM_NAME",
                         "UTF8_STRING"};
  Atom atoms[std::size(names)] = {};
  XInternAtoms(display, const_cast<char**>(names), static_cast<int>(std::size(names)), False, atoms);
  wmProtocols = atoms[0];
  wmDeleteWindow = atoms[1];
  netWmPing = atoms[2];
  netWmState = atoms[3];
  netWmStateFullScreen = atoms[4];
  netWmName = atoms[9];
  utf8String = atoms[10];

  XSetWindowAttributes attributes{};
  attributes.background_pixel = black;
  attributes.border_pixel = black;
  attributes.colormap = colormap ? colormap : DefaultColormap(display, screen);
  attributes.event_mask = ExposureMask | StructureNotifyMask | FocusChangeMask | KeyPressMask | KeyReleaseMask |
                          ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask;
  window = XCreateWindow(display, root, place.x, place.y, static_cast<unsigned>(place.width),
                         static_cast<unsigned>(place.height), 0, depth, InputOutput, visual,
                         CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attributes);
  if (!window) {
    problem = "the X server could not create it";
    return false;
  }
  placed = askedFor = home = place;
  FollowSize(place.width, place.height);
  Name(title);
  XSizeHints* size = XAllocSizeHints();
  if (size) {
    size->flags = USPosition;
    size->x = place.x;
    size->y = place.y;
    XSetWMNormalHints(display, window, size);
    XFree(size);
  }
  XWMHints* hints = XAllocWMHints();
  if (hints) {
    hints->flags = InputHint | StateHint;
    hints->input = True;
    hints->initial_state = NormalState;
    XSetWMHints(display, window, hints);
    XFree(hints);
  }
  Atom protocols[] = {wmDeleteWindow, netWmPing};
  XSetWMProtocols(display, window, protocols, 2);
  XChangeProperty(display, window, netWmState, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&netWmStateFullScreen), 1);
  XChangeProperty(display, window, atoms[5], XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&atoms[6]), 1);
  const long bypass = 1;
  XChangeProperty(display, window, atoms[7], XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&bypass), 1);
  const long pid = getpid();
  XChangeProperty(display, window, atoms[8], XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  char host[HOST_NAME_MAX + 1] = {};
  if (gethostname(host, sizeof host - 1) == 0) {
    XChangeProperty(display, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(host), static_cast<int>(std::strlen(host)));
  }
  gc = XCreateGC(display, window, 0, nullptr);
  screenChangeEvent = x11::WatchScreenChanges(display, randr);
  // The frame's image before the map: asking whether the server took the
  // shared memory waits for the server, which, once the window is mapped,
  // first paints all of its background (some 8 ms for 3840 x 2160 on
  // Xvfb). Before the map it answers at once, and then paints the
  // background while the game composes its first frame.
  MakeImage();
  XMapWindow(display, window);
  return true;
}

// WM_NAME in STRING (what xdotool and the older tools read) where Latin-1
// holds the title, else in COMPOUND_TEXT; _NET_WM_NAME, which window
// managers show, in UTF-8. WM_CLASS is the program's name, as its menu
// entry's.
void X11Backend::Impl::Name(const std::string& title) {
  std::string latin1;
  if (ToLatin1(title, latin1)) {
    XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
  } else {
    std::string text = title;
    char* list[] = {text.data()};
    XTextProperty name{};
    if (Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &name) >= Success) {
      XSetWMName(display, window, &name);
      XFree(name.value);
    }
  }
  XChangeProperty(display, window, netWmName, utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
  XClassHint* classHint = XAllocClassHint();
  if (classHint) {
    classHint->res_name = program_invocation_short_name;
    classHint->res_class = program_invocation_short_name;
    XSetClassHint(display, window, classHint);
    XFree(classHint);
  }
}

// The layout follows the window: the window manager sizes a full-screen
// window to its monitor, also when the monitor's resolution changes.
void X11Backend::Impl::FollowSize(int w, int h) {
  if (w <= 0 || h <= 0 || (w == physicalWidth && h == physicalHeight)) return;
  physicalWidth = w;
  physicalHeight = h;
  scale = WholeScaleFor(w, h);
  width = w / scale;
  height = h / scale;
  physicalOriginX = (w - width * scale) / 2;
  physicalOriginY = (h - height * scale) / 2;
  frameLost = true;
  sizeChanged = true;
}

// The desktop changed (a monitor came or went, a resolution changed), or
// the window was moved (to another monitor): the window takes the place and
// size of the monitor it belongs on, where no window manager has done so
// already. That is the monitor it was put on (by the window manager, the
// player, or at its start), else, that monitor gone, the one nearest to it:
// a monitor off for a moment, as while xrandr sets a new mode, takes the
// game back when it comes on again. Asked once for each place: a window
// manager that keeps the window elsewhere has the last word.
void X11Backend::Impl::FitDesktop() {
  if (placed != askedFor) home = placed;
  const std::vector<x11::Monitor> monitors = x11::Monitors(display, randr);
  const int on = x11::MonitorHolding(monitors, home);
  if (on < 0) return;
  const x11::Area& monitor = monitors[on].area;
  if (monitor == placed || monitor == askedFor) return;
  askedFor = monitor;
  XMoveResizeWindow(display, window, monitor.x, monitor.y, static_cast<unsigned>(monitor.width),
                    static_cast<unsigned>(monitor.height));
  RequestFullScreen();
}

// The screen's configuration changed. A window manager gives its windows
// their new places; without one nothing moves the window off a monitor that
// is switched off or made smaller, and the game moves it itself.
void X11Backend::Impl::FollowScreenChange() {
  if (!WindowManagerRuns()) FitDesktop();
}

// Asks the window manager to keep the mapped window in the full-screen
// state (EWMH); one that already has it there changes nothing.
void X11Backend::Impl::RequestFullScreen() {
  constexpr long kAdd = 1;
  constexpr long kFromApplication = 1;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = netWmState;
  event.xclient.format = 32;
  event.xclient.data.l[0] = kAdd;
  event.xclient.data.l[1] = static_cast<long>(netWmStateFullScreen);
  event.xclient.data.l[3] = kFromApplication;
  XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// Whether the window manager has the window in the full-screen state; a
// round trip.
bool X11Backend::Impl::InFullScreenState() {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, netWmState, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) !=
      Success) {
    return true;
  }
  bool fullScreen = false;
  if (data && format == 32) {
    const auto* states = reinterpret_cast<const unsigned long*>(data);
    fullScreen = std::find(states, states + count, netWmStateFullScreen) != states + count;
  }
  if (data) XFree(data);
  return fullScreen;
}

// Whether a window manager runs on the screen: one owns its WM_Sn selection
// (ICCCM).
bool X11Backend::Impl::WindowManagerRuns() {
  const std::string selection = "WM_S" + std::to_string(screen);
  return XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != None;
}

// The game has the focus again. A window manager that took it out of full
// screen when another window got the focus (i3 does, for a window on the
// same workspace, and leaves the game tiled when it comes back) is asked
// once more, once each time the focus comes back: one that refuses has the
// last word.
void X11Backend::Impl::KeepFullScreen() {
  if (firstFrameShown && !InFullScreenState()) RequestFullScreen();
}

// Raised and given the focus, as the window manager allows (EWMH's
// _NET_ACTIVE_WINDOW, from an application).
void X11Backend::Impl::Raise() {
  XRaiseWindow(display, window);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 1;
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// Shown: the desktop's own cursor (the root's); hidden: a blank one.
void X11Backend::Impl::ApplyCursor() {
  if (!firstFrameShown) return;
  if (cursorVisible) {
    XUndefineCursor(display, window);
    return;
  }
  if (!blankCursor) {
    const char nothing[1] = {0};
    Pixmap pixmap = XCreateBitmapFromData(display, window, nothing, 1, 1);
    XColor colour{};
    blankCursor = XCreatePixmapCursor(display, pixmap, pixmap, &colour, &colour, 0, 0);
    XFreePixmap(display, pixmap);
  }
  XDefineCursor(display, window, blankCursor);
}

void X11Backend::SetCursorVisible(bool visible) {
  impl_->cursorVisible = visible;
  impl_->ApplyCursor();
}

// _NET_WM_ICON: the size, then the pixels in ARGB, each in a long.
void X11Backend::Impl::ApplyIcon() {
  if (icon.physicalWidth <= 0 || icon.physicalHeight <= 0) return;
  std::vector<long> data;
  data.reserve(2 + icon.pixels.size());
  data.push_back(icon.physicalWidth);
  data.push_back(icon.physicalHeight);
  for (const std::uint32_t pixel : icon.pixels) data.push_back(static_cast<long>(pixel));
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  icon = Bitmap();
}

}  // namespace ui
