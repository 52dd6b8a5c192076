// The least a plain X program does, as the floor under both the game and the
// bare SDL program: a borderless window of the screen's size whose black
// background the X server paints, and one 32 x 32 square drawn on its first
// Expose. Each key press, and each click at its release, redraws the square
// in another shade for the input-to-present row. Enter or closing the window
// quits. Xlib alone, no toolkit.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.event_mask = ExposureMask | KeyPressMask | ButtonReleaseMask;
  const Window window = XCreateWindow(display, root, 0, 0, static_cast<unsigned>(DisplayWidth(display, screen)),
                                      static_cast<unsigned>(DisplayHeight(display, screen)), 0, CopyFromParent,
                                      InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  // No decorations, as the Motif hints ask every window manager.
  const long noDecorations[5] = {2, 0, 0, 0, 0};
  const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(display, window, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(noDecorations), 5);
  Atom closeAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &closeAtom, 1);
  XStoreName(display, window, "bare");
  const GC gc = XCreateGC(display, window, 0, nullptr);
  XMapWindow(display, window);

  bool lit = false, focused = false;
  for (bool running = true; running;) {
    XEvent event;
    XNextEvent(display, &event);
    bool redraw = false;
    switch (event.type) {
      case Expose:
        // Mapped: with no window manager to give it, the program takes the
        // keyboard itself, as SDL does.
        if (!focused) XSetInputFocus(display, window, RevertToParent, CurrentTime), focused = true;
        redraw = event.xexpose.count == 0;
        break;
      case KeyPress:
        running = XLookupKeysym(&event.xkey, 0) != XK_Return;
        lit = !lit;
        redraw = true;
        break;
      case ButtonRelease:
        lit = !lit;
        redraw = true;
        break;
      case ClientMessage:
        running = static_cast<Atom>(event.xclient.data.l[0]) != closeAtom;
        break;
      default:
        break;
    }
    if (!running || !redraw) continue;
    const unsigned long level = lit ? 200 : 40;
    XSetForeground(display, gc, level << 16 | level << 8 | level);
    XFillRectangle(display, window, gc, 16, 16, 32, 32);
    XFlush(display);
  }
  XFreeGC(display, gc);
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  return 0;
}
