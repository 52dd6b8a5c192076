// Where the video part of SDL_Init goes on the X display in DISPLAY: each
// part the game can do without is switched off in turn (by SDL's hints where
// it has one, else by the variable SDL reads), and SDL_Init(SDL_INIT_VIDEO)
// is timed in a fresh process each time, beside the time from exec to main
// (the dynamic loader mapping and relocating the shared libraries, the
// number of which is shown). The configurations take turns, a second
// apart; medians.
//
//   sdl_startup [--runs N]

#include <SDL.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Setting {
  const char* name;
  std::vector<const char*> variables;  // NAME=value, added for this configuration
  bool onBus = false;                  // timed only where there is a session bus
};

// The game's own hints come first in every configuration (SDL reads a hint's
// variable when no program has set it); the game keeps SDL off the session
// bus and Xlib off the locale's Compose table. With a bus, SDL on it is
// timed too (it looks for IBus there).
const char* const kNoBus = "DBUS_SESSION_BUS_ADDRESS=disabled:";
const char* const kNoCompose = "XCOMPOSEFILE=/dev/null";
const Setting kSettings[] = {
    {"as the game starts it", {kNoBus, kNoCompose}},
    {"SDL on the session bus (IBus looked for)", {kNoCompose}, true},
    {"the locale's Compose table read (XCOMPOSEFILE unset)", {kNoBus}},
    {"RandR off as well (SDL_VIDEO_X11_XRANDR=0)", {kNoBus, kNoCompose, "SDL_VIDEO_X11_XRANDR=0"}},
    {"no X input method as well (XMODIFIERS=@im=none)", {kNoBus, kNoCompose, "XMODIFIERS=@im=none"}},
};

// The starts are this far apart, so that the X server has done with one
// client before the next one connects.
constexpr timespec kGap{1, 0};

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

int SharedLibraries() {
  std::ifstream maps("/proc/self/maps");
  std::vector<std::string> seen;
  for (std::string line; std::getline(maps, line);) {
    const std::size_t slash = line.find('/');
    if (slash == std::string::npos || line.find(".so", slash) == std::string::npos) continue;
    const std::string path = line.substr(slash);
    if (std::find(seen.begin(), seen.end(), path) == seen.end()) seen.push_back(path);
  }
  return static_cast<int>(seen.size());
}

// In the child: the game's hints, then the one SDL_Init timed.
int TimeOnce(double execMs) {
  const double atMain = NowMs();
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  const int atStart = SharedLibraries();
  const double start = NowMs();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  const double took = NowMs() - start;
  std::printf("%.3f %.3f %d %d\n", atMain - execMs, took, atStart, SharedLibraries() - atStart);
  std::fflush(stdout);
  SDL_Quit();
  return 0;
}

struct Sample {
  double toMainMs, initMs;
  int libraries, loadedByInit;
};

bool Run(const char* self, const Setting& setting, Sample& out) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return false;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    unsetenv("XCOMPOSEFILE");
    for (const char* v : setting.variables) putenv(const_cast<char*>(v));
    const std::string execMs = std::to_string(NowMs());
    execl(self, self, "--once", execMs.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeEnds[1]);
  char text[64] = {};
  const ssize_t n = read(pipeEnds[0], text, sizeof text - 1);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return n > 0 &&
         std::sscanf(text, "%lf %lf %d %d", &out.toMainMs, &out.initMs, &out.libraries, &out.loadedByInit) == 4;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--once") == 0) return TimeOnce(std::atof(argv[2]));
  int runs = 15;
  if (argc > 2 && std::strcmp(argv[1], "--runs") == 0) runs = std::max(1, std::atoi(argv[2]));
  const std::size_t count = sizeof kSettings / sizeof kSettings[0];
  std::vector<std::vector<double>> ms(count), toMain(count);
  std::vector<Sample> last(count);
  // With no bus at all, libdbus would launch one for SDL.
  const bool bus = std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr;
  for (int run = 0; run < runs; ++run) {
    for (std::size_t i = 0; i < count; ++i) {
      if (kSettings[i].onBus && !bus) continue;
      Sample s{};
      nanosleep(&kGap, nullptr);
      if (!Run(argv[0], kSettings[i], s)) {
        std::fprintf(stderr, "sdl_startup: SDL_Init failed (%s)\n", kSettings[i].name);
        return 1;
      }
      ms[i].push_back(s.initMs);
      toMain[i].push_back(s.toMainMs);
      last[i] = s;
    }
  }
  std::printf(
      "| SDL's video start-up, %s, median of %d | exec to main, ms (libraries) | SDL_Init(VIDEO), ms | against "
      "as the game, ms | libraries SDL_Init maps |\n",
      bus ? "a session bus" : "no session bus", runs);
  std::printf("|---|---|---|---|---|\n");
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const double base = median(ms[0]);
  for (std::size_t i = 0; i < count; ++i) {
    if (ms[i].empty()) continue;
    std::printf("| %s | %.2f (%d) | %.2f | %+.2f | %d |\n", kSettings[i].name, median(toMain[i]), last[i].libraries,
                median(ms[i]), median(ms[i]) - base, last[i].loadedByInit);
  }
  return 0;
}
