/*
 * Deals with the X server about SDL's window through Xlib, on the connection SDL already holds:
 * window manager states, the name, visuals, the background, events and frames. The functions given
 * a window look up its connection and id afresh through Of, and give a fixed answer when it is not
 * on X; the build without X11 gives those same answers. FrameSender keeps X objects from one frame
 * to the next and rebuilds them when the surface or window changes. TakeNews picks its own events
 * out of the queue it shares with SDL and leaves the others there.
 */
#include "platform/sdl/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <string>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#endif

namespace ui::x11 {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

struct XWindow {
  Display* display = nullptr;
  Window window = 0;
};

// A null display in the result means there is no X window, and callers must test it before any X
// call. SDL refuses the question unless the version is filled in first.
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

// Where OnXError passes on what it does not swallow; null until a handler has been replaced.
XErrorHandler previousHandler = nullptr;

// Xlib reports a failed request here some time after it was made, and its default handler ends the
// program. A request naming a window that has gone is dropped; other errors go on to the earlier
// handler.
int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  return previousHandler ? previousHandler(display, error) : 0;
}

}  // namespace

void SurviveStrayWindowErrors() {
  // XSetErrorHandler returns the handler it replaces. On a second call that is OnXError itself,
  // and keeping it would make OnXError call itself without end.
  if (XErrorHandler previous = XSetErrorHandler(OnXError); previous != OnXError) previousHandler = previous;
}

void NameWindow(SDL_Window* window, const std::string& title) {
  const XWindow x = Of(window);
  if (!x.display) return;
  // Xlib takes the list as writable strings, hence the copy of the title.
  std::string text = title;
  char* list[] = {text.data()};
  XTextProperty name{};
  // Success, or the number of characters neither encoding holds.
  if (Xutf8TextListToTextProperty(x.display, list, 1, XStdICCTextStyle, &name) < Success) return;
  XSetWMName(x.display, x.window, &name);
  // XSetWMName does not take over the buffer Xlib allocated for the converted text.
  XFree(name.value);
}

// Writes the state property directly, which the window manager convention leaves to the program
// only while the window is not yet mapped. Afterwards the window manager keeps the property, and
// RequestFullScreen is the way to ask.
bool MarkFullScreen(SDL_Window* window) {
  const XWindow x = Of(window);
  if (!x.display) return false;
  // Added to whatever states SDL gave the window when it created it.
  const Atom fullScreen = FullScreenAtom(x.display);
  // Xlib takes items of format 32 as C longs, even where a long has 64 bits. An Atom is an
  // unsigned long, so its address can be passed as it is.
  XChangeProperty(x.display, x.window, StateAtom(x.display), XA_ATOM, 32, PropModeAppend,
                  reinterpret_cast<const unsigned char*>(&fullScreen), 1);
  return true;
}

// Asks the window manager for the state by a message to the root window, the way meant for a
// window already mapped. Nothing here waits for the answer; InFullScreenState shows what came of
// it.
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
  // One message can change two states; 0 says there is no second.
  event.xclient.data.l[2] = 0;
  event.xclient.data.l[3] = kFromApplication;
  // The window manager is the client that selects substructure redirection on the root, so these
  // masks bring the message to it.
  XSendEvent(x.display, DefaultRootWindow(x.display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  // Without this the message could sit in Xlib's output buffer until some later call sends it.
  XFlush(x.display);
}

// True also when the question cannot be put: off X, or when the request fails. A window that has
// no state property at all is a plain false, as the request succeeds and brings no data.
bool InFullScreenState(SDL_Window* window) {
  const XWindow x = Of(window);
  if (!x.display) return true;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length counts units of 32 bits, so up to 64 states are read.
  if (XGetWindowProperty(x.display, x.window, StateAtom(x.display), 0, 64, False, XA_ATOM, &type, &format, &count,
                         &after, &data) != Success) {
    return true;
  }
  bool fullScreen = false;
  if (data && format == 32) {
    // Items of format 32 come back as unsigned longs; stepping through them as 32-bit integers
    // would misread the list where a long has 64 bits.
    const auto* states = reinterpret_cast<const unsigned long*>(data);
    fullScreen = std::find(states, states + count, FullScreenAtom(x.display)) != states + count;
  }
  if (data) XFree(data);
  return fullScreen;
}

// By convention a window manager owns the selection WM_Sn of the screen n it manages, "WM_S0" on
// screen 0. No owner means that none which keeps the convention is running.
bool WindowManagerRuns(SDL_Window* window) {
  const XWindow x = Of(window);
  if (!x.display) return false;
  const std::string selection = "WM_S" + std::to_string(DefaultScreen(x.display));
  return XGetSelectionOwner(x.display, XInternAtom(x.display, selection.c_str(), False)) != None;
}

// The default depth of the screen the window is on; the window itself may have a visual of another
// depth. 0 when it cannot be read.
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
  // Depth 24 is tried first, so a visual of depth 32, with room for alpha, is taken only where
  // there is no plain one. Both must have eight bits a colour, red highest.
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
    // The id is copied out before the list holding it is freed.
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

// Looks only at what Xlib has already read into its queue. Such events no longer make the
// descriptor from ConnectionFd readable, so a caller about to wait on it must ask here first.
bool EventsQueued(SDL_Window* window) {
  const XWindow x = Of(window);
  return x.display && XEventsQueued(x.display, QueuedAlready) > 0;
}

void Flush(SDL_Window* window) {
  if (const XWindow x = Of(window); x.display) XFlush(x.display);
}

bool SetBlackBackground(SDL_Window* window) {
  const XWindow x = Of(window);
  if (!x.display) return false;
  // Black in the window's own pixel format: opaque where it has alpha (a
  // visual of depth 32).
  SDL_PixelFormat* format = SDL_AllocFormat(SDL_GetWindowPixelFormat(window));
  const unsigned long black = format ? SDL_MapRGB(format, 0, 0, 0) : BlackPixel(x.display, DefaultScreen(x.display));
  if (format) SDL_FreeFormat(format);
  // This changes what later clearing paints, not what the window shows now; ClearToBackground does
  // that.
  XSetWindowBackground(x.display, x.window, black);
  return true;
}

void ClearToBackground(SDL_Window* window, const SDL_Rect& physicalArea) {
  // XClearArea takes a width or height of 0 to mean as far as the window's edge, so an empty area
  // would clear far more than nothing. A negative size would turn huge in the cast.
  if (physicalArea.w <= 0 || physicalArea.h <= 0) return;
  if (const XWindow x = Of(window); x.display) {
    // False: the cleared area brings no Expose event of its own.
    XClearArea(x.display, x.window, physicalArea.x, physicalArea.y, static_cast<unsigned>(physicalArea.w),
               static_cast<unsigned>(physicalArea.h), False);
  }
}

namespace {

// What TakeNews takes: the window's Exposes, where asked, and the event of
// RandR's screen change (0 without RandR).
struct News {
  Window window = 0;
  bool exposes = false;
  int screenChange = 0;
};

// Runs inside XCheckIfEvent, where Xlib may hold the display's lock, so it must not call Xlib.
// Events it declines stay in the queue, in their order.
Bool IsNews(Display*, XEvent* event, XPointer arg) {
  const auto* news = reinterpret_cast<const News*>(arg);
  return (news->exposes && event->type == Expose && event->xexpose.window == news->window) ||
         (news->screenChange != 0 && event->type == news->screenChange);
}

}  // namespace

bool TakeNews(SDL_Window* window, std::vector<SDL_Rect>* exposed) {
  const XWindow x = Of(window);
  if (!x.display) return false;
  // The screen's news has RandR's event code, asked once for the connection:
  // of Xlib first, as libXrandr's own question would leave its record behind
  // on a server without RandR.
  static Display* askedOf = nullptr;
  static int screenChange = 0;
  if (askedOf != x.display) {
    int opcode = 0, eventBase = 0, errorBase = 0;
    // An extension's events are numbered from its event base, which lies above the core events; 0
    // is therefore free to mean that there is no RandR.
    screenChange = XQueryExtension(x.display, "RANDR", &opcode, &eventBase, &errorBase) &&
                           XRRQueryExtension(x.display, &eventBase, &errorBase)
                       ? eventBase + RRScreenChangeNotify
                       : 0;
    askedOf = x.display;
  }
  // Without a list to fill, Exposes are not matched and stay queued, which is why the loop can use
  // `exposed` without testing it.
  News news{x.window, exposed != nullptr, screenChange};
  XEventsQueued(x.display, QueuedAfterReading);
  bool screenChanged = false;
  XEvent event;
  while (XCheckIfEvent(x.display, &event, IsNews, reinterpret_cast<XPointer>(&news))) {
    if (event.type == Expose) {
      exposed->push_back({event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height});
    } else {
      XRRUpdateConfiguration(&event);  // Xlib's own idea of the screen's size
      screenChanged = true;
    }
  }
  return screenChanged;
}

// What the sender keeps for one surface of one window: a graphics context
// and an image header over the surface's own pixels.
struct FrameSender::State {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
  SDL_Surface* surface = nullptr;  // the surface `image` lies over
  void* pixels = nullptr;
  int width = 0, height = 0, pitch = 0;
  bool usable = false;

  // Compares everything the image header was built from, not only the surface's address: a new
  // surface may lie at the old address with other pixels or another size.
  bool Fits(SDL_Surface* s, const XWindow& x) const {
    return s == surface && s->pixels == pixels && s->w == width && s->h == height && s->pitch == pitch &&
           x.display == display && x.window == window;
  }
  void Release() {
    if (image) {
      image->data = nullptr;  // the surface's pixels stay SDL's
      XDestroyImage(image);
    }
    // The context is freed through the stored connection, so this comes before the reset clears
    // it.
    if (gc) XFreeGC(display, gc);
    *this = State{};
  }
  // The image takes the surface's pixels as they are only when the server
  // reads pixels of the same size, colour masks and byte order.
  void Prepare(SDL_Surface* s, const XWindow& x) {
    Release();
    // Recorded before the checks that can fail, so that a surface found unusable still fits next
    // time, and Send turns it away without asking the server again for each frame.
    display = x.display;
    window = x.window;
    surface = s;
    pixels = s->pixels;
    width = s->w;
    height = s->h;
    pitch = s->pitch;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || s->format->BytesPerPixel != 4) return;
    // The header points at the surface's pixels and copies none; the surface's own pitch is the
    // row length, so padded rows are read rightly.
    image = XCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0,
                         static_cast<char*>(s->pixels), static_cast<unsigned>(s->w), static_cast<unsigned>(s->h), 32,
                         s->pitch);
    if (!image) return;
    const int hostOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    usable = image->bits_per_pixel == 32 && image->byte_order == hostOrder && image->red_mask == s->format->Rmask &&
             image->green_mask == s->format->Gmask && image->blue_mask == s->format->Bmask;
    if (usable) gc = XCreateGC(display, window, 0, nullptr);
    usable = usable && gc;
  }
};

FrameSender::FrameSender() : state_(std::make_unique<State>()) {}

FrameSender::~FrameSender() = default;

// Puts each rectangle at the same place in the window as in the surface; sizes must not be
// negative. True means the requests were handed to Xlib, not that the server has drawn them: Flush
// sends what is still buffered. False means nothing was sent, and the frame has to go another way.
bool FrameSender::Send(SDL_Window* window, SDL_Surface* surface, const SDL_Rect* rects, int count) {
  const XWindow x = Of(window);
  if (!x.display || !surface || !surface->pixels) return false;
  State& st = *state_;
  if (!st.Fits(surface, x)) st.Prepare(surface, x);
  if (!st.usable) return false;
  for (int i = 0; i < count; ++i) {
    const SDL_Rect& r = rects[i];
    XPutImage(st.display, st.window, st.gc, st.image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
              static_cast<unsigned>(r.h));
  }
  return true;
}

// The next Send prepares everything afresh. The connection last used must still be open, as the
// context is freed through it.
void FrameSender::Forget() { state_->Release(); }

#else

void NameWindow(SDL_Window*, const std::string&) {}
bool MarkFullScreen(SDL_Window*) { return false; }
void RequestFullScreen(SDL_Window*) {}
bool InFullScreenState(SDL_Window*) { return true; }
bool WindowManagerRuns(SDL_Window*) { return false; }
void SurviveStrayWindowErrors() {}
int ScreenDepth(SDL_Window*) { return 0; }
unsigned long TrueColorVisual(SDL_Window*) { return 0; }
int ConnectionFd(SDL_Window*) { return -1; }
bool EventsQueued(SDL_Window*) { return false; }
void Flush(SDL_Window*) {}
bool SetBlackBackground(SDL_Window*) { return false; }
void ClearToBackground(SDL_Window*, const SDL_Rect&) {}
bool TakeNews(SDL_Window*, std::vector<SDL_Rect>*) { return false; }

// Empty, but it has to be defined: make_unique and the destructor need the whole type.
struct FrameSender::State {};
FrameSender::FrameSender() : state_(std::make_unique<State>()) {}
FrameSender::~FrameSender() = default;
bool FrameSender::Send(SDL_Window*, SDL_Surface*, const SDL_Rect*, int) { return false; }
void FrameSender::Forget() {}

#endif

}  // namespace ui::x11
