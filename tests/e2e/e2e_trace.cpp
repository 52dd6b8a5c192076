/*
 * Gives a test a trace file of its own and turns what the game has written there into ticks. The
 * object keeps only the path: Ticks parses the whole file afresh, and the count and both waits are
 * built on it. WaitForTickAndAfter narrows WaitFor, which hands a predicate over fresh ticks to
 * WaitOnFile.
 */
#include "tests/e2e/e2e_trace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/support/e2e_display.h"

namespace e2e {

namespace {

std::atomic<int> traces{0};

}  // namespace

// The process id keeps test programs running side by side apart, the counter the traces within one
// program.
GameTrace::GameTrace()
    : path_(::testing::TempDir() + "tictactoe-trace-" + std::to_string(getpid()) + "-" + std::to_string(++traces) +
            ".txt") {
  // Truncating also empties a file left behind under the same name.
  std::ofstream(path_, std::ios::trunc);
}

GameTrace::~GameTrace() { std::remove(path_.c_str()); }

std::vector<Tick> GameTrace::Ticks() const {
  std::ifstream in(path_);
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string text = whole.str();
  std::vector<Tick> ticks;
  // Only whole lines: the last may be half written.
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::istringstream line(text.substr(start, end - start));
    Tick t;
    long long at = 0, due = 0;
    // A line that lacks one of the four fields, or has text where a number belongs, is left out
    // whole.
    if (line >> at >> t.intervalMs >> t.timer >> due) {
      t.atNs = at;
      t.dueUs = due;
      ticks.push_back(t);
    }
  }
  return ticks;
}

int GameTrace::Count(const std::string& timer) const {
  int n = 0;
  for (const Tick& t : Ticks()) n += t.timer == timer;
  return n;
}

bool GameTrace::WaitFor(const std::function<bool(const std::vector<Tick>&)>& seen, double seconds) const {
  return WaitOnFile(
      path_, [&] { return seen(Ticks()); }, seconds);
}

bool GameTrace::WaitForTickAndAfter(const std::string& timer, int n, double seconds, Tick* tick) const {
  return WaitFor(
      [&](const std::vector<Tick>& ticks) {
        int seen = 0;
        for (std::size_t i = 0; i < ticks.size(); ++i) {
          // Only ticks of this timer raise the count. For the 2nd A in A B A B the loop stops at
          // index 2, and the B at index 3 makes the answer true.
          if (ticks[i].timer != timer || ++seen < n) continue;
          if (tick) *tick = ticks[i];
          // With the nth tick last in the file the wait goes on, though `tick` is already filled.
          return i + 1 < ticks.size();
        }
        return false;
      },
      seconds);
}

}  // namespace e2e
