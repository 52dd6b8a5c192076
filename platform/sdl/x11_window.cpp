#include "platform/sdl/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <initializer_list>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace ui::x11 {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

struct XWindow {
  Display* display = nullptr;
  Window window = 0;
};

XWindow Of(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  return {info.info.x11.display, info.info.x11.window};
}

// SDL has interned these atoms on the same connection already, so Xlib
// answers from its cache.
Atom StateAtom(Display* display) { return XInternAtom(display, "_NET_WM_STATE", False); }
Atom FullScreenAtom(Display* display) { return XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False); }

XErrorHandler previousHandler = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  return previousHandler ? previousHandler(display, error) : 0;
}

}  // namespace

void SurviveStrayWindowErrors() {
  if (XErrorHandler previous = XSetErrorHandler(OnXError); previous != OnXError) previousHandler = previous;
}

bool MarkFullScreen(SDL_Window* window) {
  const XWindow x = Of(window);
  if (!x.display) return false;
  // Added to whatever states SDL gave the window when it created it.
  const Atom fullScreen = FullScreenAtom(x.display);
  XChangeProperty(x.display, x.window, StateAtom(x.display), XA_ATOM, 32, PropModeAppend,
                  reinterpret_cast<const unsigned char*>(&fullScreen), 1);
  return true;
}

void RequestFullScreen(SDL_Window* window) {
  const XWindow x = Of(window);
  if (!x.display) return;
  constexpr long kAdd = 1;
  constexpr long kFromApplication = 1;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = x.window;
  event.xclient.message_type = StateAtom(x.display);
  event.xclient.format = 32;
  event.xclient.data.l[0] = kAdd;
  event.xclient.data.l[1] = static_cast<long>(FullScreenAtom(x.display));
  event.xclient.data.l[2] = 0;
  event.xclient.data.l[3] = kFromApplication;
  XSendEvent(x.display, DefaultRootWindow(x.display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(x.display);
}

int ScreenDepth(SDL_Window* window) {
  const XWindow x = Of(window);
  if (!x.display) return 0;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(x.display, x.window, &attributes) || !attributes.screen) return 0;
  return DefaultDepthOfScreen(attributes.screen);
}

unsigned long TrueColorVisual(SDL_Window* window) {
  const XWindow x = Of(window);
  if (!x.display) return 0;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(x.display, x.window, &attributes) || !attributes.screen) return 0;
  for (int depth : {24, 32}) {
    XVisualInfo wanted{};
    wanted.screen = XScreenNumberOfScreen(attributes.screen);
    wanted.depth = depth;
    wanted.c_class = TrueColor;
    wanted.red_mask = 0xFF0000;
    wanted.green_mask = 0xFF00;
    wanted.blue_mask = 0xFF;
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(x.display,
                                        VisualScreenMask | VisualDepthMask | VisualClassMask | VisualRedMaskMask |
                                            VisualGreenMaskMask | VisualBlueMaskMask,
                                        &wanted, &count);
    const unsigned long id = found && count > 0 ? found[0].visualid : 0;
    if (found) XFree(found);
    if (id) return id;
  }
  return 0;
}

int ConnectionFd(SDL_Window* window) {
  const XWindow x = Of(window);
  return x.display ? ConnectionNumber(x.display) : -1;
}

bool EventsQueued(SDL_Window* window) {
  const XWindow x = Of(window);
  return x.display && XEventsQueued(x.display, QueuedAlready) > 0;
}

#else

bool MarkFullScreen(SDL_Window*) { return false; }
void RequestFullScreen(SDL_Window*) {}
void SurviveStrayWindowErrors() {}
int ScreenDepth(SDL_Window*) { return 0; }
unsigned long TrueColorVisual(SDL_Window*) { return 0; }
int ConnectionFd(SDL_Window*) { return -1; }
bool EventsQueued(SDL_Window*) { return false; }

#endif

}  // namespace ui::x11
