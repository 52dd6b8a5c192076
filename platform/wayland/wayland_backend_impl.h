#pragma once
// The Wayland backend's state, shared by its files, one a job:
// wayland_backend.cpp (start and end: the connection and its globals),
// wayland_window.cpp (the window, its size and scale on its output),
// wayland_frame.cpp (the buffers, what is drawn in them and sent),
// wayland_input.cpp (seats: the pointer, the keyboard, the cursor) and
// wayland_wait.cpp (the sleep, and requests to end let in only there).

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fractional-scale-v1-client-protocol.h"
#include "platform/audio/sound_thread.h"
#include "platform/ui/backend.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/end_requests.h"
#include "platform/ui/geometry.h"
#include "platform/ui/held_pixels.h"
#include "platform/ui/monotonic_clock.h"
#include "platform/wayland/wayland_backend.h"
#include "viewporter-client-protocol.h"
#include "xdg-shell-client-protocol.h"

struct wl_cursor_theme;

namespace ui {

class App;

// One of the compositor's outputs, as it describes itself.
struct WaylandOutput {
  WaylandBackend::Impl* owner = nullptr;
  std::uint32_t name = 0;  // the global's
  wl_output* output = nullptr;
  int scale = 1;  // its whole scale (a fractional one rounded up)
  int transform = WL_OUTPUT_TRANSFORM_NORMAL;
  int modeWidth = 0;  // its current mode, in physical pixels
  int modeHeight = 0;
};

// A frame in shared memory (XRGB: a pixel never written is black), and
// which of the frame's layout pixels it holds; everything else in it is
// black. `stale` is what changed in the frame since it last held it.
struct FrameBuffer {
  FrameBuffer() = default;
  ~FrameBuffer();
  FrameBuffer(const FrameBuffer&) = delete;
  FrameBuffer& operator=(const FrameBuffer&) = delete;

  wl_buffer* buffer = nullptr;
  std::uint32_t* pixels = nullptr;
  std::size_t bytes = 0;
  int physicalWidth = 0;
  int physicalHeight = 0;
  bool busy = false;  // the compositor has it and has not let it go yet
  HeldPixels held;
  Region stale;
};

// A seat of the compositor's, with its pointer and keyboard while it has
// them (devices come and go).
struct WaylandSeat {
  WaylandBackend::Impl* owner = nullptr;
  std::uint32_t name = 0;
  wl_seat* seat = nullptr;
  wl_pointer* pointer = nullptr;
  wl_keyboard* keyboard = nullptr;
  // The pointer, in the window's own units, while it is over the window.
  bool pointerInside = false;
  std::uint32_t enterSerial = 0;
  double pointerX = 0;
  double pointerY = 0;
  int buttons = 0;  // the game's bits of the buttons held
  // The keyboard's keymap from the compositor, and the state of its keys.
  xkb_keymap* keymap = nullptr;
  xkb_state* state = nullptr;
  int repeatRate = 25;  // keys a second; 0: no repeat
  int repeatDelayMs = 600;
  ~WaylandSeat();
};

struct WaylandBackend::Impl {
  // --- the connection and the compositor's globals (wayland_backend.cpp)
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wmBase = nullptr;
  wp_viewporter* viewporter = nullptr;
  wp_fractional_scale_manager_v1* fractionalManager = nullptr;
  std::vector<std::unique_ptr<WaylandOutput>> outputs;
  std::vector<std::unique_ptr<WaylandSeat>> seats;
  std::string displayName;  // as the player named it, for the messages
  std::string problem;      // why no window could be opened
  bool Connect();
  std::string ProtocolError() const;
  [[noreturn]] void ConnectionLost() const;

  // --- the window and its size (wayland_window.cpp)
  wl_surface* surface = nullptr;
  xdg_surface* xdgSurface = nullptr;
  xdg_toplevel* toplevel = nullptr;
  wp_viewport* viewport = nullptr;
  wp_fractional_scale_v1* fractional = nullptr;
  bool configured = false;  // the compositor has said the window's size once
  // The last toplevel configure: a size in the compositor's units (0: the
  // game's choice) and whether it is full screen.
  int askedWidth = 0;
  int askedHeight = 0;
  bool askedFullScreen = false;
  // The window's size in the compositor's units, and in physical pixels.
  int logicalWidth = 0;
  int logicalHeight = 0;
  int physicalWidth = 0;
  int physicalHeight = 0;
  int preferredScale120 = 0;               // the fractional scale the compositor asks for, 0 until it does
  std::vector<wl_output*> enteredOutputs;  // the outputs the window is shown on
  // How the buffer covers the window: at a whole scale of it, or through
  // the viewport.
  int bufferScale = 1;
  bool throughViewport = false;
  bool sizeToApply = true;  // the buffer scale or viewport changed since the last commit
  // The layout: its size, the scale (physical pixels per layout pixel) and
  // where its top-left corner lies on the buffer, centred.
  int scale = 1;
  int width = 0;
  int height = 0;
  int physicalOriginX = 0;
  int physicalOriginY = 0;
  bool sizeChanged = false;  // since the App was last told
  bool closeRequested = false;
  bool OpenWindow(const std::string& title);
  void FollowSize();
  void ApplySize();
  WaylandOutput* WindowOutput() const;
  WaylandOutput* OutputOf(const wl_output* output) const;
  int CursorScale() const;

  // --- the frame (wayland_frame.cpp)
  std::array<std::unique_ptr<FrameBuffer>, 2> buffers;
  FrameBuffer* drawing = nullptr;        // composed on, from FrameCanvas to Present
  FrameBuffer* shown = nullptr;          // the one last handed to the compositor
  bool surfaceLost = true;               // a new size: the next frame is drawn afresh, whole
  bool damageWhole = true;               // the next commit sends the whole buffer (its first)
  std::vector<PixelRect> letGo;          // held pixels of this frame cleared to the background
  wl_callback* frameCallback = nullptr;  // until the compositor asks for the next frame
  // A frame within this of the last is paced by the compositor's frame
  // callbacks (three refreshes at 60 Hz: one further apart was shown).
  static constexpr std::int64_t kPacedWithinUs = 50'000;
  std::int64_t lastCommitUs = -1;
  bool firstFrameShown = false;
  int framesSent = 0;
  FrameBuffer* BufferToDraw();
  std::unique_ptr<FrameBuffer> NewBuffer() const;
  std::vector<PixelRect> Clear(FrameBuffer& b, const PixelRect& r) const;
  void BringUpToDate(FrameBuffer& b, const FrameBuffer& from) const;
  void Commit(FrameBuffer& b, const std::vector<PixelRect>& damage);
  void FinishStartUp();

  // --- input and the cursor (wayland_input.cpp)
  xkb_context* xkb = nullptr;
  bool cursorVisible = true;
  wl_cursor_theme* cursorTheme = nullptr;
  int cursorThemeScale = 0;
  wl_surface* cursorSurface = nullptr;
  int cursorHotspotX = 0;  // in the window's units
  int cursorHotspotY = 0;
  // The one key that repeats while held: its seat and code, its game code,
  // and when its next repeat is due (-1: none).
  WaylandSeat* repeatSeat = nullptr;
  std::uint32_t repeatCode = 0;
  int repeatKey = 0;
  std::int64_t repeatDueUs = -1;
  std::int64_t repeatEveryUs = 0;
  void AddSeat(std::uint32_t name, std::uint32_t version);
  void TakeCapabilities(WaylandSeat& seat, std::uint32_t capabilities);
  void ApplyCursor(WaylandSeat& seat);
  bool LoadCursor();
  void RepeatKeys(std::int64_t nowUs);
  void StopRepeat(const WaylandSeat* seat);
  float PointerX(double x) const;
  float PointerY(double y) const;

  // --- the sleep (wayland_wait.cpp)
  App* app = nullptr;            // where input goes, while the connection is read for it
  int news = 0;                  // events since the last look that the App should see
  bool quietAfterSleep = false;  // the last sleep ended with nothing from the compositor
  void Post(const InputEvent& event);
  void Look(App& target, std::int64_t deadlineUs, bool sleep, std::span<WaitSource* const> sources);
  void HandOver(App& target);
  // Requests to end, let in only while the game sleeps.
  EndRequests endRequests;

  // --- sound: the desktop's sound server, or else SDL's audio device,
  // reached on the sound thread after the first frame (as on X).
  std::unique_ptr<SoundThread> sound;
  std::string title;         // the name SDL's sound drivers give the game, once SDL is loaded
  bool sdlEventsUp = false;  // SDL's event queue, for the sound devices' news
  bool exiting = false;
  void TakeSoundNews();
};

}  // namespace ui
