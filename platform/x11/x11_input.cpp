// The X server's events as the game's input, and what the window's news
// change: its size and place, what was uncovered, the focus, a close.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include "platform/ui/app.h"
#include "platform/ui/keys.h"
#include "platform/x11/x11_backend_impl.h"

namespace ui {

namespace {

int ModifierBit(int key) {
  switch (key) {
    case keys::kShift:
      return keys::kShiftBit;
    case keys::kControl:
      return keys::kCtrlBit;
    case keys::kAlt:
      return keys::kAltBit;
    default:
      return 0;
  }
}

}  // namespace

void X11Backend::Impl::Translate(App& app, XEvent& event) {
  InputEvent input;
  if (screenChangeEvent != 0 && event.type == screenChangeEvent) {
    XRRUpdateConfiguration(&event);  // Xlib's own idea of the screen's size
    FollowScreenChange();
    sizeChanged = true;
    return;
  }
  switch (event.type) {
    case ClientMessage:
      if (event.xclient.message_type == wmProtocols && static_cast<Atom>(event.xclient.data.l[0]) == wmDeleteWindow) {
        closeRequested = true;
      } else if (event.xclient.message_type == wmProtocols && static_cast<Atom>(event.xclient.data.l[0]) == netWmPing) {
        // The window manager asks whether the game still answers.
        XEvent pong = event;
        pong.xclient.window = root;
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &pong);
      }
      return;
    case ConfigureNotify: {
      if (event.xconfigure.window != window) return;
      // The place in the root's coordinates: a window manager's frame
      // holds the window at its own.
      int x = event.xconfigure.x, y = event.xconfigure.y;
      Window child = 0;
      if (!event.xconfigure.send_event) XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
      const x11::Area now{x, y, event.xconfigure.width, event.xconfigure.height};
      const bool moved = now.x != placed.x || now.y != placed.y;
      placed = now;
      // A new size: the frame follows it, and the next screen that loads
      // lays itself out for it.
      FollowSize(now.width, now.height);
      if (moved) FitDesktop();
      return;
    }
    case Expose:
      // Uncovered: the server has painted it black, and the frame held is
      // put back there.
      if (frameLost) {
        sizeChanged = true;
      } else {
        PutBack({static_cast<short>(event.xexpose.x), static_cast<short>(event.xexpose.y),
                 static_cast<unsigned short>(event.xexpose.width), static_cast<unsigned short>(event.xexpose.height)});
      }
      return;
    case FocusIn:
      if (event.xfocus.mode == NotifyNormal || event.xfocus.mode == NotifyWhileGrabbed) KeepFullScreen();
      return;
    case MappingNotify:
      if (event.xmapping.request == MappingKeyboard || event.xmapping.request == MappingModifier) {
        XRefreshKeyboardMapping(&event.xmapping);
        keyNamesRead = false;
      }
      return;
    case MotionNotify:
      input.kind = InputEvent::Kind::MouseMove;
      input.x = PointerX(event.xmotion.x);
      input.y = PointerY(event.xmotion.y);
      input.button = HeldButtons(event.xmotion.state);
      input.shift = ShiftBits(event.xmotion.state);
      break;
    case EnterNotify:
      if (event.xcrossing.window != window) return;
      input.kind = InputEvent::Kind::MouseMove;
      input.x = PointerX(event.xcrossing.x);
      input.y = PointerY(event.xcrossing.y);
      input.button = HeldButtons(event.xcrossing.state);
      input.shift = ShiftBits(event.xcrossing.state);
      break;
    case ButtonPress:
    case ButtonRelease:
      // Every press counts, the one that brings the game back from another
      // program too.
      input.kind = event.type == ButtonPress ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp;
      input.x = PointerX(event.xbutton.x);
      input.y = PointerY(event.xbutton.y);
      input.button = ButtonBit(event.xbutton.button);
      input.shift = ShiftBits(event.xbutton.state);
      if (input.button == 0) return;
      break;
    case KeyPress:
    case KeyRelease:
      // A held key's repeats arrive as further presses, as the game expects.
      input.kind = event.type == KeyPress ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
      input.key = VirtualKey(event.xkey);
      input.shift = ShiftBits(event.xkey.state);
      if (input.key == 0) return;
      // The server's state is the one before the key: a modifier key's own
      // press holds its bit already, its release no more.
      if (const int bit = ModifierBit(input.key); bit != 0) {
        input.shift = event.type == KeyPress ? input.shift | bit : input.shift & ~bit;
      }
      break;
    default:
      return;
  }
  app.Post(input);
}

}  // namespace ui
