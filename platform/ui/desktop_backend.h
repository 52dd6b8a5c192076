#pragma once
// A backend that shows the game on a real desktop: it may fail to open its
// window, says why in one line, and is told when the program ends with it.
// The X11 backend and the Wayland backend are both one; main
// chooses which (platform/wayland/display_path.h).

#include <string>

#include "platform/ui/backend.h"
#include "platform/ui/bitmap.h"

namespace ui {

// What the desktop shows of the program: its window's title (also the name
// SDL gives the program) and icon (none when empty).
struct WindowSettings {
  std::string title;
  Bitmap icon;
};

class DesktopBackend : public Backend {
 public:
  // False when no window could be opened; the game then cannot run.
  virtual bool Ok() const = 0;
  // When not Ok, why: one line in the player's words, naming what is wrong
  // and, where it can, what to do.
  virtual const std::string& Problem() const = 0;
  // The program ends with this backend: an open sound device is then only
  // silenced, not closed, and goes with the process.
  virtual void PrepareToExit() = 0;
};

}  // namespace ui
