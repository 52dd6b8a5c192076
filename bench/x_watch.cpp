/*
 * Times what a program draws on an X display and sends it fake input through XTest. NextDamage is
 * the event loop under the waits: it adopts the first screen-sized window created while none is
 * held, then reports damage to it in NowNs time. Construct or Reset before the program starts,
 * since a window is noticed only by its CreateNotify.
 */
#include "bench/x_watch.h"

#include <X11/extensions/XTest.h>
#include <poll.h>

#include <ctime>

namespace bench {

namespace {

// A window may be gone by the time the bench asks about it; that is no
// reason to stop measuring (Xlib's default handler would exit).
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

std::int64_t NowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

XWatch::XWatch() {
  display_ = XOpenDisplay(nullptr);
  if (!display_) return;
  int damageError = 0, major = 0, minor = 0, testEvent = 0, testError = 0;
  // Lacking either extension leaves display_ null, just as a failed open does.
  if (!XDamageQueryExtension(display_, &damageEvent_, &damageError) ||
      !XTestQueryExtension(display_, &testEvent, &testError, &major, &minor)) {
    XCloseDisplay(display_);
    display_ = nullptr;
    return;
  }
  XSetErrorHandler(IgnoreXError);
  width_ = DisplayWidth(display_, DefaultScreen(display_));
  height_ = DisplayHeight(display_, DefaultScreen(display_));
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  // The round trip puts the selection in force before the constructor returns, so a window created
  // afterwards is reported.
  XSync(display_, False);
}

XWatch::~XWatch() {
  if (display_) XCloseDisplay(display_);
}

void XWatch::Reset() {
  // The damage object went with its window; nothing to free.
  window_ = 0;
  damage_ = 0;
  rawDamage_ = 0;
  // True discards the queued events, so leftovers of the old window do not reach the next run.
  XSync(display_, True);
}

std::int64_t XWatch::NextDamage(std::int64_t deadlineNs, bool wholeWindowCounts) {
  for (;;) {
    // Xlib may already hold events read from the socket, which poll would not see, so the queue is
    // emptied before sleeping.
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == CreateNotify && !window_) {
        const XCreateWindowEvent& c = event.xcreatewindow;
        if (!c.override_redirect && c.width == width_ && c.height == height_) {
          window_ = c.window;
          // Reports once when the damage goes from empty to non-empty, then stays silent until
          // Rearm empties it.
          damage_ = XDamageCreate(display_, window_, XDamageReportNonEmpty);
          // Until the first paint, every drawing is reported with its own
          // rectangle, to tell the background painted at the map from it.
          if (!wholeWindowCounts) rawDamage_ = XDamageCreate(display_, window_, XDamageReportRawRectangles);
          XFlush(display_);
        }
      } else if (event.type == damageEvent_ + XDamageNotify) {
        const std::int64_t when = NowNs();
        const XDamageNotifyEvent& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
        if (damage.drawable != window_) continue;
        if (!wholeWindowCounts) {
          // On a 1920x1080 screen a 1920x1080 rectangle is passed over and a 600x400 one ends the
          // wait.
          if (damage.damage != rawDamage_ || (damage.area.width >= width_ && damage.area.height >= height_)) continue;
          XDamageDestroy(display_, rawDamage_);
          rawDamage_ = 0;
        } else if (damage.damage != damage_) {
          continue;
        }
        Rearm();
        return when;
      }
    }
    const std::int64_t left = deadlineNs - NowNs();
    if (left <= 0) return -1;
    pollfd p{ConnectionNumber(display_), POLLIN, 0};
    // Rounded up: 0.4 ms left sleeps 1 ms, where 0 would spin.
    poll(&p, 1, static_cast<int>((left + 999'999) / 1'000'000));
  }
}

void XWatch::Rearm() {
  XDamageSubtract(display_, damage_, None, None);
  XFlush(display_);
}

std::int64_t XWatch::WaitForFirstPaint(int timeoutMs, bool wholeWindowCounts) {
  return NextDamage(NowNs() + static_cast<std::int64_t>(timeoutMs) * 1'000'000, wholeWindowCounts);
}

std::int64_t XWatch::WaitForDamage(int timeoutMs) {
  if (!window_) return -1;
  return NextDamage(NowNs() + static_cast<std::int64_t>(timeoutMs) * 1'000'000);
}

bool XWatch::Settle(int quietMs, int timeoutMs) {
  const std::int64_t end = NowNs() + static_cast<std::int64_t>(timeoutMs) * 1'000'000;
  for (;;) {
    // Each damage restarts the quiet time. With 200 and 1000 ms, damage at 900 ms can still settle
    // at 1100; false needs damage seen past the timeout.
    if (NextDamage(NowNs() + static_cast<std::int64_t>(quietMs) * 1'000'000) < 0) return true;
    if (NowNs() > end) return false;
  }
}

int XWatch::CountDamage(int ms) {
  // One fixed end for all the rounds. Drawings that land before Rearm takes effect count as one.
  const std::int64_t end = NowNs() + static_cast<std::int64_t>(ms) * 1'000'000;
  int count = 0;
  while (NextDamage(end) >= 0) ++count;
  return count;
}

void XWatch::MovePointer(int x, int y) {
  XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
  // No event is read here, so without the flush the request could sit in Xlib's buffer.
  XFlush(display_);
}

void XWatch::Click() {
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  XFlush(display_);
}

void XWatch::Key(unsigned long keysym, bool press) {
  const KeyCode code = XKeysymToKeycode(display_, keysym);
  if (code == 0) return;
  XTestFakeKeyEvent(display_, code, press ? True : False, CurrentTime);
  XFlush(display_);
}

}  // namespace bench
