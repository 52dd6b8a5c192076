// The sleep between frames: on the Wayland connection, every other source's
// descriptors and the held key's next repeat, until one has something or
// the next timer is due; with requests to end let in only there.

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <utility>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/end_requests.h"
#include "platform/ui/watched.h"
#include "platform/wayland/wayland_backend_impl.h"

namespace ui {

std::int64_t WaylandBackend::NowUs() { return MonotonicUs(); }

void WaylandBackend::Impl::Post(const InputEvent& event) {
  ++news;
  if (app) app->Post(event);
}

// SDL's news of the sound devices, once SDL's event queue is up.
void WaylandBackend::Impl::TakeSoundNews() {
  if (sdlEventsUp && sound) sound->TakeDeviceNews();
}

// What came while the connection was read goes to the App: a close, a new
// size (the next screen is laid out for it; until then the one in front is
// redrawn whole, centred).
void WaylandBackend::Impl::HandOver(App& target) {
  if (std::exchange(closeRequested, false)) target.RequestEnd();
  if (std::exchange(sizeChanged, false)) target.MarkDirty();
  if (EndRequests::Take()) target.RequestEnd();
}

// One look at the connection and the sources: what the connection holds
// already is taken first, and the game sleeps only when that was nothing,
// until the deadline (-1: none) or news on any of them. Without `sleep`
// it only looks.
void WaylandBackend::Impl::Look(App& target, std::int64_t deadlineUs, bool sleep,
                                std::span<WaitSource* const> sources) {
  app = &target;
  news = 0;
  if (wl_display_dispatch_pending(display) < 0) ConnectionLost();
  while (wl_display_prepare_read(display) != 0) {
    if (wl_display_dispatch_pending(display) < 0) ConnectionLost();
  }
  // What the game asked of the compositor goes first; a full socket is
  // waited on with the rest.
  bool sendMore = false;
  if (wl_display_flush(display) < 0) {
    if (errno != EAGAIN) {
      wl_display_cancel_read(display);
      ConnectionLost();
    }
    sendMore = true;
  }
  Watched watched(wl_display_get_fd(display), static_cast<short>(POLLIN | (sendMore ? POLLOUT : 0)), sources,
                  deadlineUs);
  std::vector<pollfd>& fds = watched.fds;
  if (repeatDueUs >= 0 && (deadlineUs < 0 || repeatDueUs < deadlineUs)) deadlineUs = repeatDueUs;
  std::int64_t waitUs = deadlineUs < 0 ? -1 : std::max<std::int64_t>(0, deadlineUs - MonotonicUs());
  if (!sleep || news > 0 || EndRequests::Pending()) waitUs = 0;
  const timespec wait{static_cast<time_t>(waitUs / 1'000'000), static_cast<long>(waitUs % 1'000'000) * 1000};
  const int found = ppoll(fds.data(), fds.size(), waitUs < 0 ? nullptr : &wait, endRequests.SleepMask());
  if (found < 0) {
    // A request to end came in: the others had nothing.
    for (pollfd& fd : fds) fd.revents = 0;
  }
  const bool connectionNews = fds[0].revents & (POLLIN | POLLERR | POLLHUP);
  if (connectionNews) {
    if (wl_display_read_events(display) < 0) ConnectionLost();
  } else {
    wl_display_cancel_read(display);
  }
  if (wl_display_dispatch_pending(display) < 0) ConnectionLost();
  quietAfterSleep = sleep && !connectionNews && news == 0;
  RepeatKeys(MonotonicUs());
  TakeSoundNews();
  HandOver(target);
  app = nullptr;
  watched.Dispatch(target, sources);
}

// Right after a sleep that found the connection quiet there is no need to
// look at it again: the loop polls as soon as it wakes (a timer's tick costs
// one look, not two). The other sources are looked at all the same.
void WaylandBackend::PollInput(App& app) {
  Impl& d = *impl_;
  if (std::exchange(d.quietAfterSleep, false) && d.repeatDueUs < 0) {
    d.TakeSoundNews();
    Watched::LookAtSources(app, WaitSources());
    return;
  }
  d.Look(app, -1, false, WaitSources());
}

void WaylandBackend::WaitInput(App& app, std::int64_t deadlineUs) { impl_->Look(app, deadlineUs, true, WaitSources()); }

}  // namespace ui
