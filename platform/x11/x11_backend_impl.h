#pragma once
// The X11 backend's state, shared by its files, one a job: x11_backend.cpp
// (start and end: the connection, the visual, the sound), x11_window.cpp
// (the window on its monitor, its names, full screen, the cursor and icon),
// x11_frame.cpp (the frame's pixels, what is sent of them and put back),
// x11_input.cpp (the server's events as the game's input), x11_keys.cpp (a
// key's code from the keymap) and x11_wait.cpp (the sleep).

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/sound_thread.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/end_requests.h"
#include "platform/ui/geometry.h"
#include "platform/ui/held_pixels.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_monitors.h"

namespace ui {

class App;

struct X11Backend::Impl {
  // --- the connection (x11_backend.cpp)
  Display* display = nullptr;
  int screen = 0;
  Window root = 0;
  Visual* visual = nullptr;  // TrueColor, 8 bits to a colour
  int depth = 0;
  Colormap colormap = 0;  // made for a visual other than the screen's own
  unsigned long black = 0;
  bool randr = false;
  int screenChangeEvent = 0;  // RandR's, 0 without it
  std::string problem;        // why no window could be opened
  bool Connect();
  bool ChooseVisual();

  // --- the window (x11_window.cpp)
  Window window = 0;
  // All asked for in one round trip, before the window is made.
  Atom wmProtocols = 0, wmDeleteWindow = 0, netWmPing = 0, netWmState = 0, netWmStateFullScreen = 0;
  Atom netWmName = 0, utf8String = 0;
  x11::Area placed;    // where the window is now, in the root's coordinates
  x11::Area askedFor;  // the monitor the window was last put on
  // Where the window belongs: where it opened, or where the window manager
  // or the player last put it. Without a window manager the game leaves a
  // monitor that goes for the nearest one, and comes back when it returns.
  x11::Area home;
  // The layout: its size, the scale (physical pixels per layout pixel) and
  // where its top-left corner lies on the window, centred.
  int scale = 1;
  int width = 0;
  int height = 0;
  int physicalWidth = 0;
  int physicalHeight = 0;
  int physicalOriginX = 0;
  int physicalOriginY = 0;
  bool sizeChanged = false;  // since the App was last told
  bool closeRequested = false;
  bool cursorVisible = true;
  Cursor blankCursor = 0;
  Bitmap icon;  // set once the first frame is up
  bool firstFrameShown = false;
  bool OpenWindow(const std::string& title, const x11::Area& place);
  void Name(const std::string& title);
  void FollowSize(int w, int h);
  void FitDesktop();
  void FollowScreenChange();
  void RequestFullScreen();
  bool InFullScreenState();
  bool WindowManagerRuns();
  void KeepFullScreen();
  void Raise();
  void ApplyCursor();
  void ApplyIcon();
  void FinishStartUp();

  // --- the frame (x11_frame.cpp)
  // The frame's physical pixels, in shared memory where the server takes
  // it (pages black until written) or else in the game's own, made for the
  // whole window. The image over them covers only the part of the window
  // the frame draws, at (imageX, imageY), its rows one after another: a
  // first frame that draws a picture in the middle of a large window
  // touches only the pages it writes, not two or three for each of its rows.
  XImage* image = nullptr;
  int imageX = 0;
  int imageY = 0;
  int madeForWidth = 0;  // the window's physical size the pixels were made for
  int madeForHeight = 0;
  XShmSegmentInfo shm{};
  bool shared = false;
  int sharedUsable = -1;  // whether the server takes shared memory; -1: not asked yet
  std::vector<std::uint32_t> ownPixels;
  GC gc = nullptr;
  bool frameLost = true;     // a new size: the next frame is composed afresh
  bool windowDrawn = false;  // something was sent since the window was last wholly cleared
  HeldPixels held;           // which layout pixels the window shows of the frame
  bool MakeImage();
  bool PixelsFit() const { return image && madeForWidth == physicalWidth && madeForHeight == physicalHeight; }
  void MadeFor(unsigned w, unsigned h);
  bool ShapeImage(const XRectangle& area);
  bool ImageHolds(const XRectangle& r) const {
    return r.x >= imageX && r.y >= imageY && r.x + r.width <= imageX + image->width &&
           r.y + r.height <= imageY + image->height;
  }
  void FreeImage();
  void LetGo(const PixelRect& r);
  void PutBack(const XRectangle& physicalArea);
  void Send(const std::vector<XRectangle>& rects);
  XRectangle ToPhysical(const PixelRect& r) const {
    return {static_cast<short>(physicalOriginX + r.x * scale), static_cast<short>(physicalOriginY + r.y * scale),
            static_cast<unsigned short>(r.w * scale), static_cast<unsigned short>(r.h * scale)};
  }

  // --- input (x11_input.cpp, x11_keys.cpp)
  // The keymap's names for the keys ("AE01"), by keycode; read at the first
  // key, and again when the keyboard's mapping changes.
  std::vector<std::array<char, 4>> keyNames;
  bool keyNamesRead = false;
  int xkbEvent = 0;  // XKB's event code, -1 without XKB
  void Translate(App& app, XEvent& event);
  int VirtualKey(const XKeyEvent& key);
  void ReadKeyNames();
  static int ShiftBits(unsigned state);
  static int ButtonBit(unsigned button);
  static int HeldButtons(unsigned state);
  float PointerX(int physicalX) const {
    return PixelCentreToTwips(std::clamp(FloorDiv(physicalX - physicalOriginX, scale), 0, width - 1));
  }
  float PointerY(int physicalY) const {
    return PixelCentreToTwips(std::clamp(FloorDiv(physicalY - physicalOriginY, scale), 0, height - 1));
  }
  static int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

  // --- the sleep (x11_wait.cpp)
  bool quietAfterSleep = false;  // the last sleep ended with nothing from the display
  EndRequests endRequests;       // let in only while the game sleeps
  void ReadDisplay(App& app);
  void Look(App& app, std::int64_t deadlineUs, bool sleep, std::span<WaitSource* const> sources);
  void HandOver(App& app);

  // --- sound: the desktop's sound server, or else SDL's audio device,
  // reached on the sound thread after the first frame (as on Wayland).
  std::unique_ptr<SoundThread> sound;
  bool sdlEventsUp = false;  // SDL's event queue, for the sound devices' news
  std::string title;         // the name SDL's sound drivers give the game, once SDL is loaded
  bool exiting = false;
  void TakeSoundNews();
};

}  // namespace ui
