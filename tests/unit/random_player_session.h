#pragma once
// A seeded random player for the whole game on the headless backend. It
// clicks, moves the mouse and presses and holds keys on whatever screen is in
// front, lets the virtual clock run, and after every event checks what must
// always hold; when the program ends (YES on the exit screen) it starts a new
// one and plays on. A failure names the seed, the event and the last events.
// The player's choices are in random_player_input.h, the checks in
// random_player_checks.h, the report in random_player_report.h.

#include <cstdint>

#include "tests/unit/random_player_program.h"
#include "tests/unit/random_player_report.h"

namespace random_player {

// How long to play: both counts must be reached.
struct Budget {
  std::int64_t events = 0;     // inputs and clock steps
  std::int64_t virtualMs = 0;  // time on the virtual clock, all programs together
};

// Plays with `seed` on a display of widthPixels x heightPixels until the
// budget is spent or a check fails.
Report Play(std::uint64_t seed, int widthPixels, int heightPixels, const Budget& budget);

}  // namespace random_player
