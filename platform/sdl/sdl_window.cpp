// The window: opened borderless over the player's monitor, kept on the
// monitor it is on, and finished once its first frame is up.

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "platform/sdl/sdl_backend_impl.h"
#include "platform/sdl/video_driver.h"

namespace ui {

void SdlBackend::Impl::OpenWindow(const std::string& title) {
  // The game keeps running, full size, behind another program (Alt+Tab),
  // and a game that waits for a move need not keep the screen saver away.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The click that brings the game back from another program counts like
  // any other: SDL would drop a press that comes with the focus.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (!title.empty()) SDL_SetHint(SDL_HINT_APP_NAME, title.c_str());
  // SDL would ask the session bus only for an input method (IBus), which a
  // game that takes no text does without, and libdbus would launch a bus
  // where there is none: SDL gets none (SDL 2.26 has no hint for it).
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  // Before SDL's X11 driver starts: it chains its own handler to this one and
  // puts this one back when it ends, while its last requests are answered.
  x11::SurviveStrayWindowErrors();
  HoldRequestsToEnd();  // before SDL or the sound start a thread
  // The game's own connection, through which the monitors are read below, is
  // made first: where the server has no RandR, SDL is told to leave it alone
  // (libXrandr would keep a record for SDL's connection that it never frees).
  x11::DesktopConnection connection;
  problem = video::Start([&] {
    if (connection.Connect() && connection.LacksRandr()) SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
  });
  if (!problem.empty()) return;
  videoUp = true;
  // The plain window surface: a renderer would map OpenGL for nothing. SDL's
  // Wayland driver has no plain surface, and draws only through a renderer.
  fullScreenBySdl = video::OnWayland();
  if (!fullScreenBySdl) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

  // The player's monitor: the one under the pointer.
  const x11::Desktop desktop = connection.Read();
  const int monitor = x11::MonitorForNewWindow(desktop.monitors, desktop.pointer);
  if (monitor < 0) {
    problem = std::string("the display shows no screen to open it on: ") + SDL_GetError();
    return;
  }
  const x11::Area place = desktop.monitors[monitor].area;
  if (CreateWindow(title, place)) return;
  if (!window) {
    problem = video::WindowRefused("SDL could not create it", SDL_GetError());
    return;
  }
  // SDL draws only at 15, 16, 24 or 32 bits: on a screen of 30 or 8 bits the
  // window is made again with a visual of 8 bits a colour, where the screen
  // has one.
  const std::string error = SDL_GetError();
  const int depth = x11::ScreenDepth(window);
  const unsigned long visual = x11::TrueColorVisual(window);
  SDL_DestroyWindow(window);
  window = nullptr;
  if (visual) {
    SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, std::to_string(visual).c_str());
    if (CreateWindow(title, place)) return;
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
  }
  const bool drawable = depth == 0 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
  problem = drawable ? video::WindowRefused("SDL cannot draw in it", error) : video::UnsupportedDepth(depth);
}

// A borderless window the monitor's size, at its place, shows its first
// frame far sooner than SDL's full-screen modes, which wait for the window
// manager. The window manager's full-screen state goes on before the window
// is mapped, so that it is mapped over the whole monitor, panels included,
// without waiting. Resizable, so that no window manager holds it to its
// first size when the desktop changes. On Wayland, where a window has no
// place of its own, SDL asks the compositor for full screen. False, with
// `window` left for a look at its screen, when SDL cannot draw in it.
bool SdlBackend::Impl::CreateWindow(const std::string& title, const x11::Area& place) {
  const Uint32 fullScreen = fullScreenBySdl ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
  window = SDL_CreateWindow(title.c_str(), place.x, place.y, place.width, place.height,
                            SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | fullScreen);
  if (!window) return false;
  askedFor = place;
  home = place;
  x11::NameWindow(window, title);
  x11::MarkFullScreen(window);
  serverBackground = x11::SetBlackBackground(window);
  // Before it is shown: a window SDL cannot draw in is not shown at all.
  if (!SDL_GetWindowSurface(window)) return false;
  SDL_ShowWindow(window);
  FollowWindowSize();
  xFd = x11::ConnectionFd(window);
  x11::WatchScreenChanges(window);
  // Without an X connection SDL sleeps in its own waits, reading the display
  // every few milliseconds: it sees a request to end on its own.
  if (xFd < 0) LetInRequestsToEnd();
  SDL_StopTextInput();
  return true;
}

// The layout follows the window: the window manager sizes a full-screen
// window to its monitor, also when the monitor's resolution changes.
void SdlBackend::Impl::FollowWindowSize() {
  int physicalWidth = 0, physicalHeight = 0;
  SDL_GetWindowSize(window, &physicalWidth, &physicalHeight);
  if (physicalWidth <= 0 || physicalHeight <= 0) return;
  scale = WholeScaleFor(physicalWidth, physicalHeight);
  width = physicalWidth / scale;
  height = physicalHeight / scale;
  physicalOriginX = (physicalWidth - width * scale) / 2;
  physicalOriginY = (physicalHeight - height * scale) / 2;
  surfaceLost = true;
}

// The desktop changed (a monitor came or went, a resolution changed), or
// the window was moved (to another monitor): the window takes the place and
// size of the monitor it belongs on, where no window manager has done so
// already. That is the monitor it was put on (by the window manager, the
// player, or at its start), else, that monitor gone, the one nearest to it:
// a monitor off for a moment, as while xrandr sets a new mode, takes the
// game back when it comes on again. Asked once for each place: a window
// manager that keeps the window elsewhere has the last word.
void SdlBackend::Impl::FitDesktop() {
  if (!window || fullScreenBySdl) return;
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &w, &h);
  const x11::Area now{x, y, w, h};
  if (now != askedFor) home = now;
  const std::vector<x11::Monitor> monitors = x11::MonitorsAround(window);
  const int on = x11::MonitorHolding(monitors, home);
  if (on < 0) return;
  const x11::Area& monitor = monitors[on].area;
  if (monitor == now || monitor == askedFor) return;
  askedFor = monitor;
  SDL_SetWindowPosition(window, monitor.x, monitor.y);
  SDL_SetWindowSize(window, monitor.width, monitor.height);
  x11::RequestFullScreen(window);
  FollowWindowSize();
}

// The screen's configuration changed. A window manager gives its windows
// their new places, which SDL passes on as the window's own news; without
// one nothing moves the window off a monitor that is switched off or made
// smaller, and the game moves it itself.
void SdlBackend::Impl::FollowScreenChange() {
  if (!x11::WindowManagerRuns(window)) FitDesktop();
}

// The game has the focus again. A window manager that took it out of full
// screen when another window got the focus (i3 does, for a window on the
// same workspace, and leaves the game tiled when it comes back) is asked
// once more, once each time the focus comes back: one that refuses has the
// last word.
void SdlBackend::Impl::KeepFullScreen() {
  if (!window || fullScreenBySdl || !firstFrameShown) return;
  if (!x11::InFullScreenState(window)) x11::RequestFullScreen(window);
}

// What the first screen asked for while it was being drawn is done once its
// frame is up: the window's icon, raising it, the cursor, the first clip.
// None of it may hold back the first frame.
void SdlBackend::Impl::FinishStartUp() {
  firstFrameShown = true;
  // A window manager that let the state set before mapping pass is asked
  // again; one that honoured it changes nothing.
  x11::RequestFullScreen(window);
  SDL_RaiseWindow(window);
  ApplyIcon();
  if (!cursorVisible) SDL_ShowCursor(SDL_DISABLE);
  sound->FirstFrameShown();
}

void SdlBackend::SetCursorVisible(bool visible) {
  impl_->cursorVisible = visible;
  if (impl_->firstFrameShown) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlBackend::Impl::ApplyIcon() {
  if (icon.physicalWidth <= 0) return;
  if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels.data(), icon.physicalWidth, icon.physicalHeight,
                                                          32, icon.physicalWidth * 4, SDL_PIXELFORMAT_ARGB8888)) {
    SDL_SetWindowIcon(window, s);
    SDL_FreeSurface(s);
  }
  icon = Bitmap();
}

}  // namespace ui
