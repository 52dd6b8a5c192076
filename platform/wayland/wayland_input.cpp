// The compositor's seats as the game's input: the pointer in the layout's
// twips, the keys through the keymap the compositor sends (xkbcommon), a
// held key repeated as the compositor says, and the cursor, from the
// cursor theme, shown or hidden as the display counter says.

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-cursor.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/wayland/wayland_backend_impl.h"
#include "platform/wayland/wayland_keys.h"

namespace ui {

namespace {

// The versions the game speaks: wl_keyboard.repeat_info (4) and the
// pointer's frame events (5), which it takes and lets pass.
constexpr std::uint32_t kSeatVersion = 5;

WaylandSeat& SeatOf(void* data) { return *static_cast<WaylandSeat*>(data); }

InputEvent MouseEvent(const WaylandSeat& s, InputEvent::Kind kind, int button) {
  InputEvent input;
  input.kind = kind;
  input.x = s.owner->PointerX(s.pointerX);
  input.y = s.owner->PointerY(s.pointerY);
  input.button = button;
  input.shift = wayland_keys::ShiftBits(s.state);
  return input;
}

void PointerEnter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
  WaylandSeat& s = SeatOf(data);
  if (surface != s.owner->surface) return;
  s.pointerInside = true;
  s.enterSerial = serial;
  s.pointerX = wl_fixed_to_double(x);
  s.pointerY = wl_fixed_to_double(y);
  // Back over the game's window: the cursor is again as the game wants it.
  s.owner->ApplyCursor(s);
  s.owner->Post(MouseEvent(s, InputEvent::Kind::MouseMove, s.buttons));
}

void PointerLeave(void* data, wl_pointer*, uint32_t, wl_surface*) { SeatOf(data).pointerInside = false; }

void PointerMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
  WaylandSeat& s = SeatOf(data);
  if (!s.pointerInside) return;
  s.pointerX = wl_fixed_to_double(x);
  s.pointerY = wl_fixed_to_double(y);
  s.owner->Post(MouseEvent(s, InputEvent::Kind::MouseMove, s.buttons));
}

// Every press counts, the one that brings the game back from another
// program too: the compositor gives it to the window it activates.
void PointerButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
  WaylandSeat& s = SeatOf(data);
  const int bit = wayland_keys::ButtonBit(button);
  if (bit == 0 || !s.pointerInside) return;
  const bool down = state == WL_POINTER_BUTTON_STATE_PRESSED;
  s.buttons = down ? s.buttons | bit : s.buttons & ~bit;
  s.owner->Post(MouseEvent(s, down ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp, bit));
}

void PointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void PointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void PointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

const wl_pointer_listener kPointerListener = {
    .enter = PointerEnter,
    .leave = PointerLeave,
    .motion = PointerMotion,
    .button = PointerButton,
    .axis = PointerAxis,
    .frame = PointerFrame,
    .axis_source = PointerAxisSource,
    .axis_stop = PointerAxisStop,
    .axis_discrete = PointerAxisDiscrete,
    .axis_value120 = PointerAxisValue120,
};

// The keymap arrives whole in shared memory, and again whenever it changes
// (another layout, another keyboard behind the seat).
void KeyboardKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
  WaylandSeat& s = SeatOf(data);
  xkb_keymap* keymap = nullptr;
  if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map != MAP_FAILED) {
      const char* text = static_cast<const char*>(map);
      keymap = xkb_keymap_new_from_buffer(s.owner->xkb, text, strnlen(text, size), XKB_KEYMAP_FORMAT_TEXT_V1,
                                          XKB_KEYMAP_COMPILE_NO_FLAGS);
      munmap(map, size);
    }
  }
  close(fd);
  s.owner->StopRepeat(&s);
  if (s.state) xkb_state_unref(s.state);
  if (s.keymap) xkb_keymap_unref(s.keymap);
  s.keymap = keymap;
  s.state = keymap ? xkb_state_new(keymap) : nullptr;
}

void KeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}

void KeyboardLeave(void* data, wl_keyboard*, uint32_t, wl_surface*) {
  WaylandSeat& s = SeatOf(data);
  s.owner->StopRepeat(&s);
}

void KeyboardKey(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
  WaylandSeat& s = SeatOf(data);
  WaylandBackend::Impl& d = *s.owner;
  const bool down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
  if (!down && d.repeatSeat == &s && d.repeatCode == key) d.StopRepeat(&s);
  const int code = wayland_keys::VirtualKey(s.state, key);
  if (code == 0) return;
  InputEvent input;
  input.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
  input.key = code;
  input.shift = wayland_keys::ShiftBits(s.state);
  d.Post(input);
  // A held key repeats its key down, as the game expects, at the pace the
  // compositor gives.
  if (down && s.keymap && s.repeatRate > 0 && xkb_keymap_key_repeats(s.keymap, key + 8)) {
    d.repeatSeat = &s;
    d.repeatCode = key;
    d.repeatKey = code;
    d.repeatEveryUs = 1'000'000 / s.repeatRate;
    d.repeatDueUs = MonotonicUs() + static_cast<std::int64_t>(s.repeatDelayMs) * 1000;
  }
}

void KeyboardModifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                       uint32_t group) {
  WaylandSeat& s = SeatOf(data);
  if (s.state) xkb_state_update_mask(s.state, depressed, latched, locked, 0, 0, group);
}

void KeyboardRepeatInfo(void* data, wl_keyboard*, int32_t rate, int32_t delay) {
  WaylandSeat& s = SeatOf(data);
  s.repeatRate = std::max(0, rate);
  s.repeatDelayMs = std::max(0, delay);
}

const wl_keyboard_listener kKeyboardListener = {
    .keymap = KeyboardKeymap,
    .enter = KeyboardEnter,
    .leave = KeyboardLeave,
    .key = KeyboardKey,
    .modifiers = KeyboardModifiers,
    .repeat_info = KeyboardRepeatInfo,
};

void SeatCapabilities(void* data, wl_seat*, uint32_t capabilities) {
  WaylandSeat& s = SeatOf(data);
  s.owner->TakeCapabilities(s, capabilities);
}

void SeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {.capabilities = SeatCapabilities, .name = SeatName};

}  // namespace

void WaylandBackend::Impl::AddSeat(std::uint32_t name, std::uint32_t version) {
  auto s = std::make_unique<WaylandSeat>();
  s->owner = this;
  s->name = name;
  s->seat =
      static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, kSeatVersion)));
  wl_seat_add_listener(s->seat, &kSeatListener, s.get());
  seats.push_back(std::move(s));
}

// A pointer or keyboard that comes is taken; one that goes is let go.
void WaylandBackend::Impl::TakeCapabilities(WaylandSeat& s, std::uint32_t capabilities) {
  const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
  const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
  if (pointer && !s.pointer) {
    s.pointer = wl_seat_get_pointer(s.seat);
    wl_pointer_add_listener(s.pointer, &kPointerListener, &s);
  } else if (!pointer && s.pointer) {
    wl_pointer_destroy(s.pointer);
    s.pointer = nullptr;
    s.pointerInside = false;
    s.buttons = 0;
  }
  if (keyboard && !s.keyboard) {
    s.keyboard = wl_seat_get_keyboard(s.seat);
    wl_keyboard_add_listener(s.keyboard, &kKeyboardListener, &s);
  } else if (!keyboard && s.keyboard) {
    StopRepeat(&s);
    wl_keyboard_destroy(s.keyboard);
    s.keyboard = nullptr;
  }
}

void WaylandBackend::Impl::StopRepeat(const WaylandSeat* seat) {
  if (repeatSeat != seat) return;
  repeatSeat = nullptr;
  repeatDueUs = -1;
}

// The held key's repeats that fell due; one that fell behind (a long
// handler, a busy machine) catches up with one repeat, not a burst.
void WaylandBackend::Impl::RepeatKeys(std::int64_t nowUs) {
  if (!repeatSeat || repeatDueUs < 0 || nowUs < repeatDueUs) return;
  InputEvent input;
  input.kind = InputEvent::Kind::KeyDown;
  input.key = repeatKey;
  input.shift = wayland_keys::ShiftBits(repeatSeat->state);
  Post(input);
  repeatDueUs += repeatEveryUs;
  if (repeatDueUs <= nowUs) repeatDueUs = nowUs + repeatEveryUs;
}

// The pointer stands in the middle of the layout pixel under it, as on X:
// the window's units are taken to its physical pixels first.
float WaylandBackend::Impl::PointerX(double x) const {
  const int physical = static_cast<int>(std::floor(x * physicalWidth / std::max(1, logicalWidth)));
  const int layout = (physical - physicalOriginX) >= 0 ? (physical - physicalOriginX) / scale : -1;
  return PixelCentreToTwips(std::clamp(layout, 0, width - 1));
}

float WaylandBackend::Impl::PointerY(double y) const {
  const int physical = static_cast<int>(std::floor(y * physicalHeight / std::max(1, logicalHeight)));
  const int layout = (physical - physicalOriginY) >= 0 ? (physical - physicalOriginY) / scale : -1;
  return PixelCentreToTwips(std::clamp(layout, 0, height - 1));
}

// The cursor theme's arrow (XCURSOR_THEME, XCURSOR_SIZE; libwayland-cursor's
// own when the theme has none), drawn for the window's scale; loaded when
// first shown, and again for a new scale.
bool WaylandBackend::Impl::LoadCursor() {
  const int cursorScale = CursorScale();
  if (cursorSurface && cursorThemeScale == cursorScale) return true;
  if (cursorTheme) wl_cursor_theme_destroy(cursorTheme);
  cursorTheme = nullptr;
  const char* theme = std::getenv("XCURSOR_THEME");
  const char* sizeText = std::getenv("XCURSOR_SIZE");
  const int size = sizeText && std::atoi(sizeText) > 0 ? std::atoi(sizeText) : 24;
  cursorTheme = wl_cursor_theme_load(theme && *theme ? theme : nullptr, size * cursorScale, shm);
  if (!cursorTheme) return false;
  wl_cursor* cursor = nullptr;
  for (const char* name : {"left_ptr", "default", "arrow"}) {
    if ((cursor = wl_cursor_theme_get_cursor(cursorTheme, name))) break;
  }
  if (!cursor || cursor->image_count == 0) return false;
  wl_cursor_image* image = cursor->images[0];
  wl_buffer* buffer = wl_cursor_image_get_buffer(image);
  if (!buffer) return false;
  // A drawing whose size the scale does not divide is shown at its own size.
  const int drawnScale = image->width % cursorScale == 0 && image->height % cursorScale == 0 ? cursorScale : 1;
  if (!cursorSurface) cursorSurface = wl_compositor_create_surface(compositor);
  wl_surface_attach(cursorSurface, buffer, 0, 0);
  wl_surface_set_buffer_scale(cursorSurface, drawnScale);
  wl_surface_damage_buffer(cursorSurface, 0, 0, static_cast<int32_t>(image->width),
                           static_cast<int32_t>(image->height));
  wl_surface_commit(cursorSurface);
  cursorHotspotX = static_cast<int>(image->hotspot_x) / drawnScale;
  cursorHotspotY = static_cast<int>(image->hotspot_y) / drawnScale;
  cursorThemeScale = cursorScale;
  return true;
}

void WaylandBackend::Impl::ApplyCursor(WaylandSeat& s) {
  if (!s.pointer || !s.pointerInside) return;
  if (cursorVisible && LoadCursor()) {
    wl_pointer_set_cursor(s.pointer, s.enterSerial, cursorSurface, cursorHotspotX, cursorHotspotY);
  } else {
    wl_pointer_set_cursor(s.pointer, s.enterSerial, nullptr, 0, 0);
  }
}

void WaylandBackend::SetCursorVisible(bool visible) {
  Impl& d = *impl_;
  d.cursorVisible = visible;
  for (const auto& seat : d.seats) d.ApplyCursor(*seat);
}

}  // namespace ui
