#pragma once
// Gamepads through SDL's game-controller API, as a source the game's sleep
// wakes for (platform/ui/backend.h): pads present at start and pads plugged
// in or pulled out at any time, their presses handed to the App
// (platform/ui/pad_input.h). It needs none of SDL's video, so it serves any
// display backend. The game sleeps on the pads' own event devices and on
// /dev/input for pads that come and go, never on a timer; only a direction
// held asks to be woken, for its repeat. SDL's joystick support is started
// only once a device that may be a pad is there, and the pads there at start
// are looked for once the first frame is up, so a game without a pad costs
// what it did before.

#include <poll.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/ui/backend.h"

namespace ui {

class PadSource : public WaitSource {
 public:
  // Watched by `backend`'s sleep from now on, on its clock. With
  // `scriptFd` (a test's pipe, which the source takes over) virtual pads are
  // attached and pressed as the lines read there say (pad_script.cpp).
  explicit PadSource(Backend& backend, int scriptFd = -1);
  ~PadSource() override;
  PadSource(const PadSource&) = delete;
  PadSource& operator=(const PadSource&) = delete;

  void Prepare(std::vector<pollfd>& fds, std::int64_t& deadlineUs) override;
  void Dispatch(App& app, std::span<const pollfd> fds) override;

  // The pads connected, as the game counts them.
  int Count() const;
  // Whether SDL's joystick support has been started.
  bool Started() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace ui
