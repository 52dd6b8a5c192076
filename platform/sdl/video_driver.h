#pragma once
// Which of SDL's video drivers the game starts, and why none started. The
// driver is chosen from the environment before SDL starts, so that SDL tries
// only the one that can show the game: a driver tried for nothing (Wayland's
// without a runtime folder) talks on the terminal before the game can say
// what is wrong. What the libraries write there while SDL starts is held
// back, and used for the reason where it gives one. The reasons are one line
// each, in the player's words.

#include <functional>
#include <string>

namespace ui::video {

// Chooses the driver and starts SDL's video with it: the one
// SDL_VIDEODRIVER names, X11 when DISPLAY names a display (also under
// Wayland, through XWayland), else Wayland's when WAYLAND_DISPLAY names one.
// `beforeX11` runs just before SDL starts its X11 driver, what the
// libraries write meanwhile held back as well. Empty when it is up;
// otherwise why no window can be opened.
std::string Start(const std::function<void()>& beforeX11);

// A screen of this depth in bits, on which SDL cannot draw.
std::string UnsupportedDepth(int depth);

// Whether SDL runs its Wayland driver: there the compositor keeps the
// window full screen, and SDL draws only through a renderer.
bool OnWayland();

// Why a window could not be made (`what`: "SDL could not create it", "SDL
// cannot draw in it"), with the cause SDL gives; where it gives none, what
// was tried and what to do.
std::string WindowRefused(const std::string& what, const std::string& sdlError);

}  // namespace ui::video
