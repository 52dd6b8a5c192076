#pragma once
// What the game asks of the X server itself, through Xlib, when SDL runs on
// X11: the window manager's full-screen state for the game's window (EWMH
// _NET_WM_STATE_FULLSCREEN; a borderless window the desktop's size is not
// enough, a window manager with a panel places it below the panel), the
// connection to sleep on, and small frames sent along it. Under any other
// video driver these do nothing. The window's background is black and
// painted by the server, so the game sends only what it draws.

#include <SDL_rect.h>

#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;
struct SDL_Window;

namespace ui::x11 {

// Names the window (WM_NAME) in the encodings the X conventions know, STRING
// or else COMPOUND_TEXT: SDL names it in the locale's own, which under a
// UTF-8 locale is no type that tools reading the name (xdotool) take.
// _NET_WM_NAME, which window managers show, stays SDL's; no round trip.
void NameWindow(SDL_Window* window, const std::string& title);
// Puts the full-screen state on a window that is not mapped yet, so that the
// window manager maps it full screen; no round trip to the X server. False
// when the window is not an X11 window.
bool MarkFullScreen(SDL_Window* window);
// Asks the window manager to keep the mapped window in the full-screen
// state; a window manager that already has it there changes nothing.
void RequestFullScreen(SDL_Window* window);
// Whether the window manager has the window in the full-screen state
// (_NET_WM_STATE holds _NET_WM_STATE_FULLSCREEN); a round trip. True when
// the window is not on X, where nothing can be asked.
bool InFullScreenState(SDL_Window* window);
// Whether a window manager runs on the window's screen: one owns the
// screen's WM_Sn selection (ICCCM). False when the window is not on X.
bool WindowManagerRuns(SDL_Window* window);
// A request about a window that has just gone (SDL wakes its own waiting
// thread by sending an event to the game's window from a second connection,
// which can race with the window's end) is no reason to stop the game: Xlib
// would print the error and exit. Other errors go to the handler before.
// Installed before SDL's video starts, so that it also holds while SDL
// closes its connections at the end.
void SurviveStrayWindowErrors();
// The depth in bits of the screen the window is on; 0 when the window is
// not an X11 window.
int ScreenDepth(SDL_Window* window);
// A visual of the window's screen that SDL can draw in when it cannot draw
// at the screen's own depth (30 or 8 bits): TrueColor with 8 bits for each
// of red, green and blue, of depth 24, else of depth 32 (whose other 8 bits,
// alpha, the game's opaque frames fill). Its id, or 0 when there is none.
unsigned long TrueColorVisual(SDL_Window* window);
// The X connection's socket, to sleep on until the display has news for the
// game; -1 when the window is not an X11 window.
int ConnectionFd(SDL_Window* window);
// Whether Xlib already holds events read from the socket that SDL has not
// taken yet (a sleep on the socket would not see them).
bool EventsQueued(SDL_Window* window);
// Sends the requests Xlib holds for the display, and takes into Xlib's queue
// the events that came in meanwhile.
void Flush(SDL_Window* window);
// Gives the window, before it is mapped, a black background that the X
// server paints itself wherever the game draws nothing: when it maps the
// window, when part of it is uncovered, and on ClearToBackground. False when
// the window is not an X11 window (its pixels are then all the game's).
bool SetBlackBackground(SDL_Window* window);
// Has the server paint the window's background over the rectangle (the
// window's physical pixels); leaves with the next Flush().
void ClearToBackground(SDL_Window* window, const SDL_Rect& physicalArea);
// Takes out of Xlib's queue, before SDL reads it, what has come in of what
// the game reads itself: where `exposed` is given, every Expose of the
// window, appending the uncovered rectangles (physical pixels) to it (the
// server has painted them black, and the game puts back what it draws
// there; Exposes that SDL reads itself arrive as its EXPOSED event, which
// names no rectangle); and the news that the screen's configuration changed
// (x11::WatchScreenChanges), which SDL does not read. True when it did.
bool TakeNews(SDL_Window* window, std::vector<SDL_Rect>* exposed);

// Shows a small change of the window's frame by sending its pixels inside
// the X requests themselves. SDL's update of the window surface puts the
// pixels from shared memory and then waits for the server to answer (it may
// not touch that memory again before the server has read it): a round trip,
// and a wake-up of the game, for each frame. A change the size of the
// mascot's face costs less sent along the connection, with no answer to wait
// for. Large changes are cheaper through shared memory, and go through SDL.
class FrameSender {
 public:
  FrameSender();
  ~FrameSender();
  FrameSender(const FrameSender&) = delete;
  FrameSender& operator=(const FrameSender&) = delete;

  // Puts the rectangles (physical pixels) of the window's surface to the
  // window; they leave with the next Flush(). False, having put nothing,
  // when the window is not on X or its surface is not laid out as the server
  // takes pixels.
  bool Send(SDL_Window* window, SDL_Surface* surface, const SDL_Rect* rects, int count);
  // Lets go of what it holds on the display; before the window goes.
  void Forget();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace ui::x11
