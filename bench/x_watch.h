#pragma once
// The bench's view of the X server: it notices the window a program under
// test creates, reports when that window is drawn on (DAMAGE) and plays the
// user's part with fake pointer and key events (XTEST). Times are on
// CLOCK_MONOTONIC in nanoseconds, taken as the events reach the bench.

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <cstdint>

namespace bench {

std::int64_t NowNs();

class XWatch {
 public:
  XWatch();
  ~XWatch();
  XWatch(const XWatch&) = delete;
  XWatch& operator=(const XWatch&) = delete;

  bool Ok() const { return display_ != nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Forgets the last program's window; call before starting the next one.
  void Reset();
  // Waits until a top-level window the display's size has been created and
  // then drawn on; returns the time of that first drawing, or -1. Unless
  // `wholeWindowCounts`, a drawing over the whole window does not count: it
  // is the X server painting the background of a window that has one as the
  // window is mapped, not yet the program's own pixels.
  std::int64_t WaitForFirstPaint(int timeoutMs, bool wholeWindowCounts = true);
  // Waits for the next drawing on the watched window; returns its time or -1.
  std::int64_t WaitForDamage(int timeoutMs);
  // Waits until the window has gone `quietMs` without being drawn on (at
  // most `timeoutMs`), so that the next drawing is news. False on timeout.
  bool Settle(int quietMs, int timeoutMs);
  // Counts drawings during `ms` (to tell a cheering mascot from a still one).
  int CountDamage(int ms);

  // Fake input; each is flushed to the server before returning. Click
  // presses and releases the left button where the pointer is.
  void MovePointer(int x, int y);
  void Click();
  void Key(unsigned long keysym, bool press);

 private:
  // Handles X events until a damage event for the watched window arrives or
  // the deadline passes; returns the arrival time or -1.
  std::int64_t NextDamage(std::int64_t deadlineNs, bool wholeWindowCounts = true);
  void Rearm();

  Display* display_ = nullptr;
  int width_ = 0, height_ = 0;
  int damageEvent_ = 0;
  Window window_ = 0;
  Damage damage_ = 0;
  Damage rawDamage_ = 0;  // until the first paint, when the window has a background
};

}  // namespace bench
