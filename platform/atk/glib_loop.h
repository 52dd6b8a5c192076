#pragma once
// GLib's main context, which ATK's bridge runs on, iterated from the game's
// own sleep: before it, the context's descriptors and its next timeout join
// what the sleep watches; after it, the context checks what the sleep found
// and dispatches what is ready. No timer of the game's polls it.

#include <poll.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/atk/libraries.h"

namespace a11y {

class GlibLoop {
 public:
  // Takes the default context for the game's thread.
  explicit GlibLoop(AtkLibrary& atk);

  // Adds the context's descriptors to `fds` and lowers `deadlineUs` to its
  // next timeout, counted from `nowUs`.
  void Prepare(std::vector<pollfd>& fds, std::int64_t& deadlineUs, std::int64_t nowUs);
  // `fds` are those Prepare added, with what the sleep found.
  void Dispatch(std::span<const pollfd> fds);

 private:
  void Finish(std::span<const pollfd> fds);

  AtkLibrary& atk_;
  GMainContext* context_;
  std::vector<GPollFD> polled_;
  gint priority_ = 0;
  bool prepared_ = false;  // a Prepare waits for its Dispatch
};

}  // namespace a11y
