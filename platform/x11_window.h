#pragma once
// The window manager's full-screen state for the game's window, asked for
// through Xlib when SDL runs on X11 (EWMH _NET_WM_STATE_FULLSCREEN). A
// borderless window the desktop's size is not enough: a window manager with
// a panel places it below the panel. Under any other video driver these do
// nothing.

struct SDL_Window;

namespace ui::x11 {

// Puts the full-screen state on a window that is not mapped yet, so that the
// window manager maps it full screen; no round trip to the X server. False
// when the window is not an X11 window.
bool MarkFullScreen(SDL_Window* window);
// Asks the window manager to keep the mapped window in the full-screen
// state; a window manager that already has it there changes nothing.
void RequestFullScreen(SDL_Window* window);
// A request about a window that has just gone (SDL wakes its own waiting
// thread by sending an event to the game's window from a second connection,
// which can race with the window's end) is no reason to stop the game: Xlib
// would print the error and exit. Other errors go to the handler before.
// Installed before SDL's video starts, so that it also holds while SDL
// closes its connections at the end.
void SurviveStrayWindowErrors();
// The X connection's socket, to sleep on until the display has news for the
// game; -1 when the window is not an X11 window.
int ConnectionFd(SDL_Window* window);
// Whether Xlib already holds events read from the socket that SDL has not
// taken yet (a sleep on the socket would not see them).
bool EventsQueued(SDL_Window* window);

}  // namespace ui::x11
