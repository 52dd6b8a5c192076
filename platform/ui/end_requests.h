#pragma once
// Requests to end (SIGTERM when the desktop logs out, SIGINT from a
// terminal) for a backend that sleeps on its display itself: a request only
// notes itself, and the game ends when it next looks. One that came while a
// frame was drawn, or that went to another of the game's threads, would so
// wait for the display's next news, which a game waiting for a move may
// never get. So the requests are held back in every thread (threads started
// later inherit the mask) and let in only by the sleep, which they end. A
// request the game was started to ignore stays ignored.

#include <signal.h>

namespace ui {

class EndRequests {
 public:
  // Puts up the handlers and holds the requests back; before any thread
  // starts.
  void Hold();
  // Back to the mask and handlers the game started with; a request that
  // came meanwhile then takes its course.
  void LetIn();
  // The mask for the sleep (ppoll's), which lets the requests in; null when
  // they are not held.
  const sigset_t* SleepMask() const { return held_ ? &sleepMask_ : nullptr; }
  // Whether one came since the last question.
  static bool Take();
  // Whether one came, without forgetting it.
  static bool Pending();

 private:
  bool held_ = false;
  sigset_t sleepMask_{};
};

}  // namespace ui
