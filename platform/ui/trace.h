#pragma once
// A trace of timer ticks for a benchmark: when the program names a file
// descriptor it inherited (main reads its number from an environment
// variable), every tick writes one line to it with a single write(2);
// otherwise a tick costs one test of a number. No file is opened for it.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/ui/element.h"
#include "platform/ui/screen.h"

namespace ui::trace {

// The descriptor named by the environment variable `variable`, or -1 when
// none is named or it is not open.
inline int DescriptorFromEnvironment(const char* variable) {
  const char* text = std::getenv(variable);
  if (!text || !*text) return -1;
  char* end = nullptr;
  const long fd = std::strtol(text, &end, 10);
  if (*end || fd < 0 || fd > 1 << 20 || fcntl(static_cast<int>(fd), F_GETFD) == -1) return -1;
  return static_cast<int>(fd);
}

// Where ticks are written; -1 for nowhere. Set once, before the loop runs.
inline int tickFd = -1;
inline void WriteTicksTo(int fd) { tickFd = fd; }

// Writes "<CLOCK_MONOTONIC ns> <interval ms> <Screen>.<Timer> <due us>\n". The
// due time is on the App's microsecond clock: the time the timer was switched on plus a
// whole number of intervals, so a late tick shows apart from a drifting
// schedule.
inline void WriteTimerTick(const Timer& timer, std::int64_t dueUs) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const Screen* screen = timer.OwnerScreen();
  char line[160];
  const int n = std::snprintf(
      line, sizeof line, "%lld %d %s.%s %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
      timer.Interval.get(), screen ? screen->Name().c_str() : "-", timer.Name().c_str(), static_cast<long long>(dueUs));
  if (n <= 0 || n >= static_cast<int>(sizeof line)) return;
  // A trace the bench stopped reading is not the game's concern.
  [[maybe_unused]] const ssize_t written = write(tickFd, line, static_cast<size_t>(n));
}

// Called for every timer tick, just before its handler runs.
inline void TimerTick(const Timer& timer, std::int64_t dueUs) {
  if (tickFd >= 0) WriteTimerTick(timer, dueUs);
}

}  // namespace ui::trace
