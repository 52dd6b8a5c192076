#pragma once
// The game's sound on a thread of its own. The game's thread only hands
// over what happened (the first frame shown, a clip asked for, an output
// device come or gone) and reads what the sound thread last published;
// everything that may wait for the sound system (reaching a server,
// opening and closing SDL's device) runs on the sound thread, in the order
// it was handed over, except that a clip handed over while the thread is
// busy replaces the one still waiting (only the last one would be heard).
// At the end the thread is given a moment to let its outputs go; a thread
// still inside the sound system then (an open that cannot finish) is left
// to finish on its own: it owns everything it touches, ignores what it
// finds when it comes back, and otherwise ends with the process.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "platform/audio/device_output.h"
#include "platform/audio/output.h"

namespace ui {

class SoundThread {
 public:
  // How long the end waits for the thread to let its outputs go.
  static constexpr int kEndMs = 100;

  // Plays through `servers`, tried in their order, then on `system`'s
  // device (all used on the sound thread only). The thread starts with the
  // first thing handed over.
  SoundThread(std::unique_ptr<AudioSystem> system, std::vector<std::unique_ptr<Output>> servers);
  ~SoundThread();
  SoundThread(const SoundThread&) = delete;
  SoundThread& operator=(const SoundThread&) = delete;

  // Each hands over and returns; none waits for the sound system.
  void FirstFrameShown();
  void Play(std::span<const std::uint8_t> wave);
  void OutputAdded(int index);
  // `device` is the id SDL's news gives.
  void OutputRemoved(std::uint32_t device);
  // SDL's news of the sound devices (headphones plugged in or out), taken
  // from SDL's event queue, which the display backend has started (SDL's
  // video, which would otherwise read it, is not): for the game's thread
  // whenever it wakes.
  void TakeDeviceNews();

  // Whether SDL's device is open, once what was handed over has been taken
  // up (waiting for up to `seconds`): for tests; the game never asks.
  bool DeviceOpen(double seconds);

  // Lets the outputs go, or at the program's end (`leave`) closes the
  // server's connection and only silences an open device, leaving it to go
  // with the process. Waits up to kEndMs. Returns whether the machinery is
  // shut down; false when a device was left, or when the thread is still
  // inside the sound system and goes on alone.
  bool End(bool leave);

 private:
  struct Core;
  void Hand(const std::function<void(Core&)>& change);

  std::shared_ptr<Core> core_;
  std::thread thread_;
  bool ended_ = false;
};

}  // namespace ui
