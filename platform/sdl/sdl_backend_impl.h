#pragma once
// The SDL backend's state, shared by its files, one a job: sdl_backend.cpp
// (start and end), sdl_window.cpp (the window on its monitor), sdl_input.cpp
// (SDL's events as the game's input), sdl_wait.cpp (the sleep until input or
// a timer), sdl_frame.cpp (the frame, what is sent of it and put back).

#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/sound_thread.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/x11_monitors.h"
#include "platform/sdl/x11_window.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/geometry.h"
#include "platform/ui/held_pixels.h"

namespace ui {

class App;

struct SdlBackend::Impl {
  bool videoUp = false;
  SDL_Window* window = nullptr;
  int scale = 1;  // physical pixels per layout pixel, each way
  int width = 0;  // the layout's size
  int height = 0;
  // Where the layout's top-left corner is on the window: a window whose size
  // is no whole multiple of the scale shows the layout centred.
  int physicalOriginX = 0;
  int physicalOriginY = 0;
  // The frame is composed straight on the window surface when that holds
  // 32-bit pixels; otherwise here, and converted over.
  Bitmap staging;
  bool direct = false;
  SDL_Surface* lastSurface = nullptr;  // the surface the last frame was composed on
  bool surfaceLost = true;             // the window got a new size since
  bool edgesBlackened = false;         // the strips beside the layout were cleared, not yet shown
  // On X the server paints the window's black background wherever the game
  // draws nothing (x11::SetBlackBackground): the game writes and sends only
  // what its screens draw. Elsewhere the frame's background is filled black
  // and sent like the rest.
  bool serverBackground = false;
  bool windowDrawn = false;  // something was sent since the window was last wholly cleared
  // Which layout pixels the surface holds as the frame has them: where it
  // does not, the window shows the black background and the surface's pixels
  // are left alone (never written, so never resident, or left over from an
  // earlier screen).
  HeldPixels held;
  std::vector<SDL_Rect> physicalBackground;  // shown as background since the last present, off X
  std::vector<SDL_Rect> physicalExposed;     // uncovered rectangles of the window to put back
  int xFd = -1;                              // the X connection, which the game sleeps on
  x11::FrameSender sender;                   // small changes, sent along that connection
  bool displayQuiet = false;                 // the last wait ended with nothing from the display
  std::vector<SDL_Rect> physicalShown;       // the window's rectangles of the frame being presented
  // A request to end is let in only while the game sleeps on the display
  // (see HoldRequestsToEnd); this is the thread's mask for that sleep.
  bool endHeld = false;
  sigset_t sleepMask{};

  // The pointer stands in the middle of the layout pixel under it.
  float PointerX(int physicalX) const {
    return PixelCentreToTwips(std::clamp(FloorDiv(physicalX - physicalOriginX, scale), 0, width - 1));
  }
  float PointerY(int physicalY) const {
    return PixelCentreToTwips(std::clamp(FloorDiv(physicalY - physicalOriginY, scale), 0, height - 1));
  }
  static int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

  bool cursorVisible = true;
  Bitmap icon;  // the window's icon, set once the first frame is up
  bool firstFrameShown = false;
  // Sound: the desktop's sound server, or else SDL's audio device, reached
  // on the sound thread after the first frame is on screen; the game's
  // thread only hands clips over (platform/audio/sound_thread.h).
  std::unique_ptr<SoundThread> sound;
  bool exiting = false;  // the program ends with this backend

  std::string problem;  // why no window could be opened
  // On Wayland the compositor keeps the window full screen on its output;
  // on X the game puts it on its monitor, and asks the window manager for
  // the full-screen state.
  bool fullScreenBySdl = false;
  x11::Area askedFor;  // the monitor the window was last put on
  // Where the window belongs: where it opened, or where the window manager
  // or the player last put it. Without a window manager the game leaves a
  // monitor that goes for the nearest one, and comes back when it returns.
  x11::Area home;
  void OpenWindow(const std::string& title);
  bool CreateWindow(const std::string& title, const x11::Area& place);
  void FollowWindowSize();
  void FitDesktop();
  void FollowScreenChange();
  void KeepFullScreen();
  void FinishStartUp();
  void ApplyIcon();
  void Translate(App& app, const SDL_Event& event);
  bool TakeHeld(App& app);
  bool DisplayHasNews(std::int64_t us);
  bool DisplayHasNews(std::span<pollfd> fds, std::int64_t us);
  void ReadDisplay(App& app);
  void HoldRequestsToEnd();
  void LetInRequestsToEnd();
  // The window's physical pixels that show the layout pixels `r`.
  SDL_Rect ToPhysical(const PixelRect& r) const {
    return {physicalOriginX + r.x * scale, physicalOriginY + r.y * scale, r.w * scale, r.h * scale};
  }
  void FillBlack(SDL_Surface* surface, const PixelRect& r) const {
    SDL_Rect at = ToPhysical(r);
    SDL_FillRect(surface, &at, SDL_MapRGB(surface->format, 0, 0, 0));
  }
  void LetGo(const PixelRect& r);
  void PutBack(const SDL_Rect& physicalArea);
  void Send(SDL_Surface* surface, std::vector<SDL_Rect>& rects);
};

}  // namespace ui
