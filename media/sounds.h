#pragma once
// The game's clips by name: the built-in WAVE resource each id finds
// (assets/sounds/<id>.wav), and what starts it. Shift with a digit of the main
// row plays any of them, 1 to 9 in this order.

#include <cstdint>

namespace media::sounds {

// id  name             what starts it
inline constexpr std::int16_t kRefused = 61;    // a refused move, a click on a played cell, keypad 0 at the mascot
inline constexpr std::int16_t kMark = 64;       // a cross or a nought placed
inline constexpr std::int16_t kCheer = 67;      // a game's end, the mascot cheering (Timer2), a click on the mascot
inline constexpr std::int16_t kAbout = 70;      // ABOUT clicked, the credit hot spot
inline constexpr std::int16_t kChoice = 72;     // a play mode, a strength, or YES or NO chosen
inline constexpr std::int16_t kWait = 73;       // the WAIT screen shown
inline constexpr std::int16_t kAboutTune = 74;  // the about screen loaded
inline constexpr std::int16_t kReally = 75;     // the exit screen shown and closed
inline constexpr std::int16_t kHelp = 76;       // the help screen shown and closed

}  // namespace media::sounds
