// The sleep between frames: on the X connection and every other source's
// descriptors until one has something or the next timer is due, with
// requests to end let in only there.

#include <poll.h>

#include <algorithm>
#include <ctime>
#include <utility>

#include "platform/ui/app.h"
#include "platform/ui/monotonic_clock.h"
#include "platform/ui/watched.h"
#include "platform/x11/x11_backend_impl.h"

namespace ui {

std::int64_t X11Backend::NowUs() { return MonotonicUs(); }

// SDL's news of the sound devices, once SDL's event queue is up.
void X11Backend::Impl::TakeSoundNews() {
  if (sdlEventsUp && sound) sound->TakeDeviceNews();
}

// Everything the server has sent, read without waiting.
void X11Backend::Impl::ReadDisplay(App& app) {
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    Translate(app, event);
  }
}

// What came while the connection was read goes to the App: a close, a new
// size (the next screen is laid out for it; until then the one in front is
// redrawn whole, centred), a request to end.
void X11Backend::Impl::HandOver(App& app) {
  if (std::exchange(closeRequested, false)) app.RequestEnd();
  if (std::exchange(sizeChanged, false)) app.MarkDirty();
  if (EndRequests::Take()) app.RequestEnd();
}

// One look at the connection and the sources: what the game asked of the
// server leaves first, what Xlib holds already is taken without a sleep, and
// the game sleeps only when there was nothing, until the deadline (-1: none)
// or news on any of them. Without `sleep` it only looks.
void X11Backend::Impl::Look(App& app, std::int64_t deadlineUs, bool sleep, std::span<WaitSource* const> sources) {
  XFlush(display);
  const bool queued = XEventsQueued(display, QueuedAlready) > 0;
  Watched watched(ConnectionNumber(display), POLLIN, sources, deadlineUs);
  std::int64_t waitUs = deadlineUs < 0 ? -1 : std::max<std::int64_t>(0, deadlineUs - MonotonicUs());
  if (!sleep || queued || EndRequests::Pending()) waitUs = 0;
  const timespec wait{static_cast<time_t>(waitUs / 1'000'000), static_cast<long>(waitUs % 1'000'000) * 1000};
  std::vector<pollfd>& fds = watched.fds;
  if (ppoll(fds.data(), fds.size(), waitUs < 0 ? nullptr : &wait, endRequests.SleepMask()) < 0) {
    // A request to end came in: the others had nothing.
    for (pollfd& fd : fds) fd.revents = 0;
  }
  const bool news = queued || fds[0].revents != 0;
  if (news) ReadDisplay(app);
  quietAfterSleep = sleep && !news;
  TakeSoundNews();
  HandOver(app);
  watched.Dispatch(app, sources);
}

// Right after a sleep that found the connection quiet there is no need to
// look at it again: the loop polls as soon as it wakes (a timer's tick costs
// one look, not two). The other sources are looked at all the same.
void X11Backend::PollInput(App& app) {
  Impl& d = *impl_;
  if (!d.display) return;
  if (std::exchange(d.quietAfterSleep, false)) {
    d.TakeSoundNews();
    Watched::LookAtSources(app, WaitSources());
    return;
  }
  d.Look(app, -1, false, WaitSources());
}

void X11Backend::WaitInput(App& app, std::int64_t deadlineUs) {
  if (impl_->display) impl_->Look(app, deadlineUs, true, WaitSources());
}

}  // namespace ui
