#include "platform/x11/x11_backend.h"

#include <X11/XKBlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/audio/pulse_player.h"
#include "platform/audio/sdl_audio.h"
#include "platform/sdl_library/sdl_library.h"
#include "platform/x11/x11_backend_impl.h"

namespace ui {

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// What Xlib writes on the terminal while it connects is held back: an X
// server's reason for refusing the game becomes part of the game's own
// line, and anything written on a start that succeeds is passed on.
class HeldOutput {
 public:
  HeldOutput() {
    // The terminal and the pipe's ends are kept above the standard
    // descriptors, so that none of them becomes one (and then is replaced
    // when the terminal is given back).
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (saved_ < 0) return;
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

// A request about a window that has just gone is no reason to stop the
// game, and neither is shared memory the server cannot reach (a display
// across the network): Xlib would print the error and exit. Other errors go
// to the handler before.
XErrorHandler previousHandler = nullptr;
bool trappingErrors = false;
bool errorTrapped = false;

constexpr int kHostOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

int OnXError(Display* display, XErrorEvent* error) {
  if (trappingErrors) {
    errorTrapped = true;
    return 0;
  }
  // The focus asked for a window that is not viewable yet is not taken.
  if (error->error_code == BadWindow || error->request_code == X_SetInputFocus) return 0;
  return previousHandler ? previousHandler(display, error) : 0;
}

}  // namespace

// Reaches the X server; false, with the reason in `problem`, when it cannot.
bool X11Backend::Impl::Connect() {
  const std::string named = Variable("DISPLAY");
  if (named.empty()) {
    problem = Variable("WAYLAND_DISPLAY").empty()
                  ? "no display is named (neither DISPLAY nor WAYLAND_DISPLAY is set); start the game from the "
                    "desktop, or set DISPLAY"
                  : "no display is named (DISPLAY is not set); start the game from the desktop, or set DISPLAY";
    return false;
  }
  HeldOutput held;
  display = XOpenDisplay(nullptr);
  const std::string said = held.Release();
  if (!display) {
    if (const std::string reason = FirstLine(said); !reason.empty()) {
      problem =
          "the display \"" + named + "\" named in DISPLAY refused the game (" + reason + "); may this user use it?";
    } else {
      problem = "the display \"" + named +
                "\" named in DISPLAY cannot be reached; is its X server running, and may this user use it?";
    }
    return false;
  }
  if (!said.empty() && write(STDERR_FILENO, said.data(), said.size()) < 0) problem.clear();
  if (XErrorHandler previous = XSetErrorHandler(OnXError); previous != OnXError) previousHandler = previous;
  screen = DefaultScreen(display);
  root = RootWindow(display, screen);
  randr = x11::HasRandr(display);
  return ChooseVisual();
}

// The game composes 32-bit pixels with 8 bits each of red, green and blue:
// the screen's own visual where it has them, else one of depth 24 or 32 (on
// a screen of 30 bits), with a colour map of its own.
bool X11Backend::Impl::ChooseVisual() {
  auto fits = [](const Visual* v) {
    return v && v->c_class == TrueColor && v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 && v->blue_mask == 0xFF;
  };
  const int screenDepth = DefaultDepth(display, screen);
  if (fits(DefaultVisual(display, screen)) && (screenDepth == 24 || screenDepth == 32)) {
    visual = DefaultVisual(display, screen);
    depth = screenDepth;
    black = BlackPixel(display, screen);
    return true;
  }
  for (int d : {24, 32}) {
    XVisualInfo wanted{};
    wanted.screen = screen;
    wanted.depth = d;
    wanted.c_class = TrueColor;
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(display, VisualScreenMask | VisualDepthMask | VisualClassMask, &wanted, &count);
    for (int i = 0; found && i < count && !visual; ++i) {
      if (fits(found[i].visual)) {
        visual = found[i].visual;
        depth = d;
      }
    }
    if (found) XFree(found);
    if (visual) break;
  }
  if (!visual) {
    problem = "the display's colour depth of " + std::to_string(screenDepth) +
              " bits is not supported; run the desktop at 24 bits";
    return false;
  }
  colormap = XCreateColormap(display, root, visual, AllocNone);
  // Opaque black: a visual of depth 32 holds alpha in the top byte.
  black = depth == 32 ? 0xFF000000UL : 0;
  return true;
}

X11Backend::X11Backend(const WindowSettings& settings) : impl_(std::make_unique<Impl>()) {
  Impl& d = *impl_;
  // SDL runs only the sound device here, loaded after the first frame. The
  // game takes requests to end itself; SDL, finding the game's handlers in
  // place, puts up none.
  d.title = settings.title;
  // SDL would ask the session bus only for what a game without SDL's video
  // does without, and libdbus would launch a bus where there is none: SDL
  // gets none (SDL 2.26 has no hint for it). The screen reader took the
  // desktop's address before.
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  d.endRequests.Hold();  // before the sound or SDL start a thread
  if (!d.Connect()) return;
  // The player's monitor: the one under the pointer.
  const std::vector<x11::Monitor> monitors = x11::Monitors(d.display, d.randr);
  const int monitor = x11::MonitorForNewWindow(monitors, d.randr ? x11::Pointer(d.display) : std::nullopt);
  if (monitor < 0 || !d.OpenWindow(settings.title, monitors[monitor].area)) return;
  if (settings.icon.physicalWidth > 0 && settings.icon.physicalHeight > 0) d.icon = settings.icon;
  // The desktop's mixer shows the game by its title, its icon by the
  // program's name (as its menu entry does), and what its stream plays.
  // SDL takes its sound driver from the environment (the game sets it no
  // other way), read here without loading SDL.
  const StreamLabel label{settings.title, program_invocation_short_name, "Sound effects"};
  d.sound = std::make_unique<SoundThread>(std::make_unique<SdlAudio>(),
                                          SoundServers(std::getenv(SDL_HINT_AUDIODRIVER), label));
}

X11Backend::~X11Backend() {
  Impl& d = *impl_;
  // At the end of the program an open device is only silenced and goes with
  // the process; a sound thread still waiting on the sound system is left
  // to it, and SDL's audio with it.
  const bool leaveAudio = d.sound && !d.sound->End(d.exiting);
  if (d.display) {
    d.FreeImage();
    if (d.gc) XFreeGC(d.display, d.gc);
    if (d.blankCursor) XFreeCursor(d.display, d.blankCursor);
    if (d.window) XDestroyWindow(d.display, d.window);
    if (d.colormap) XFreeColormap(d.display, d.colormap);
    XCloseDisplay(d.display);
  }
  d.endRequests.LetIn();
  if (d.sdlEventsUp && !leaveAudio) sdl::Lib().SDL_Quit();
}

bool X11Backend::Ok() const { return impl_->problem.empty() && impl_->window != 0; }

const std::string& X11Backend::Problem() const { return impl_->problem; }

void X11Backend::PrepareToExit() { impl_->exiting = true; }

bool X11Backend::SoundDeviceOpen() { return impl_->sound && impl_->sound->DeviceOpen(10); }

bool X11Backend::SharedMemory() const { return impl_->shared; }

unsigned long X11Backend::WindowId() const { return impl_->window; }

int X11Backend::DisplayLayoutWidth() const { return impl_->width; }

int X11Backend::DisplayLayoutHeight() const { return impl_->height; }

int X11Backend::DisplayScale() const { return impl_->scale; }

void X11Backend::PlayWave(std::span<const std::uint8_t> wave) {
  if (impl_->sound) impl_->sound->Play(wave);
}

// The frame's pixels: shared with the server where it can reach the game's
// memory (asked once, with a round trip for its answer), else the game's
// own, sent along the connection. Fresh pages are black until written.
bool X11Backend::Impl::MakeImage() {
  FreeImage();
  if (physicalWidth <= 0 || physicalHeight <= 0) return false;
  // The server reads shared pixels as they lie: only in the game's order.
  if (sharedUsable < 0) sharedUsable = XShmQueryExtension(display) && ImageByteOrder(display) == kHostOrder ? 1 : 0;
  const auto w = static_cast<unsigned>(physicalWidth), h = static_cast<unsigned>(physicalHeight);
  if (sharedUsable) {
    image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &shm, w, h);
    if (image) {
      shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * h, IPC_CREAT | 0600);
      void* at = shm.shmid >= 0 ? shmat(shm.shmid, nullptr, 0) : nullptr;
      // shmat's failure is the address -1.
      if (at && reinterpret_cast<std::intptr_t>(at) != -1) {
        shm.shmaddr = static_cast<char*>(at);
        image->data = shm.shmaddr;
        shm.readOnly = True;
        trappingErrors = true;
        errorTrapped = false;
        const bool attached = XShmAttach(display, &shm);
        XSync(display, False);
        trappingErrors = false;
        // Gone as soon as both ends let go of it.
        shmctl(shm.shmid, IPC_RMID, nullptr);
        if (attached && !errorTrapped) {
          shared = true;
          MadeFor(w, h);
          return true;
        }
        shmdt(shm.shmaddr);
      } else if (shm.shmid >= 0) {
        shmctl(shm.shmid, IPC_RMID, nullptr);
      }
      image->data = nullptr;
      XDestroyImage(image);
      image = nullptr;
    }
    sharedUsable = 0;
  }
  ownPixels.assign(static_cast<std::size_t>(w) * h, 0);
  image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                       reinterpret_cast<char*>(ownPixels.data()), w, h, 32, static_cast<int>(w * 4));
  if (!image) return false;
  // The game's pixels are in the host's order; Xlib turns them round for a
  // server of the other.
  image->byte_order = kHostOrder;
  shared = false;
  MadeFor(w, h);
  return true;
}

// The image covers the whole window until it is shaped.
void X11Backend::Impl::MadeFor(unsigned w, unsigned h) {
  madeForWidth = static_cast<int>(w);
  madeForHeight = static_cast<int>(h);
  imageX = imageY = 0;
}

// The image over the same pixels covering `area` of the window, its rows
// one after another from the pixels' start: what was composed in the image
// before is lost unless it covered an area of the same size. The shared
// pages written for the image before are given back, black again, so that
// only the pages the new image writes stay resident.
bool X11Backend::Impl::ShapeImage(const XRectangle& area) {
  if (!image || area.width == 0 || area.height == 0 || area.x < 0 || area.y < 0 || area.x + area.width > madeForWidth ||
      area.y + area.height > madeForHeight) {
    return false;
  }
  if (image->width != area.width || image->height != area.height) {
    char* pixels = image->data;
    XImage* shaped = shared ? XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, pixels, &shm,
                                              area.width, area.height)
                            : XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, pixels,
                                           area.width, area.height, 32, area.width * 4);
    if (!shaped) return false;
    shaped->byte_order = image->byte_order;
    if (shared) {
      madvise(pixels, static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(image->height),
              MADV_REMOVE);
    }
    image->data = nullptr;  // the pixels stay, under the new image
    XDestroyImage(image);
    image = shaped;
  }
  imageX = area.x;
  imageY = area.y;
  return true;
}

void X11Backend::Impl::FreeImage() {
  if (!image) return;
  if (shared) {
    XShmDetach(display, &shm);
    shmdt(shm.shmaddr);
    shared = false;
  }
  image->data = nullptr;  // the pixels are the segment's or the game's own
  XDestroyImage(image);
  image = nullptr;
  ownPixels.clear();
}

// What the first screen asked for while it was being drawn is done once its
// frame is up: full screen asked again, the window raised, its icon, the
// cursor, held keys' repeats told apart, the sound and SDL's event queue,
// where SDL tells of the sound devices. None of it may hold back the first
// frame.
void X11Backend::Impl::FinishStartUp() {
  firstFrameShown = true;
  RequestFullScreen();
  Raise();
  // Without a window manager nothing gives the window the keyboard's focus:
  // the keys would go wherever the pointer is.
  if (!WindowManagerRuns()) XSetInputFocus(display, window, RevertToParent, CurrentTime);
  ApplyIcon();
  ApplyCursor();
  // A held key repeats as further presses, without releases between them.
  Bool detectable = False;
  XkbSetDetectableAutoRepeat(display, True, &detectable);
  XFlush(display);
  if (sdl::Load()) {
    if (!title.empty()) sdl::Lib().SDL_SetHint(SDL_HINT_APP_NAME, title.c_str());
    sdlEventsUp = sdl::Lib().SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
  }
  if (sound) sound->FirstFrameShown();
}

}  // namespace ui
