#include "platform/wayland/display_path.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/sdl/sdl_backend.h"
#include "platform/wayland/wayland_backend.h"

namespace ui {

namespace {

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// A Wayland display to try: one named, or the default one, wayland-0, where
// a compositor has made its socket. WAYLAND_DISPLAY set to nothing names none.
bool WaylandDisplayThere() {
  if (Named("WAYLAND_SOCKET")) return true;
  const char* named = std::getenv("WAYLAND_DISPLAY");
  if (named) return *named != '\0';
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat socket {};
  return stat((std::string(runtime) + "/wayland-0").c_str(), &socket) == 0 && S_ISSOCK(socket.st_mode);
}

}  // namespace

DisplayPath ChooseDisplayPath() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && *driver) {
    if (strcasecmp(driver, "wayland") == 0) return DisplayPath::Wayland;
    return DisplayPath::X11;  // x11, or any other of SDL's drivers: SDL takes it
  }
  if (!WaylandDisplayThere()) return DisplayPath::X11;
  return Named("DISPLAY") ? DisplayPath::WaylandThenX11 : DisplayPath::Wayland;
}

std::unique_ptr<DesktopBackend> OpenDesktop(const WindowSettings& settings) {
  const DisplayPath path = ChooseDisplayPath();
  if (path != DisplayPath::X11) {
    auto wayland = std::make_unique<WaylandBackend>(settings);
    if (wayland->Ok() || path == DisplayPath::Wayland) return wayland;
    // Gone before SDL starts: it holds requests to end in its own way.
    wayland.reset();
  }
  return std::make_unique<SdlBackend>(settings);
}

}  // namespace ui
