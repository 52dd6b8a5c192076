// The least an SDL2 program of the game's kind does, as the baseline the
// game is measured against: a borderless window of the desktop's size drawn
// through its window surface, one black frame, then an idle loop that wakes
// every 200 ms and draws nothing. Each key press, and each click at its
// release (where the game acts on a click too), redraws a small square for
// the input-to-present baseline. Enter or closing the window quits.

#include <SDL.h>

#include <cstdint>

int main() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // As the game does: holding the screen saver off would send SDL through
  // D-Bus at start-up, which the game never does.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("bare", 0, 0, mode.w, mode.h, SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
  if (!window) return 1;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return 1;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window);

  SDL_Rect square{16, 16, 32, 32};
  bool lit = false;
  for (bool running = true; running;) {
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, 200)) continue;
    bool redraw = false;
    switch (event.type) {
      case SDL_QUIT:
        running = false;
        break;
      case SDL_KEYDOWN:
        if (event.key.keysym.scancode == SDL_SCANCODE_RETURN) running = false;
        redraw = true;
        break;
      case SDL_MOUSEBUTTONUP:
        redraw = true;
        break;
      default:
        break;
    }
    if (!running || !redraw) continue;
    lit = !lit;
    surface = SDL_GetWindowSurface(window);
    if (!surface) break;
    const std::uint8_t level = lit ? 200 : 40;
    SDL_FillRect(surface, &square, SDL_MapRGB(surface->format, level, level, level));
    SDL_UpdateWindowSurfaceRects(window, &square, 1);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
