#include "platform/sdl/video_driver.h"

#include <SDL.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <vector>

namespace ui::video {

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// SDL_VIDEODRIVER holds one driver's name or a list of them, separated by
// commas; SDL takes them in any case.
std::vector<std::string> NamedDrivers() {
  std::vector<std::string> names;
  const std::string list = Variable("SDL_VIDEODRIVER");
  for (std::size_t start = 0; start <= list.size();) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    if (comma > start) names.push_back(list.substr(start, comma - start));
    start = comma + 1;
  }
  return names;
}

bool Known(const std::string& name) {
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    if (strcasecmp(SDL_GetVideoDriver(i), name.c_str()) == 0) return true;
  }
  return false;
}

std::string KnownList() {
  std::string list;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) list += (i ? ", " : "") + std::string(SDL_GetVideoDriver(i));
  return list;
}

// The one driver SDL is to start, "" when SDL_VIDEODRIVER names several.
std::string Wanted() {
  const std::vector<std::string> named = NamedDrivers();
  if (named.empty()) return Variable("DISPLAY").empty() ? "wayland" : "x11";
  if (named.size() > 1) return "";
  std::string one = named.front();
  for (char& c : one) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return one;
}

std::string NoDisplay(const char* unset) {
  return std::string("no display is named (") + unset + "); start the game from the desktop, or set DISPLAY";
}

// What the libraries write on the terminal while SDL connects to the
// display is held back: an X server's reason for refusing the game, which
// libxcb writes there, becomes part of the game's own line, and anything
// written on a start that succeeds is passed on.
class HeldOutput {
 public:
  HeldOutput() {
    // The terminal and the pipe's ends are kept above the standard
    // descriptors: one of them free (closed by whoever started the game)
    // would otherwise be taken by a pipe end here, and then by the X
    // connection, which giving the terminal back would replace.
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (saved_ < 0) return;  // no terminal to hold
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
      Forget();
      return;
    }
    const int readEnd = fcntl(ends[0], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int writeEnd = fcntl(ends[1], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(ends[0]);
    close(ends[1]);
    if (readEnd >= 0 && writeEnd >= 0 && dup2(writeEnd, STDERR_FILENO) >= 0) {
      held_ = readEnd;
    } else {
      if (readEnd >= 0) close(readEnd);
      Forget();
    }
    if (writeEnd >= 0) close(writeEnd);
  }
  ~HeldOutput() { Release(); }
  HeldOutput(const HeldOutput&) = delete;
  HeldOutput& operator=(const HeldOutput&) = delete;

  // Gives the terminal back; what was written meanwhile.
  std::string Release() {
    if (held_ < 0) return "";
    dup2(saved_, STDERR_FILENO);
    Forget();
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(held_, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(held_);
    held_ = -1;
    return text;
  }

 private:
  void Forget() {
    close(saved_);
    saved_ = -1;
  }
  int saved_ = -1;
  int held_ = -1;
};

std::string FirstLine(const std::string& text) {
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string line = text.substr(start, end - start);
    if (line.find_first_not_of(" \t\r") != std::string::npos) return line;
    start = end + 1;
  }
  return "";
}

// Tells SDL which driver to start. Empty when SDL may start; otherwise why
// no window can be opened, and SDL must not start.
std::string ChooseDriver() {
  const std::vector<std::string> named = NamedDrivers();
  bool anyKnown = false;
  for (const std::string& name : named) anyKnown = anyKnown || Known(name);
  if (!named.empty() && !anyKnown) {
    return "the video driver \"" + Variable("SDL_VIDEODRIVER") +
           "\" named in SDL_VIDEODRIVER is unknown; unset SDL_VIDEODRIVER or name one of " + KnownList();
  }
  const std::string wanted = Wanted();
  if (named.empty()) {
    if (Variable("DISPLAY").empty() && Variable("WAYLAND_DISPLAY").empty()) {
      return NoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
    }
    // Over a set but empty SDL_VIDEODRIVER too.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, wanted.c_str(), SDL_HINT_OVERRIDE);
  }
  // libwayland finds a display by name only in the runtime folder, and says
  // so on the terminal when there is none.
  const std::string wayland = Variable("WAYLAND_DISPLAY");
  if (wanted == "wayland" && !wayland.starts_with('/') && Variable("XDG_RUNTIME_DIR").empty()) {
    return "the Wayland display \"" + (wayland.empty() ? std::string("wayland-0") : wayland) +
           "\" cannot be reached, as XDG_RUNTIME_DIR is not set; set it, or set DISPLAY";
  }
  // A full-screen window has no decorations to draw: SDL need not load
  // libdecor and its plugins, which talk on the terminal when they find none.
  SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
  return "";
}

std::string WhyNotStarted(const std::string& said) {
  const std::string wanted = Wanted();
  if (wanted == "x11") {
    const std::string display = Variable("DISPLAY");
    if (display.empty()) return NoDisplay("DISPLAY is not set");
    if (const std::string reason = FirstLine(said); !reason.empty()) {
      return "the display \"" + display + "\" named in DISPLAY refused the game (" + reason +
             "); may this user use it?";
    }
    return "the display \"" + display +
           "\" named in DISPLAY cannot be reached; is its X server running, and may this user use it?";
  }
  if (wanted == "wayland") {
    const std::string wayland = Variable("WAYLAND_DISPLAY");
    return "the Wayland display \"" + (wayland.empty() ? std::string("wayland-0") : wayland) +
           "\" cannot be reached; is its compositor running?";
  }
  return "the video driver named in SDL_VIDEODRIVER (\"" + Variable("SDL_VIDEODRIVER") +
         "\") did not start: " + SDL_GetError();
}

}  // namespace

std::string Start(const std::function<void()>& beforeX11) {
  if (std::string problem = ChooseDriver(); !problem.empty()) return problem;
  const bool x11 = Wanted() == "x11";
  // SDL's X11 driver always opens an X input method, for which Xlib reads
  // the locale's whole Compose table: most of SDL's start-up (49 M of its
  // 56 M instructions), for composed text that a game that takes no text
  // never uses. A table the player names is read as before. (Not for
  // Wayland's driver: xkbcommon cannot read /dev/null, and says so.) The
  // game starts no other program, which would inherit the empty table.
  if (x11) setenv("XCOMPOSEFILE", "/dev/null", 0);
  // Xlib reads a locale's description (3.2 M instructions) for each
  // character type it is asked under, and SDL's X11 driver asks under the
  // player's and again under the program's own: with the game's character
  // type the player's from the start, as any desktop program has it, one
  // read serves both. The game's own words that go through it are the
  // video drivers' names, in ASCII; the window's name is set again in the X
  // conventions' encodings (x11::NameWindow).
  if (x11) std::setlocale(LC_CTYPE, "");
  HeldOutput held;
  if (beforeX11 && x11) beforeX11();
  const bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
  const std::string said = held.Release();
  if (!started) return WhyNotStarted(said);
  if (!said.empty() && write(STDERR_FILENO, said.data(), said.size()) < 0) return "";
  return "";
}

bool OnWayland() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && strcasecmp(driver, "wayland") == 0;
}

std::string WindowRefused(const std::string& what, const std::string& sdlError) {
  if (sdlError.find_first_not_of(" \t\r\n") != std::string::npos) return what + ": " + sdlError;
  if (OnWayland()) {
    return what + " through SDL's Wayland driver, which gave no reason; set DISPLAY to use XWayland";
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  return what + " through SDL's " + (driver ? driver : "video") +
         " driver, which gave no reason; set SDL_VIDEODRIVER=x11 and DISPLAY to use an X display";
}

std::string UnsupportedDepth(int depth) {
  return "the display's colour depth of " + std::to_string(depth) +
         " bits is not supported; run the desktop at 24 bits";
}

}  // namespace ui::video
