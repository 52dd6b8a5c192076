#pragma once
// The desktop backends' clock: CLOCK_MONOTONIC, to the microsecond, so that
// timers fall due on time, not on the millisecond below it.

#include <time.h>

#include <cstdint>

namespace ui {

inline std::int64_t MonotonicUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

}  // namespace ui
