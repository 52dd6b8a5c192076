#pragma once
// What the random player reports: the tallies of a run for the test log,
// and, when a check fails, where: the seed, the event and the last events.

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "platform/ui/backend.h"

namespace random_player {

struct Report {
  std::string failure;  // empty when every check held
  std::int64_t events = 0;
  std::int64_t virtualMs = 0;
  int programs = 1;    // runs of the program; each but the last ended by YES
  int wins = 0;        // games ended by a line
  int fullBoards = 0;  // boards filled without a line
  int twoPlayerGames = 0;
  std::map<std::string, int> activations;  // screen name -> times it became the active screen
  std::map<int, int> clips;                // clip id -> times started
};

// The report as a few lines for the test log.
std::string Summary(const Report& report);

// printf into a string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// An input as the log lists it; `on` names what a mouse input aims at.
std::string Describe(const ui::InputEvent& input, const std::string& on);

// The last events, for the failure text. Read from the watchdog's thread
// too, hence the lock.
class EventLog {
 public:
  EventLog();
  void Add(std::int64_t event, std::int64_t virtualMs, const std::string& text);
  // `what` happened at this point of the run, followed by the last events.
  std::string Where(std::uint64_t seed, std::int64_t event, int program, std::int64_t virtualMs,
                    const std::string& what);

 private:
  std::mutex mutex_;
  std::deque<std::string> lines_;
  const std::size_t size_;
};

}  // namespace random_player
