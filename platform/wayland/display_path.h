#pragma once
// Which way the game reaches the desktop: its own Wayland window where a
// Wayland compositor answers and offers what the window needs (also when
// DISPLAY names XWayland beside it), else its own X11 window as on any X
// desktop. SDL_VIDEODRIVER=wayland or x11 chooses one (any other name is
// refused); a compositor that refuses the window leaves the game to X when
// there is an X display.

#include <memory>

#include "platform/ui/desktop_backend.h"

namespace ui {

enum class DisplayPath {
  Wayland,         // the native backend, and nothing else
  X11,             // the X11 backend, on the display DISPLAY names
  WaylandThenX11,  // the native backend where the compositor takes it, else X11
  Unknown,         // SDL_VIDEODRIVER names neither
};

// The path the environment asks for: SDL_VIDEODRIVER, WAYLAND_DISPLAY (or
// the default wayland-0 in XDG_RUNTIME_DIR; set to nothing, none), DISPLAY.
DisplayPath ChooseDisplayPath();

// The backend the path leads to; one that is not Ok says why.
std::unique_ptr<DesktopBackend> OpenDesktop(const WindowSettings& settings);

}  // namespace ui
