/*
 * Plays programs back to back until the budget is met or a check fails. Run asks the player for an
 * action, and Deliver either advances the clock or posts the inputs and pumps; the checks follow,
 * and a failure they hand over lands in report_.failure, which stops the loop. When a pump ends
 * the program, Handle starts the next one with the same player, log and tallies. A second thread
 * watches that actions keep completing.
 */
#include "tests/unit/random_player_session.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>

#include "tests/unit/random_player_checks.h"
#include "tests/unit/random_player_input.h"

namespace random_player {

namespace {

constexpr auto kHangLimit = std::chrono::seconds(60);

// Aborts with the seed and the last events when the player makes no progress
// for a minute: a pump that never returns or a storm of timers would else
// only show as a test that runs out of time.
class Watchdog {
 public:
  explicit Watchdog(std::function<std::string()> describe)
      : describe_(std::move(describe)), thread_([this] { Watch(); }) {}
  ~Watchdog() {
    {
      const std::lock_guard lock(mutex_);
      // Set under the lock, so the change cannot fall between Watch testing stop_ and going to
      // sleep, where the wake-up would be lost.
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  void Progress() { progress_.fetch_add(1, std::memory_order_relaxed); }

 private:
  void Watch() {
    std::unique_lock lock(mutex_);
    // No count equals -1, so the first timeout only takes a reading. A hang shows at the second
    // timeout with the same count: if the last action completes at 70 s, the reading at 120 s is
    // new and the one at 180 s aborts.
    std::int64_t seen = -1;
    while (!wake_.wait_for(lock, kHangLimit, [this] { return stop_; })) {
      const std::int64_t now = progress_.load(std::memory_order_relaxed);
      if (now == seen) {
        std::fprintf(stderr, "Random player stuck:\n%s\n", describe_().c_str());
        std::abort();
      }
      seen = now;
    }
  }

  std::function<std::string()> describe_;
  std::atomic<std::int64_t> progress_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;  // last: starts when the rest is ready
};

// Runs programs one after the other: the player's actions go in, the checks
// run after each event, and the report keeps the tallies and the failure.
class Session {
 public:
  Session(std::uint64_t seed, int widthPixels, int heightPixels)
      : seed_(seed), width_(widthPixels), height_(heightPixels), player_(seed), checks_(report_) {}

  Report Run(const Budget& budget) {
    // Started before the first program, so a hang in its start is caught too; leaving Run joins
    // the thread.
    Watchdog watchdog([this] { return Where("no progress for a minute"); });
    NewProgram();
    // Goes on until both counts are met; with a virtualMs of 0 only the events decide. A queued
    // batch counts in full: three inputs sent at 99,999 end at 100,002.
    while (report_.failure.empty() && (report_.events < budget.events || VirtualMs() < budget.virtualMs)) {
      // PresentNow draws from the player's random numbers, so asking it more or less than once a
      // round would change what a seed plays.
      if (player_.PresentNow()) app().PresentIfDirty();
      Deliver(player_.Next(*program_));
      watchdog.Progress();
    }
    report_.virtualMs = VirtualMs();
    return report_;
  }

 private:
  ui::App& app() { return program_->app; }
  PlayerBackend& backend() { return program_->backend; }
  std::int64_t VirtualMs() const { return pastProgramsMs_ + (program_ ? program_->backend.NowMs() : 0); }

  void NewProgram() {
    if (program_) pastProgramsMs_ += program_->backend.NowMs();
    // The old program goes before the new one is built, and after its clock went into
    // pastProgramsMs_, so VirtualMs runs on from the total.
    program_.reset();
    program_ = std::make_unique<Program>(width_, height_);
    program_->Start();
    player_.NewProgram();
    checks_.NewProgram(*program_);
    TakeCheckFailure();
  }

  void Deliver(const Action& a) {
    if (a.delivery == Action::Delivery::Clock) return AdvanceClock(a.clockMs);
    if (a.delivery == Action::Delivery::OneByOne) {
      for (std::size_t i = 0; i < a.inputs.size() && report_.failure.empty(); ++i) {
        // False also means that a new program has begun: the inputs left were aimed at the old
        // one's screens and are dropped.
        if (!Handle(std::span(a.inputs).subspan(i, 1), std::span(a.on).subspan(i, 1), 0)) return;
      }
      return;
    }
    Handle(a.inputs, a.on, a.delivery == Action::Delivery::Late ? a.lateMs : -1);
  }

  void AdvanceClock(std::int64_t ms) {
    ++report_.events;
    Log(Format("clock +%lld ms", static_cast<long long>(ms)));
    backend().Advance(ms);
    if (app().Ended()) return Fail("the program ended while no input was handled");
    checks_.AfterEvent(0, ms);
    TakeCheckFailure();
  }

  // Queues the inputs and handles them, late by lateMs when that is
  // positive; false when the program ended or a check failed.
  bool Handle(std::span<const ui::InputEvent> inputs, std::span<const std::string> on, std::int64_t lateMs) {
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      ++report_.events;
      const std::string prefix = inputs.size() > 1 ? "queued "
                                 : lateMs > 0      ? Format("late by %lld ms: ", static_cast<long long>(lateMs))
                                                   : "";
      // Logged before the pump, so an input whose handling hangs is in the watchdog's text.
      Log(prefix + Describe(inputs[i], on[i]) + " on " + FrontName());
      app().Post(inputs[i]);
    }
    if (inputs.size() > 1) Log(lateMs > 0 ? Format("pump late by %lld ms", static_cast<long long>(lateMs)) : "pump");
    if (lateMs > 0) {
      backend().PumpLate(lateMs);
    } else {
      backend().Pump();
    }
    if (app().Ended()) {
      // A failure here is recorded before the program count goes up, so its text names the program
      // that ended.
      checks_.AfterEnd(inputs);
      TakeCheckFailure();
      if (!report_.failure.empty()) return false;
      ++report_.programs;
      Log("the program ended through YES; a new one starts");
      NewProgram();
      return false;
    }
    // Queued input comes with a lateMs of -1, which the checks get as 0.
    checks_.AfterEvent(inputs.size(), std::max<std::int64_t>(lateMs, 0));
    TakeCheckFailure();
    return report_.failure.empty();
  }

  std::string FrontName() {
    ui::Screen* front = app().FrontScreen();
    return front ? front->Name() : "no screen";
  }

  void Log(const std::string& text) { log_.Add(report_.events, VirtualMs(), text); }

  std::string Where(const std::string& what) {
    return log_.Where(seed_, report_.events, report_.programs, VirtualMs(), what);
  }

  void Fail(const std::string& what) {
    // The first failure stays, with the event and time at which it was found.
    if (report_.failure.empty()) report_.failure = Where(what);
  }

  void TakeCheckFailure() {
    const std::string what = checks_.TakeFailure();
    if (!what.empty()) Fail(what);
  }

  const std::uint64_t seed_;
  const int width_, height_;
  Report report_;
  Player player_;
  Checks checks_;
  EventLog log_;
  std::unique_ptr<Program> program_;
  std::int64_t pastProgramsMs_ = 0;
};

}  // namespace

Report Play(std::uint64_t seed, int widthPixels, int heightPixels, const Budget& budget) {
  Session session(seed, widthPixels, heightPixels);
  return session.Run(budget);
}

}  // namespace random_player
