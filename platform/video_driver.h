#pragma once
// Which of SDL's video drivers the game starts, and why none started. The
// driver is chosen from the environment before SDL starts, so that SDL tries
// only the one that can show the game: a driver tried for nothing (Wayland's
// without a runtime folder) talks on the terminal before the game can say
// what is wrong. The reasons are one line each, in the player's words.

#include <string>

namespace ui::video {

// Tells SDL which driver to start: the one SDL_VIDEODRIVER names, X11 when
// DISPLAY names a display (also under Wayland, through XWayland), else
// Wayland's when WAYLAND_DISPLAY names one. Empty when SDL may start;
// otherwise why no window can be opened, and SDL must not start.
std::string ChooseDriver();

// Why SDL's video did not start with the driver chosen.
std::string WhyNotStarted();

// A screen of this depth in bits, on which SDL cannot draw.
std::string UnsupportedDepth(int depth);

}  // namespace ui::video
