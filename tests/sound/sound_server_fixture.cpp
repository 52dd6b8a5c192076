#include "tests/sound/sound_server_fixture.h"

// Last: Xlib's macros (None, Bool) would break the test framework's headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace sound_test {

Pointer::Pointer(const std::string& display) : x_(XOpenDisplay(display.c_str())) {}

Pointer::~Pointer() {
  if (x_) XCloseDisplay(x_);
}

double Pointer::Click(int x, int y) {
  XTestFakeMotionEvent(x_, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(x_, 1, True, CurrentTime);
  XSync(x_, False);
  XTestFakeButtonEvent(x_, 1, False, CurrentTime);
  const double sent = Seconds(Clock::now());
  XFlush(x_);
  XSync(x_, False);
  return sent;
}

}  // namespace sound_test
