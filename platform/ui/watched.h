#pragma once
// What one sleep of a desktop backend watches: the display's connection
// first (when it is looked at), then each WaitSource's descriptors from where
// that source's start, and afterwards each source's share of what was found.

#include <poll.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/ui/backend.h"

namespace ui {

struct Watched {
  std::vector<pollfd> fds;
  std::vector<std::size_t> starts;

  // `connectionFd` < 0: the sources alone. Each source lowers `deadlineUs`
  // to the time it must next be woken.
  Watched(int connectionFd, short events, std::span<WaitSource* const> sources, std::int64_t& deadlineUs) {
    if (connectionFd >= 0) fds.push_back({connectionFd, events, 0});
    for (WaitSource* source : sources) {
      starts.push_back(fds.size());
      source->Prepare(fds, deadlineUs);
    }
  }
  // Each source's share of what the sleep found. (A source's handlers may
  // yield, and a yield looks again with a Watched of its own.)
  void Dispatch(App& app, std::span<WaitSource* const> sources) const {
    for (std::size_t i = 0; i < sources.size() && i < starts.size(); ++i) {
      const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : fds.size();
      sources[i]->Dispatch(app, std::span(fds).subspan(starts[i], end - starts[i]));
    }
  }
  // The sources alone, looked at without waiting (the display's connection
  // is known to be quiet).
  static void LookAtSources(App& app, std::span<WaitSource* const> sources) {
    if (sources.empty()) return;
    std::int64_t noDeadline = -1;
    Watched watched(-1, 0, sources, noDeadline);
    if (!watched.fds.empty()) poll(watched.fds.data(), watched.fds.size(), 0);
    watched.Dispatch(app, sources);
  }
};

}  // namespace ui
