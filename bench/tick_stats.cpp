#include "bench/tick_stats.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <sstream>

namespace bench {

std::vector<Tick> ParseTrace(const std::string& text) {
  std::vector<Tick> ticks;
  std::istringstream in(text);
  Tick t;
  while (in >> t.ns >> t.intervalMs >> t.timer >> t.dueUs) ticks.push_back(t);
  return ticks;
}

TickStats AnalyseTicks(const std::vector<Tick>& ticks, int intervalMs, std::int64_t fromNs, std::int64_t toNs,
                       bool continuous, int expected) {
  // The App's clock counts microseconds from its own origin. Where that
  // origin lies on CLOCK_MONOTONIC is taken from the least late tick of the
  // run: no tick runs before it is due.
  std::int64_t origin = std::numeric_limits<std::int64_t>::max();
  for (const Tick& t : ticks) origin = std::min(origin, t.ns - t.dueUs * 1'000);

  const double interval = intervalMs * 1e6;
  std::map<std::string, std::vector<const Tick*>> byTimer;
  for (const Tick& t : ticks) {
    if (t.intervalMs == intervalMs && t.ns >= fromNs && t.ns <= toNs) byTimer[t.timer].push_back(&t);
  }

  TickStats stats;
  double sum = 0;
  const double edge = (toNs - fromNs) / 6.0;  // the first and last sixth of the window
  double startSum = 0, endSum = 0;
  int startCount = 0, endCount = 0;
  auto record = [&](double errorNs, std::int64_t when) {
    ++stats.ticks;
    sum += errorNs;
    stats.worstMs = std::max(stats.worstMs, std::abs(errorNs) / 1e6);
    stats.distancesMs.push_back(std::abs(errorNs) / 1e6);
    if (when - fromNs < edge) startSum += errorNs, ++startCount;
    if (toNs - when < edge) endSum += errorNs, ++endCount;
  };
  for (const auto& [name, list] : byTimer) {
    if (continuous) {
      // One schedule for the whole window, anchored on the first tick's due
      // time: ticks that slip off it show as growing lateness, not as a
      // fresh start.
      const double start = static_cast<double>(list.front()->dueUs) * 1e3 + static_cast<double>(origin);
      std::int64_t previous = list.front()->ns;
      for (const Tick* t : list) {
        const double n = std::round((static_cast<double>(t->ns) - start) / interval);
        record(static_cast<double>(t->ns) - (start + n * interval), t->ns);
        stats.lost += std::max(0, static_cast<int>(std::lround((t->ns - previous) / interval)) - 1);
        previous = t->ns;
      }
    } else {
      for (const Tick* t : list) record(static_cast<double>(t->ns - t->dueUs * 1'000 - origin), t->ns);
    }
  }
  if (!continuous) stats.lost = std::max(0, expected - stats.ticks);
  if (stats.ticks) stats.meanMs = sum / stats.ticks / 1e6;
  if (continuous && startCount && endCount) stats.driftMs = (endSum / endCount - startSum / startCount) / 1e6;
  return stats;
}

}  // namespace bench
