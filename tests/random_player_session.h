#pragma once
// A seeded random player for the whole game on the headless backend. It
// clicks, moves the mouse and presses and holds keys on whatever screen is in
// front, lets the virtual clock run, and after every event checks what must
// always hold; when the program ends (YES on the exit screen) it starts a new
// one and plays on. A failure names the seed, the event and the last events.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/headless_backend.h"

namespace random_player {

// The headless backend as the player drives it (input can arrive late, see
// PumpLate). Clips are recorded by number and not decoded, which would take
// most of a long run's time.
class PlayerBackend : public ui::HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void PlayWave(std::span<const std::uint8_t> wave) override;

  // The clips (61..76) started since the last call; 0 for bytes that are
  // none of the nine.
  std::vector<int> TakeClips();
  std::size_t PendingClips() const { return clips_.size(); }

 private:
  std::vector<int> clips_;
};

// How long to play: both counts must be reached.
struct Budget {
  std::int64_t events = 0;     // inputs and clock steps
  std::int64_t virtualMs = 0;  // time on the virtual clock, all programs together
};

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

// Plays with `seed` on a display of widthPixels x heightPixels until the
// budget is spent or a check fails.
Report Play(std::uint64_t seed, int widthPixels, int heightPixels, const Budget& budget);

// The report as a few lines for the test log.
std::string Summary(const Report& report);

}  // namespace random_player
