// The tests' own pointer on sway: a client of the compositor's that binds
// wlroots' virtual-pointer manager and makes a pointer on the seat.

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <chrono>
#include <cstring>

#include "tests/e2e/e2e_wayland.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace e2e {

namespace {

// Called once for each global the compositor announces, while the constructor's first roundtrip
// runs. `data` is the address of manager_, which the first matching global fills; later ones are
// passed over.
void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
  auto** manager = static_cast<zwlr_virtual_pointer_manager_v1**>(data);
  if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0 && !*manager) {
    *manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  }
}
// libwayland aborts on an event whose handler is null, so removals need this empty one.
void GlobalGone(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener = {.global = Global, .global_remove = GlobalGone};

// The events' time, in milliseconds, as the compositor's own clock runs.
std::uint32_t NowMs() {
  // The protocol's timestamps have 32 bits: the cast wraps about every 49.7 days, so only
  // differences mean anything.
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

}  // namespace

VirtualPointer::VirtualPointer(const std::string& socketPath) {
  display_ = wl_display_connect(socketPath.c_str());
  if (!display_) return;
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &kRegistryListener, &manager_);
  // The globals arrive during this roundtrip, so manager_ is settled only after it.
  if (wl_display_roundtrip(display_) < 0 || !manager_) return;
  // A null seat leaves the choice of seat to the compositor.
  pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager_, nullptr);
  if (wl_display_roundtrip(display_) < 0) pointer_ = nullptr;
}

VirtualPointer::~VirtualPointer() {
  // The pointer goes before the manager that made it, and both before the connection that carries
  // their requests.
  if (pointer_) zwlr_virtual_pointer_v1_destroy(pointer_);
  if (manager_) zwlr_virtual_pointer_manager_v1_destroy(manager_);
  if (registry_) wl_registry_destroy(registry_);
  if (display_) {
    // The destroy requests are only queued until now; the roundtrip delivers them before the
    // connection closes.
    wl_display_roundtrip(display_);
    wl_display_disconnect(display_);
  }
}

// Everything asked so far reaches the compositor, and it has answered.
bool VirtualPointer::Send() { return wl_display_roundtrip(display_) >= 0; }

bool VirtualPointer::MoveTo(unsigned x, unsigned y, unsigned width, unsigned height, bool click) {
  if (!pointer_) return false;
  // The position is a fraction of the extent: x 512 of width 1024 is the middle, whatever the
  // output's pixels.
  zwlr_virtual_pointer_v1_motion_absolute(pointer_, NowMs(), x, y, width, height);
  zwlr_virtual_pointer_v1_frame(pointer_);
  if (!click) return Send();
  // The motion is still queued here and leaves with the button events in Click's one roundtrip.
  return Click();
}

bool VirtualPointer::Click() {
  if (!pointer_) return false;
  for (const auto state : {WL_POINTER_BUTTON_STATE_PRESSED, WL_POINTER_BUTTON_STATE_RELEASED}) {
    zwlr_virtual_pointer_v1_button(pointer_, NowMs(), BTN_LEFT, state);
    // A frame ends one group of events, so press and release reach the client as two steps.
    zwlr_virtual_pointer_v1_frame(pointer_);
  }
  return Send();
}

}  // namespace e2e
