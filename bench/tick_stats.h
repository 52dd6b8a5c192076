#pragma once
// Reading the game's timer trace (platform/ui/trace.h) and judging how well the
// ticks keep to their schedule: the tick n of a timer is due at the time it
// was switched on plus n intervals.

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct Tick {
  std::int64_t ns = 0;  // CLOCK_MONOTONIC when the tick ran
  int intervalMs = 0;
  std::string timer;       // "Screen.Timer"
  std::int64_t dueUs = 0;  // when the App had it due, on the App's microsecond clock
};

std::vector<Tick> ParseTrace(const std::string& text);

struct TickStats {
  int ticks = 0;
  double meanMs = 0;   // mean lateness
  double worstMs = 0;  // largest distance from the schedule
  double driftMs = 0;  // lateness at the end of the window less at its start
  int lost = 0;
  std::vector<double> distancesMs;  // every tick's distance from the schedule
};

// The ticks of the timers with `intervalMs` that ran between fromNs and toNs.
// A continuous timer runs through the whole window, so a gap of more than
// one interval is a lost tick; other timers are switched on for each tick,
// and `expected` says how many ticks there should have been.
TickStats AnalyseTicks(const std::vector<Tick>& ticks, int intervalMs, std::int64_t fromNs, std::int64_t toNs,
                       bool continuous, int expected = 0);

}  // namespace bench
