#include "tests/e2e/e2e_trace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int> traces{0};

}  // namespace

GameTrace::GameTrace()
    : path_(::testing::TempDir() + "tictactoe-trace-" + std::to_string(getpid()) + "-" + std::to_string(++traces) +
            ".txt") {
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
  const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (watch >= 0) inotify_add_watch(watch, path_.c_str(), IN_MODIFY);
  bool found = false;
  for (;;) {
    if ((found = seen(Ticks()))) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) break;
    if (watch < 0) {
      poll(nullptr, 0, 20);
      continue;
    }
    pollfd changed{watch, POLLIN, 0};
    if (poll(&changed, 1, static_cast<int>(left)) <= 0) continue;
    char events[4096];
    while (read(watch, events, sizeof events) > 0) {
    }
  }
  if (watch >= 0) close(watch);
  return found;
}

bool GameTrace::WaitForTickAndAfter(const std::string& timer, int n, double seconds, Tick* tick) const {
  return WaitFor(
      [&](const std::vector<Tick>& ticks) {
        int seen = 0;
        for (std::size_t i = 0; i < ticks.size(); ++i) {
          if (ticks[i].timer != timer || ++seen < n) continue;
          if (tick) *tick = ticks[i];
          return i + 1 < ticks.size();
        }
        return false;
      },
      seconds);
}

}  // namespace e2e
