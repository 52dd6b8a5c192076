#include "platform/atk/glib_loop.h"

namespace a11y {

GlibLoop::GlibLoop(AtkLibrary& atk) : atk_(atk), context_(atk.g_main_context_default()) {
  atk_.g_main_context_acquire(context_);
}

void GlibLoop::Prepare(std::vector<pollfd>& fds, std::int64_t& deadlineUs, std::int64_t nowUs) {
  // A look that never reached Dispatch (a sleep SDL made in its own way):
  // the context finishes it first, as if nothing was found.
  if (prepared_) Finish({});
  const bool ready = atk_.g_main_context_prepare(context_, &priority_) != 0;
  gint timeoutMs = -1;
  for (;;) {
    const gint wanted =
        atk_.g_main_context_query(context_, priority_, &timeoutMs, polled_.data(), static_cast<gint>(polled_.size()));
    if (wanted <= static_cast<gint>(polled_.size())) {
      polled_.resize(static_cast<std::size_t>(wanted));
      break;
    }
    polled_.resize(static_cast<std::size_t>(wanted));
  }
  prepared_ = true;
  for (const GPollFD& fd : polled_) fds.push_back({fd.fd, static_cast<short>(fd.events), 0});
  if (ready) timeoutMs = 0;
  if (timeoutMs < 0) return;
  const std::int64_t due = nowUs + std::int64_t{timeoutMs} * 1000;
  if (deadlineUs < 0 || due < deadlineUs) deadlineUs = due;
}

void GlibLoop::Dispatch(std::span<const pollfd> fds) {
  // Only the Dispatch that follows its Prepare: one of an outer sleep whose
  // look a yield has finished since comes too late.
  if (prepared_) Finish(fds);
}

void GlibLoop::Finish(std::span<const pollfd> fds) {
  for (std::size_t i = 0; i < polled_.size(); ++i) {
    polled_[i].revents = i < fds.size() ? static_cast<gushort>(fds[i].revents) : 0;
  }
  prepared_ = false;
  if (atk_.g_main_context_check(context_, priority_, polled_.data(), static_cast<gint>(polled_.size()))) {
    atk_.g_main_context_dispatch(context_);
  }
}

}  // namespace a11y
