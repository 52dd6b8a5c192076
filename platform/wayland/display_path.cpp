#include "platform/wayland/display_path.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/wayland/wayland_backend.h"
#include "platform/x11/x11_backend.h"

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

// SDL_VIDEODRIVER holds one backend's name or a list of them, separated by
// commas, in any case; the first the game knows is taken.
std::vector<std::string> NamedDrivers(const std::string& list) {
  std::vector<std::string> names;
  for (std::size_t start = 0; start <= list.size();) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    if (comma > start) names.push_back(list.substr(start, comma - start));
    start = comma + 1;
  }
  return names;
}

// A desktop that could not be chosen: not Ok, and why.
class UnknownDesktop : public DesktopBackend {
 public:
  explicit UnknownDesktop(std::string problem) : problem_(std::move(problem)) {}
  bool Ok() const override { return false; }
  const std::string& Problem() const override { return problem_; }
  void PrepareToExit() override {}
  int DisplayLayoutWidth() const override { return 0; }
  int DisplayLayoutHeight() const override { return 0; }
  std::int64_t NowUs() override { return 0; }
  void PollInput(App&) override {}
  void WaitInput(App&, std::int64_t) override {}
  Frame FrameCanvas(const PixelRect&) override { return {}; }
  void ShowBackground(const PixelRect&) override {}
  void Present(std::span<const PixelRect>) override {}
  void SetCursorVisible(bool) override {}
  void PlayWave(std::span<const std::uint8_t>) override {}

 private:
  std::string problem_;
};

}  // namespace

DisplayPath ChooseDisplayPath() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && *driver) {
    for (const std::string& name : NamedDrivers(driver)) {
      if (strcasecmp(name.c_str(), "wayland") == 0) return DisplayPath::Wayland;
      if (strcasecmp(name.c_str(), "x11") == 0) return DisplayPath::X11;
    }
    return DisplayPath::Unknown;
  }
  if (!WaylandDisplayThere()) return DisplayPath::X11;
  return Named("DISPLAY") ? DisplayPath::WaylandThenX11 : DisplayPath::Wayland;
}

std::unique_ptr<DesktopBackend> OpenDesktop(const WindowSettings& settings) {
  const DisplayPath path = ChooseDisplayPath();
  if (path == DisplayPath::Unknown) {
    return std::make_unique<UnknownDesktop>(std::string("the video driver \"") + std::getenv("SDL_VIDEODRIVER") +
                                            "\" named in SDL_VIDEODRIVER is unknown; unset SDL_VIDEODRIVER or "
                                            "name one of x11, wayland");
  }
  if (path != DisplayPath::X11) {
    auto wayland = std::make_unique<WaylandBackend>(settings);
    if (wayland->Ok() || path == DisplayPath::Wayland) return wayland;
    // Gone before the X11 backend starts: each holds requests to end itself.
    wayland.reset();
  }
  return std::make_unique<X11Backend>(settings);
}

}  // namespace ui
