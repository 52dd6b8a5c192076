#pragma once
// The game's own account of its timers: a test that starts the game with a
// trace file reads a line for every tick there ("<CLOCK_MONOTONIC ns>
// <interval ms> <Screen>.<Timer> <due us>"). A test that checks that
// something does not happen waits until the game's timer that would cause it
// has surely fired, instead of watching the screen for a guessed time.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

struct Tick {
  std::int64_t atNs = 0;  // when it ran, on CLOCK_MONOTONIC
  int intervalMs = 0;
  std::string timer;       // "About.Timer1"
  std::int64_t dueUs = 0;  // when it fell due, on the same clock
};

class GameTrace {
 public:
  // A fresh, empty file in the test's temporary folder.
  GameTrace();
  ~GameTrace();
  GameTrace(const GameTrace&) = delete;
  GameTrace& operator=(const GameTrace&) = delete;

  const std::string& Path() const { return path_; }
  // Every whole line written so far.
  std::vector<Tick> Ticks() const;
  // How many ticks of `timer` so far.
  int Count(const std::string& timer) const;
  // Waits, woken by the file's growth, until `seen` holds for the ticks so
  // far; false after `seconds`.
  bool WaitFor(const std::function<bool(const std::vector<Tick>&)>& seen, double seconds) const;
  // Waits for the `n`th tick of `timer` (1 for the first) and then for one
  // more tick of any timer, so that what the `n`th tick did has been drawn
  // and handed to the display; the `n`th tick goes to `tick`. False after
  // `seconds`.
  bool WaitForTickAndAfter(const std::string& timer, int n, double seconds, Tick* tick = nullptr) const;

 private:
  std::string path_;
};

}  // namespace e2e
