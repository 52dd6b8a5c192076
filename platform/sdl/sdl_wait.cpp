// The sleep between frames: on the X connection until the display sends
// something or the next timer is due, with requests to end let in only there.

#include <SDL.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <span>
#include <utility>
#include <vector>

#include "platform/sdl/sdl_backend_impl.h"
#include "platform/ui/app.h"
#include "platform/ui/watched.h"

namespace ui {

namespace {

// CLOCK_MONOTONIC, to the microsecond: timers fall due on time, not on the
// millisecond below it.
std::int64_t MonotonicUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

}  // namespace

// SDL's handler for a request to end (SIGTERM when the desktop logs out,
// SIGINT from a terminal) only notes it, and the quit is queued when SDL next
// reads the display. One that came while a frame was drawn, or that went to
// another of the game's threads, would so wait for the display's next news,
// which a game waiting for a move or a cheering mascot may never get. So the
// requests are held back in every thread (threads started later inherit the
// mask) and let in only by the sleep on the display, which they end; that
// counts as news, and the read that follows turns it into the quit.
void SdlBackend::Impl::HoldRequestsToEnd() {
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGTERM);
  sigaddset(&held, SIGINT);
  endHeld = pthread_sigmask(SIG_BLOCK, &held, &sleepMask) == 0;
}

// Back to the mask the game started with, while SDL's handler is still up to
// take a request that came meanwhile.
void SdlBackend::Impl::LetInRequestsToEnd() {
  if (std::exchange(endHeld, false)) pthread_sigmask(SIG_SETMASK, &sleepMask, nullptr);
}

std::int64_t SdlBackend::NowUs() { return MonotonicUs(); }

void SdlBackend::PollInput(App& app) {
  Impl& d = *impl_;
  if (d.xFd < 0) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) d.Translate(app, event);
    LookAtSources(app);
    return;
  }
  d.TakeHeld(app);
  // Until the first frame is up, the display has only the news of the
  // window's own mapping, which SDL takes a dozen round trips to read: the
  // first wait, after that frame, reads it.
  if (!d.firstFrameShown) return;
  // Right after a wait that found the display quiet there is no need to look
  // again: the loop polls as soon as it wakes.
  const bool lookedJustNow = std::exchange(d.displayQuiet, false);
  if (lookedJustNow) {
    LookAtSources(app);
    return;
  }
  if (WaitSources().empty()) {
    if (d.DisplayHasNews(0)) d.ReadDisplay(app);
    return;
  }
  std::int64_t noDeadline = -1;
  Watched watched(d.xFd, POLLIN, WaitSources(), noDeadline);
  if (d.DisplayHasNews(watched.fds, 0)) d.ReadDisplay(app);
  watched.Dispatch(app, WaitSources());
}

// A look at the sources alone, without a sleep. Where SDL waits in its own
// way (without an X connection), the sources' descriptors are looked at so
// whenever it wakes; their times cut its sleep.
void SdlBackend::LookAtSources(App& app) {
  if (WaitSources().empty()) return;
  std::int64_t noDeadline = -1;
  Watched watched(-1, 0, WaitSources(), noDeadline);
  if (!watched.fds.empty()) poll(watched.fds.data(), watched.fds.size(), 0);
  watched.Dispatch(app, WaitSources());
}

void SdlBackend::WaitInput(App& app, std::int64_t deadlineUs) {
  SDL_Event event;
  if (impl_->xFd >= 0) {
    // On X the wait is one sleep on the display connection, to the
    // microsecond: a tick is woken once, not at the millisecond below its
    // time and again for the rest. (SDL's own wait sleeps on the same
    // connection, in whole milliseconds.) What SDL already holds, such as a
    // sound device's news from its thread, is taken without a sleep.
    // The sources (a gamepad, the accessibility bus) are watched in the same
    // sleep.
    Impl& d = *impl_;
    x11::Flush(d.window);  // the frame just presented, and whatever else was asked
    if (d.TakeHeld(app)) return;
    if (WaitSources().empty()) {
      d.displayQuiet = !d.DisplayHasNews(deadlineUs < 0 ? -1 : std::max<std::int64_t>(0, deadlineUs - NowUs()));
      if (!d.displayQuiet) d.ReadDisplay(app);
      return;
    }
    Watched watched(d.xFd, POLLIN, WaitSources(), deadlineUs);
    d.displayQuiet =
        !d.DisplayHasNews(watched.fds, deadlineUs < 0 ? -1 : std::max<std::int64_t>(0, deadlineUs - NowUs()));
    if (!d.displayQuiet) d.ReadDisplay(app);
    watched.Dispatch(app, WaitSources());
    return;
  }
  if (!WaitSources().empty()) Watched(-1, 0, WaitSources(), deadlineUs);  // only the time they want
  bool got = false;
  if (deadlineUs < 0) {
    got = SDL_WaitEvent(&event) != 0;
  } else {
    // SDL sleeps in whole milliseconds: it sleeps the ones below the due
    // time, and the rest, less than one, is slept here.
    const std::int64_t waitMs = (deadlineUs - NowUs()) / 1000;
    got = waitMs > 0 ? SDL_WaitEventTimeout(&event, static_cast<int>(std::min<std::int64_t>(waitMs, INT_MAX))) != 0
                     : SDL_PollEvent(&event) != 0;
    const std::int64_t restUs = deadlineUs - NowUs();
    if (!got && restUs > 0) {
      const timespec rest{0, static_cast<long>(std::min<std::int64_t>(restUs, 999'999)) * 1000};
      nanosleep(&rest, nullptr);
    }
  }
  if (got) impl_->Translate(app, event);
  PollInput(app);
}

// Hands the events SDL has queued to the app, without asking the display for
// more; true when there were any.
bool SdlBackend::Impl::TakeHeld(App& app) {
  SDL_Event event;
  bool any = false;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    Translate(app, event);
    any = true;
  }
  return any;
}

// Sleeps until the display sends something or `us` have passed: for ever
// when `us` is negative; when 0, only looks. True when there is something to
// read. (A sleep comes after a flush, which sends what the game asked of the
// display and takes in what the display sent meanwhile.) A timer's tick with
// nothing from the display so costs no look into the connection by SDL, which
// takes a dozen reads. A request to end, let in only during this sleep,
// counts as news too: SDL turns it into a quit when it next reads.
bool SdlBackend::Impl::DisplayHasNews(std::int64_t us) {
  pollfd watch{xFd, POLLIN, 0};
  return DisplayHasNews({&watch, 1}, us);
}

// The same, watching the other sources' descriptors after the display's
// (`fds[0]`), whose findings are left in them.
bool SdlBackend::Impl::DisplayHasNews(std::span<pollfd> fds, std::int64_t us) {
  const bool queued = x11::EventsQueued(window);
  if (queued && fds.size() == 1) return true;
  if (queued) us = 0;  // only a look at the others
  const timespec wait{static_cast<time_t>(std::max<std::int64_t>(us, 0) / 1'000'000),
                      static_cast<long>(std::max<std::int64_t>(us, 0) % 1'000'000) * 1000};
  const int found = ppoll(fds.data(), fds.size(), us < 0 ? nullptr : &wait, endHeld ? &sleepMask : nullptr);
  if (found < 0) {
    // A request to end came in: it is news, and the others had none.
    for (pollfd& fd : fds) fd.revents = 0;
    return true;
  }
  return queued || fds[0].revents != 0;
}

// SDL reads the display and queues what it means; the app gets it all. What
// was uncovered is put back first, from the frame held, rectangle by
// rectangle. A change of the screen's configuration is followed once SDL has
// taken in the window's own news.
void SdlBackend::Impl::ReadDisplay(App& app) {
  physicalExposed.clear();
  const bool screenChanged = x11::TakeNews(window, serverBackground ? &physicalExposed : nullptr);
  for (const SDL_Rect& r : physicalExposed) PutBack(r);
  SDL_PumpEvents();
  TakeHeld(app);
  if (screenChanged) {
    FollowScreenChange();
    app.MarkDirty();
  }
}
}  // namespace ui
