#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/audio/sdl_audio.h"
#include "platform/audio/sound_system.h"
#include "platform/audio/sound_thread.h"
#include "platform/sdl/video_driver.h"
#include "platform/sdl/x11_monitors.h"
#include "platform/sdl/x11_window.h"
#include "platform/ui/app.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"

namespace ui {

namespace {

// Up to this many physical pixels a frame's change is sent along the display
// connection (64 KiB: the mascot's face at any scale, a banner or a lit
// button at the smaller ones); past it, through shared memory, which the
// server takes in one go where a larger write would cross the connection in
// pieces, each a wake-up of both ends.
constexpr long long kSentAlongPixels = 128 * 128;

int ShiftBits(Uint16 mod) {
  int bits = 0;
  if (mod & KMOD_SHIFT) bits |= keys::kShiftBit;
  if (mod & KMOD_CTRL) bits |= keys::kCtrlBit;
  if (mod & KMOD_ALT) bits |= keys::kAltBit;
  return bits;
}

int ButtonBit(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return keys::kLeftButton;
    case SDL_BUTTON_RIGHT:
      return keys::kRightButton;
    case SDL_BUTTON_MIDDLE:
      return keys::kMiddleButton;
    default:
      return 0;
  }
}

int HeldButtons(Uint32 state) {
  int bits = 0;
  if (state & SDL_BUTTON_LMASK) bits |= keys::kLeftButton;
  if (state & SDL_BUTTON_RMASK) bits |= keys::kRightButton;
  if (state & SDL_BUTTON_MMASK) bits |= keys::kMiddleButton;
  return bits;
}

// Keys by their place on the keyboard: runs of places whose codes follow one
// another, then single keys. The keypad digits are matched by place so that
// they play the board whether Num Lock is on or off.
struct PlaceRun {
  SDL_Scancode first, last;
  int firstKey;
};
constexpr PlaceRun kPlaceRuns[] = {
    {SDL_SCANCODE_A, SDL_SCANCODE_Z, keys::kA},
    {SDL_SCANCODE_1, SDL_SCANCODE_9, keys::kDigit1},
    {SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_9, keys::kNumpad1},
    {SDL_SCANCODE_F1, SDL_SCANCODE_F12, keys::kF1},
    {SDL_SCANCODE_F13, SDL_SCANCODE_F24, keys::kF13},
};

struct PlaceKey {
  SDL_Scancode place;
  int key;
};
constexpr PlaceKey kPlaceKeys[] = {
    {SDL_SCANCODE_0, keys::kDigit0},
    {SDL_SCANCODE_KP_0, keys::kNumpad0},
    {SDL_SCANCODE_RETURN, keys::kEnter},
    {SDL_SCANCODE_RETURN2, keys::kEnter},
    {SDL_SCANCODE_KP_ENTER, keys::kEnter},
    {SDL_SCANCODE_ESCAPE, keys::kEscape},
    {SDL_SCANCODE_SPACE, keys::kSpace},
    {SDL_SCANCODE_LEFT, keys::kLeft},
    {SDL_SCANCODE_UP, keys::kUp},
    {SDL_SCANCODE_RIGHT, keys::kRight},
    {SDL_SCANCODE_DOWN, keys::kDown},
    {SDL_SCANCODE_BACKSPACE, keys::kBackspace},
    {SDL_SCANCODE_TAB, keys::kTab},
    {SDL_SCANCODE_LSHIFT, keys::kShift},
    {SDL_SCANCODE_RSHIFT, keys::kShift},
    {SDL_SCANCODE_LCTRL, keys::kControl},
    {SDL_SCANCODE_RCTRL, keys::kControl},
    {SDL_SCANCODE_LALT, keys::kAlt},
    {SDL_SCANCODE_RALT, keys::kAlt},
    {SDL_SCANCODE_PAUSE, keys::kPause},
    {SDL_SCANCODE_CAPSLOCK, keys::kCapsLock},
    {SDL_SCANCODE_PAGEUP, keys::kPageUp},
    {SDL_SCANCODE_PAGEDOWN, keys::kPageDown},
    {SDL_SCANCODE_END, keys::kEnd},
    {SDL_SCANCODE_HOME, keys::kHome},
    {SDL_SCANCODE_PRINTSCREEN, keys::kPrintScreen},
    {SDL_SCANCODE_INSERT, keys::kInsert},
    {SDL_SCANCODE_DELETE, keys::kDelete},
    {SDL_SCANCODE_LGUI, keys::kLeftSystem},
    {SDL_SCANCODE_RGUI, keys::kRightSystem},
    {SDL_SCANCODE_APPLICATION, keys::kMenu},
    {SDL_SCANCODE_KP_MULTIPLY, keys::kNumpadMultiply},
    {SDL_SCANCODE_KP_PLUS, keys::kNumpadPlus},
    {SDL_SCANCODE_KP_MINUS, keys::kNumpadMinus},
    {SDL_SCANCODE_KP_PERIOD, keys::kNumpadPeriod},
    {SDL_SCANCODE_KP_DIVIDE, keys::kNumpadDivide},
    {SDL_SCANCODE_NUMLOCKCLEAR, keys::kNumLock},
    {SDL_SCANCODE_SCROLLLOCK, keys::kScrollLock},
    {SDL_SCANCODE_SEMICOLON, keys::kSemicolon},
    {SDL_SCANCODE_EQUALS, keys::kEquals},
    {SDL_SCANCODE_COMMA, keys::kComma},
    {SDL_SCANCODE_MINUS, keys::kMinus},
    {SDL_SCANCODE_PERIOD, keys::kPeriod},
    {SDL_SCANCODE_SLASH, keys::kSlash},
    {SDL_SCANCODE_GRAVE, keys::kGrave},
    {SDL_SCANCODE_LEFTBRACKET, keys::kLeftBracket},
    {SDL_SCANCODE_BACKSLASH, keys::kBackslash},
    {SDL_SCANCODE_NONUSHASH, keys::kBackslash},
    {SDL_SCANCODE_RIGHTBRACKET, keys::kRightBracket},
    {SDL_SCANCODE_APOSTROPHE, keys::kApostrophe},
    {SDL_SCANCODE_NONUSBACKSLASH, keys::kExtraBackslash},
};

// The two lists above as one table by place; 0 for a key the game never gets.
constexpr std::array<int, SDL_NUM_SCANCODES> kKeyOfPlace = [] {
  std::array<int, SDL_NUM_SCANCODES> table{};
  for (const PlaceRun& run : kPlaceRuns) {
    for (int place = run.first; place <= run.last; ++place) table[place] = run.firstKey + (place - run.first);
  }
  for (const PlaceKey& k : kPlaceKeys) table[k.place] = k.key;
  return table;
}();

int VirtualKeyByPlace(SDL_Scancode code) { return code >= 0 && code < SDL_NUM_SCANCODES ? kKeyOfPlace[code] : 0; }

// Letters follow the keyboard layout (A is where the layout puts A); every
// other key goes by place, and so do the letters of a layout without Latin
// letters. A letter's place that the layout gives to punctuation (Dvorak's
// quote where Q is) is no letter at all.
int VirtualKey(const SDL_Keysym& key) {
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return keys::kA + (key.sym - SDLK_a);
  const bool letterPlace = key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z;
  if (letterPlace && key.sym < 0x80) return 0;
  return VirtualKeyByPlace(key.scancode);
}

// CLOCK_MONOTONIC, to the microsecond: timers fall due on time, not on the
// millisecond below it.
std::int64_t MonotonicUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

}  // namespace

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
  // Which layout pixels the surface holds as the frame has them, row by row:
  // where it does not, the window shows the black background and the
  // surface's pixels are left alone (never written, so never resident, or
  // left over from an earlier screen).
  std::vector<bool> held;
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
  void OpenWindow(const std::string& title);
  bool CreateWindow(const std::string& title, const x11::Area& place);
  void FollowWindowSize();
  void FitDesktop();
  void FinishStartUp();
  void ApplyIcon();
  void Translate(App& app, const SDL_Event& event);
  bool TakeHeld(App& app);
  bool DisplayHasNews(std::int64_t us);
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
  void Hold(std::span<const PixelRect> changed);
  void LetGo(const PixelRect& r);
  void PutBack(const SDL_Rect& physicalArea);
  void Send(SDL_Surface* surface, std::vector<SDL_Rect>& rects);
};

// SDL's handler for a request to end (SIGTERM when the desktop logs out,
// SIGINT from a terminal) only notes it, and the quit is queued when SDL next
// reads the display. One that came while a frame was drawn, or that went to
// another of the game's threads, would so wait for the display's next news,
// which a game waiting for a move or a cheering mascot may never get. So the
// requests are held back in every thread (threads started later inherit the
// mask) and let in only by the sleep on the display, which they end; that
// counts as news, and the read that follows turns it into the quit.
void SdlBackend::Impl::HoldRequestsToEnd() {
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGTERM);
  sigaddset(&held, SIGINT);
  endHeld = pthread_sigmask(SIG_BLOCK, &held, &sleepMask) == 0;
}

// Back to the mask the game started with, while SDL's handler is still up to
// take a request that came meanwhile.
void SdlBackend::Impl::LetInRequestsToEnd() {
  if (std::exchange(endHeld, false)) pthread_sigmask(SIG_SETMASK, &sleepMask, nullptr);
}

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
  problem = video::Start();
  if (!problem.empty()) return;
  videoUp = true;
  // The plain window surface: a renderer would map OpenGL for nothing. SDL's
  // Wayland driver has no plain surface, and draws only through a renderer.
  fullScreenBySdl = video::OnWayland();
  if (!fullScreenBySdl) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

  // The player's monitor: the one under the pointer.
  const x11::Desktop desktop = x11::ReadDesktop();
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
  x11::MarkFullScreen(window);
  serverBackground = x11::SetBlackBackground(window);
  // Before it is shown: a window SDL cannot draw in is not shown at all.
  if (!SDL_GetWindowSurface(window)) return false;
  SDL_ShowWindow(window);
  FollowWindowSize();
  xFd = x11::ConnectionFd(window);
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
// size of the monitor it is now on, where no window manager has done so
// already. Asked once for each place: a window manager that keeps the window
// elsewhere has the last word.
void SdlBackend::Impl::FitDesktop() {
  if (!window || fullScreenBySdl) return;
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &w, &h);
  const std::vector<x11::Monitor> monitors = x11::MonitorsAround(window);
  const int on = x11::MonitorHolding(monitors, {x, y, w, h});
  if (on < 0) return;
  const x11::Area& monitor = monitors[on].area;
  if (monitor == x11::Area{x, y, w, h} || monitor == askedFor) return;
  askedFor = monitor;
  SDL_SetWindowPosition(window, monitor.x, monitor.y);
  SDL_SetWindowSize(window, monitor.width, monitor.height);
  x11::RequestFullScreen(window);
  FollowWindowSize();
}

void SdlBackend::Impl::Translate(App& app, const SDL_Event& event) {
  InputEvent input;
  switch (event.type) {
    case SDL_QUIT:
      app.RequestEnd();
      return;
    case SDL_AUDIODEVICEREMOVED:
      // Headphones unplugged: the next clip goes to the new default device.
      if (!event.adevice.iscapture) sound->OutputRemoved(event.adevice.which);
      return;
    case SDL_AUDIODEVICEADDED:
      // A device plugged in may be the new default; devices listed at start
      // arrive here too and change nothing.
      if (!event.adevice.iscapture) sound->OutputAdded(static_cast<int>(event.adevice.which));
      return;
    case SDL_DISPLAYEVENT:
      FitDesktop();
      app.MarkDirty();
      return;
    case SDL_WINDOWEVENT:
      // Back from another program: the cursor is again as the game wants it.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || event.window.event == SDL_WINDOWEVENT_ENTER ||
          event.window.event == SDL_WINDOWEVENT_SHOWN) {
        SDL_ShowCursor(cursorVisible ? SDL_ENABLE : SDL_DISABLE);
      }
      // A new size: the frame follows it, and the next screen that loads
      // lays itself out for it.
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) FollowWindowSize();
      if (event.window.event == SDL_WINDOWEVENT_MOVED) FitDesktop();
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        app.MarkDirty();
      } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_RESTORED ||
                 event.window.event == SDL_WINDOWEVENT_SHOWN) {
        // Uncovered, where SDL read the news: the frame held is put back whole.
        if (serverBackground && !surfaceLost) {
          PutBack(ToPhysical({0, 0, width, height}));
        } else {
          app.MarkDirty();
        }
      }
      return;
    case SDL_MOUSEMOTION:
      input.kind = InputEvent::Kind::MouseMove;
      input.x = PointerX(event.motion.x);
      input.y = PointerY(event.motion.y);
      input.button = HeldButtons(event.motion.state);
      input.shift = ShiftBits(SDL_GetModState());
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      input.kind = event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp;
      input.x = PointerX(event.button.x);
      input.y = PointerY(event.button.y);
      input.button = ButtonBit(event.button.button);
      input.shift = ShiftBits(SDL_GetModState());
      if (input.button == 0) return;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // A held key's repeats arrive as further key downs, as the game expects.
      input.kind = event.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
      input.key = VirtualKey(event.key.keysym);
      input.shift = ShiftBits(event.key.keysym.mod);
      if (input.key == 0) return;
      break;
    default:
      return;
  }
  app.Post(input);
}

SdlBackend::SdlBackend(const WindowSettings& settings) : impl_(std::make_unique<Impl>()) {
  impl_->OpenWindow(settings.title);
  // The desktop's mixer shows the game by its title, its icon by the
  // program's name (as its menu entry does), and what its stream plays.
  const MixerLabel label{settings.title, program_invocation_short_name, "Sound effects"};
  // SDL_AUDIODRIVER (or the same hint set in the program) names the sound
  // system: a server's, or another that keeps the servers out.
  impl_->sound = std::make_unique<SoundThread>(
      std::make_unique<SdlAudio>(), SoundServers(SoundSystemNamed(SDL_GetHint(SDL_HINT_AUDIODRIVER)), label));
  // The icon goes on with the first frame.
  if (impl_->window && settings.icon.physicalWidth > 0 && settings.icon.physicalHeight > 0) impl_->icon = settings.icon;
}

void SdlBackend::PrepareToExit() { impl_->exiting = true; }

bool SdlBackend::SoundDeviceOpen() { return impl_->sound->DeviceOpen(10); }

SdlBackend::~SdlBackend() {
  // Closing an open device waits for SDL's audio thread to play out two
  // buffers; at the end of the program it is only silenced, and goes with
  // the process. A sound thread still waiting on the sound system is left
  // to it, and SDL's audio with it.
  const bool leaveAudio = !impl_->sound->End(impl_->exiting);
  impl_->sender.Forget();
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  impl_->LetInRequestsToEnd();
  if (impl_->videoUp) leaveAudio ? SDL_QuitSubSystem(SDL_INIT_VIDEO) : SDL_Quit();
}

bool SdlBackend::Ok() const { return impl_->window != nullptr; }

const std::string& SdlBackend::Problem() const { return impl_->problem; }

int SdlBackend::DisplayLayoutWidth() const { return impl_->width; }

int SdlBackend::DisplayLayoutHeight() const { return impl_->height; }

int SdlBackend::DisplayScale() const { return impl_->scale; }

std::int64_t SdlBackend::NowUs() { return MonotonicUs(); }

void SdlBackend::PollInput(App& app) {
  Impl& d = *impl_;
  if (d.xFd < 0) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) d.Translate(app, event);
    return;
  }
  d.TakeHeld(app);
  // Right after a wait that found the display quiet there is no need to look
  // again: the loop polls as soon as it wakes.
  const bool lookedJustNow = std::exchange(d.displayQuiet, false);
  if (!lookedJustNow && d.DisplayHasNews(0)) d.ReadDisplay(app);
}

void SdlBackend::WaitInput(App& app, std::int64_t deadlineUs) {
  SDL_Event event;
  if (impl_->xFd >= 0) {
    // On X the wait is one sleep on the display connection, to the
    // microsecond: a tick is woken once, not at the millisecond below its
    // time and again for the rest. (SDL's own wait sleeps on the same
    // connection, in whole milliseconds.) What SDL already holds, such as a
    // sound device's news from its thread, is taken without a sleep.
    Impl& d = *impl_;
    x11::Flush(d.window);  // the frame just presented, and whatever else was asked
    if (d.TakeHeld(app)) return;
    d.displayQuiet = !d.DisplayHasNews(deadlineUs < 0 ? -1 : std::max<std::int64_t>(0, deadlineUs - NowUs()));
    if (!d.displayQuiet) d.ReadDisplay(app);
    return;
  }
  bool got = false;
  if (deadlineUs < 0) {
    got = SDL_WaitEvent(&event) != 0;
  } else {
    // SDL sleeps in whole milliseconds: it sleeps the ones below the due
    // time, and the rest, less than one, is slept here.
    const std::int64_t waitMs = (deadlineUs - NowUs()) / 1000;
    got = waitMs > 0 ? SDL_WaitEventTimeout(&event, static_cast<int>(std::min<std::int64_t>(waitMs, INT_MAX))) != 0
                     : SDL_PollEvent(&event) != 0;
    const std::int64_t restUs = deadlineUs - NowUs();
    if (!got && restUs > 0) {
      const timespec rest{0, static_cast<long>(std::min<std::int64_t>(restUs, 999'999)) * 1000};
      nanosleep(&rest, nullptr);
    }
  }
  if (got) impl_->Translate(app, event);
  PollInput(app);
}

// Hands the events SDL has queued to the app, without asking the display for
// more; true when there were any.
bool SdlBackend::Impl::TakeHeld(App& app) {
  SDL_Event event;
  bool any = false;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    Translate(app, event);
    any = true;
  }
  return any;
}

// Sleeps until the display sends something or `us` have passed: for ever
// when `us` is negative; when 0, only looks. True when there is something to
// read. (A sleep comes after a flush, which sends what the game asked of the
// display and takes in what the display sent meanwhile.) A timer's tick with
// nothing from the display so costs no look into the connection by SDL, which
// takes a dozen reads. A request to end, let in only during this sleep,
// counts as news too: SDL turns it into a quit when it next reads.
bool SdlBackend::Impl::DisplayHasNews(std::int64_t us) {
  if (x11::EventsQueued(window)) return true;
  pollfd watch{xFd, POLLIN, 0};
  const timespec wait{static_cast<time_t>(std::max<std::int64_t>(us, 0) / 1'000'000),
                      static_cast<long>(std::max<std::int64_t>(us, 0) % 1'000'000) * 1000};
  return ppoll(&watch, 1, us < 0 ? nullptr : &wait, endHeld ? &sleepMask : nullptr) != 0;
}

// SDL reads the display and queues what it means; the app gets it all. What
// was uncovered is put back first, from the frame held, rectangle by
// rectangle.
void SdlBackend::Impl::ReadDisplay(App& app) {
  if (serverBackground) {
    physicalExposed.clear();
    x11::TakeExposes(window, physicalExposed);
    for (const SDL_Rect& r : physicalExposed) PutBack(r);
  }
  SDL_PumpEvents();
  TakeHeld(app);
}

// The frame is composed in the window's physical pixels, straight on its
// surface where that holds 32-bit pixels; each layout pixel is scale x scale
// of them, the layout centred.
Backend::Frame SdlBackend::FrameCanvas() {
  Impl& d = *impl_;
  if (!d.window) return {};
  SDL_Surface* surface = SDL_GetWindowSurface(d.window);
  if (!surface) return {};
  const int physicalWidth = d.width * d.scale, physicalHeight = d.height * d.scale;
  if (surface->w < d.physicalOriginX + physicalWidth || surface->h < d.physicalOriginY + physicalHeight) return {};
  const bool fresh = d.surfaceLost || surface != d.lastSurface;
  d.surfaceLost = false;
  d.lastSurface = surface;
  const Uint32 format = surface->format->format;
  d.direct = surface->pitch % 4 == 0 && !SDL_MUSTLOCK(surface) &&
             (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888);
  if (fresh) {
    // Nothing of the surface is the frame yet.
    d.held.assign(static_cast<std::size_t>(d.width) * d.height, false);
    d.physicalBackground.clear();
    if (d.serverBackground) {
      // The window shows black wherever the new frame draws nothing, the
      // strips at its edges included.
      if (std::exchange(d.windowDrawn, false)) x11::ClearToBackground(d.window, {0, 0, surface->w, surface->h});
    } else if (d.physicalOriginX > 0 || d.physicalOriginY > 0) {
      // The strips the layout leaves at the window's edges stay black.
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
      d.edgesBlackened = true;
    }
  }
  if (d.direct) {
    d.staging = Bitmap();
    const int physicalStride = surface->pitch / 4;
    auto* origin = static_cast<std::uint32_t*>(surface->pixels) +
                   static_cast<std::ptrdiff_t>(d.physicalOriginY) * physicalStride + d.physicalOriginX;
    return {Canvas(physicalWidth, physicalHeight, physicalStride, origin, d.scale), fresh};
  }
  if (d.staging.physicalWidth != physicalWidth || d.staging.physicalHeight != physicalHeight ||
      d.staging.scale != d.scale) {
    d.staging = Bitmap(physicalWidth, physicalHeight);
    d.staging.scale = d.scale;
  }
  return {Canvas(d.staging), fresh};
}

// On X the server shows the background: the surface is let go there,
// untouched, and the server clears the window where it showed anything of
// the frame. Elsewhere the surface is blackened and sent.
void SdlBackend::ShowBackground(const PixelRect& r) {
  Impl& d = *impl_;
  SDL_Surface* surface = d.window ? SDL_GetWindowSurface(d.window) : nullptr;
  const PixelRect inside = Intersect(r, {0, 0, d.width, d.height});
  if (!surface || surface != d.lastSurface || inside.Empty()) return;
  if (!d.serverBackground) {
    d.FillBlack(surface, inside);
    d.physicalBackground.push_back(d.ToPhysical(inside));
    return;
  }
  d.LetGo(inside);
}

void SdlBackend::Impl::LetGo(const PixelRect& r) {
  PixelRect shown;
  for (int y = r.y; y < r.y + r.h; ++y) {
    const auto row = held.begin() + static_cast<std::ptrdiff_t>(y) * width;
    const auto first = std::find(row + r.x, row + r.x + r.w, true);
    if (first == row + r.x + r.w) continue;
    const auto last = std::find(std::make_reverse_iterator(row + r.x + r.w), std::make_reverse_iterator(first), true);
    const int x0 = static_cast<int>(first - row), x1 = static_cast<int>(last.base() - row);
    std::fill(row + x0, row + x1, false);
    shown = Union(shown, {x0, y, x1 - x0, 1});
  }
  if (!shown.Empty()) x11::ClearToBackground(window, ToPhysical(shown));
}

void SdlBackend::Impl::Hold(std::span<const PixelRect> changed) {
  for (const PixelRect& c : changed) {
    for (int y = c.y; y < c.y + c.h; ++y) {
      const auto row = held.begin() + static_cast<std::ptrdiff_t>(y) * width;
      std::fill(row + c.x, row + c.x + c.w, true);
    }
  }
}

// Puts back the held frame inside `physicalArea` of the window, where the
// server has painted the background: each run of held pixels along a row of
// the layout, runs of the same columns on rows that follow one another joined.
void SdlBackend::Impl::PutBack(const SDL_Rect& physicalArea) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface || surface != lastSurface || held.empty()) return;
  const int s = scale;
  const PixelRect inLayout =
      Intersect(PixelRect{FloorDiv(physicalArea.x - physicalOriginX, s), FloorDiv(physicalArea.y - physicalOriginY, s),
                          (physicalArea.w + s - 1) / s + 1, (physicalArea.h + s - 1) / s + 1},
                PixelRect{0, 0, width, height});
  if (inLayout.Empty()) return;
  std::vector<PixelRect> runs, open, row;
  for (int y = inLayout.y; y <= inLayout.y + inLayout.h; ++y) {
    row.clear();
    for (int x = inLayout.x; y < inLayout.y + inLayout.h && x < inLayout.x + inLayout.w; ++x) {
      if (!held[static_cast<std::size_t>(y) * width + x]) continue;
      if (!row.empty() && row.back().x + row.back().w == x) {
        ++row.back().w;
      } else {
        row.push_back({x, y, 1, 1});
      }
    }
    // A run that goes on below with the same columns grows; the others end.
    std::vector<PixelRect> going;
    for (PixelRect& r : row) {
      auto same = std::find_if(open.begin(), open.end(), [&](const PixelRect& o) { return o.x == r.x && o.w == r.w; });
      if (same != open.end()) {
        r = {same->x, same->y, same->w, same->h + r.h};
        open.erase(same);
      }
      going.push_back(r);
    }
    runs.insert(runs.end(), open.begin(), open.end());
    open.swap(going);
  }
  std::vector<SDL_Rect> rects;
  for (const PixelRect& r : runs) {
    SDL_Rect at = ToPhysical(r), visible;
    if (SDL_IntersectRect(&at, &physicalArea, &visible)) rects.push_back(visible);
  }
  Send(surface, rects);
}

// A small change (the mascot's face, a banner, a lit button) goes along the
// display connection, with the flush that starts the wait after every
// present; a large one, such as a new screen, through SDL's shared memory at
// once.
void SdlBackend::Impl::Send(SDL_Surface* surface, std::vector<SDL_Rect>& rects) {
  if (rects.empty()) return;
  windowDrawn = true;
  long long area = 0;
  for (const SDL_Rect& r : rects) area += static_cast<long long>(r.w) * r.h;
  const int count = static_cast<int>(rects.size());
  if (area > kSentAlongPixels || !sender.Send(window, surface, rects.data(), count)) {
    SDL_UpdateWindowSurfaceRects(window, rects.data(), count);
  }
}

void SdlBackend::Present(std::span<const PixelRect> changed) {
  Impl& d = *impl_;
  if (!d.window) return;
  SDL_Surface* surface = SDL_GetWindowSurface(d.window);
  if (!surface || surface != d.lastSurface) return;  // composed for a surface that is gone
  const bool copy = !d.direct;
  if (copy && SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  std::vector<SDL_Rect>& physicalShown = d.physicalShown;
  physicalShown.clear();
  std::vector<PixelRect> inside;
  for (const PixelRect& c : changed) {
    const PixelRect r = Intersect(c, {0, 0, d.width, d.height});
    if (r.Empty()) continue;
    const SDL_Rect at = d.ToPhysical(r);
    if (copy) {
      // The staging frame's rectangle, converted to the surface's format.
      const std::uint32_t* src = &d.staging.PhysicalAt(r.x * d.scale, r.y * d.scale);
      auto* dst = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(at.y) * surface->pitch +
                  static_cast<std::ptrdiff_t>(at.x) * surface->format->BytesPerPixel;
      SDL_ConvertPixels(at.w, at.h, SDL_PIXELFORMAT_ARGB8888, src, d.staging.physicalWidth * 4, surface->format->format,
                        dst, surface->pitch);
    }
    physicalShown.push_back(at);
    inside.push_back(r);
  }
  if (copy && SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (d.serverBackground) {
    d.Hold(inside);
  } else {
    physicalShown.insert(physicalShown.end(), d.physicalBackground.begin(), d.physicalBackground.end());
    d.physicalBackground.clear();
  }
  if (d.edgesBlackened) {
    physicalShown.assign(1, SDL_Rect{0, 0, surface->w, surface->h});
    d.edgesBlackened = false;
  }
  d.Send(surface, physicalShown);
  if (!d.firstFrameShown) d.FinishStartUp();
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

void SdlBackend::PlayWave(std::span<const std::uint8_t> wave) { impl_->sound->Play(wave); }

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
