#pragma once
// What every backend's sleep owes another source beside its display (a
// gamepad, the accessibility bus), checked the same way on each: a pipe
// watched in the same sleep as the display's connection, whose writes end
// the sleep and are handed to it, and whose time asked for ends it too.

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/backend.h"

namespace checks {

struct PipeSource : ui::WaitSource {
  int fds[2] = {-1, -1};
  std::int64_t wakeAtUs = -1;
  std::vector<short> found;  // what each Dispatch was handed for the pipe
  PipeSource() { EXPECT_EQ(pipe(fds), 0); }
  ~PipeSource() override {
    close(fds[0]);
    close(fds[1]);
  }
  PipeSource(const PipeSource&) = delete;
  PipeSource& operator=(const PipeSource&) = delete;
  void Prepare(std::vector<pollfd>& watched, std::int64_t& deadlineUs) override {
    watched.push_back({fds[0], POLLIN, 0});
    if (wakeAtUs >= 0 && (deadlineUs < 0 || wakeAtUs < deadlineUs)) deadlineUs = wakeAtUs;
  }
  void Dispatch(ui::App&, std::span<const pollfd> given) override {
    ASSERT_EQ(given.size(), 1u);
    found.push_back(given[0].revents);
    char byte = 0;
    if (given[0].revents & POLLIN) {
      EXPECT_EQ(read(fds[0], &byte, 1), 1);
    }
  }
};

// The backend's sleep and look, with the pipe as a source of its own.
inline void TheSleepWakesForAnotherSourceAndTheTimeItAsksFor(ui::Backend& backend, ui::App& app) {
  PipeSource source;
  backend.AddWaitSource(source);
  // Written before the sleep: a sleep that did not watch the pipe would run
  // to the game's deadline, and hand the source nothing.
  ASSERT_EQ(write(source.fds[1], "x", 1), 1);
  backend.WaitInput(app, backend.NowUs() + 60'000'000);
  ASSERT_FALSE(source.found.empty());
  EXPECT_TRUE(source.found.back() & POLLIN);
  // The game waits for nothing; the source wants to be woken soon.
  source.found.clear();
  source.wakeAtUs = backend.NowUs() + 1000;
  backend.WaitInput(app, -1);
  ASSERT_FALSE(source.found.empty()) << "the wait did not come back";
  EXPECT_GE(backend.NowUs(), source.wakeAtUs);
  EXPECT_EQ(source.found.back() & POLLIN, 0);
  // A look without a sleep looks at the source too.
  source.wakeAtUs = -1;
  source.found.clear();
  ASSERT_EQ(write(source.fds[1], "y", 1), 1);
  backend.PollInput(app);
  ASSERT_FALSE(source.found.empty());
  EXPECT_TRUE(source.found.back() & POLLIN);
  backend.RemoveWaitSource(source);
}

}  // namespace checks
