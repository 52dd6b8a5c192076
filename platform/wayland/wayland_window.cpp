// The window: an xdg-shell toplevel asked for full screen, its size in the
// compositor's units and in physical pixels, on the output it is shown on.

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string>
#include <utility>

#include "platform/wayland/wayland_backend_impl.h"

namespace ui {

namespace {

void SurfaceEnter(void* data, wl_surface*, wl_output* output) {
  auto& d = *static_cast<WaylandBackend::Impl*>(data);
  if (std::find(d.enteredOutputs.begin(), d.enteredOutputs.end(), output) == d.enteredOutputs.end()) {
    d.enteredOutputs.push_back(output);
  }
  d.FollowSize();
}

void SurfaceLeave(void* data, wl_surface*, wl_output* output) {
  auto& d = *static_cast<WaylandBackend::Impl*>(data);
  std::erase(d.enteredOutputs, output);
  d.FollowSize();
}

const wl_surface_listener kSurfaceListener = {.enter = SurfaceEnter, .leave = SurfaceLeave};

void PreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale) {
  auto& d = *static_cast<WaylandBackend::Impl*>(data);
  d.preferredScale120 = static_cast<int>(scale);
  d.FollowSize();
}

const wp_fractional_scale_v1_listener kFractionalListener = {.preferred_scale = PreferredScale};

void ToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array* states) {
  auto& d = *static_cast<WaylandBackend::Impl*>(data);
  d.askedWidth = width;
  d.askedHeight = height;
  d.askedFullScreen = false;
  const auto* state = static_cast<const uint32_t*>(states->data);
  for (std::size_t i = 0; i < states->size / sizeof(uint32_t); ++i) {
    if (state[i] == XDG_TOPLEVEL_STATE_FULLSCREEN) d.askedFullScreen = true;
  }
}

// The compositor's close (a window menu, a key of the desktop's): as
// closing the window on X, the program ends.
void ToplevelClose(void* data, xdg_toplevel*) { static_cast<WaylandBackend::Impl*>(data)->closeRequested = true; }

// Bound at version 3, the toplevel sends neither of the newer events.
void ToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_toplevel_listener kToplevelListener = {.configure = ToplevelConfigure,
                                                 .close = ToplevelClose,
                                                 .configure_bounds = ToplevelBounds,
                                                 .wm_capabilities = ToplevelCapabilities};

// Each configure is answered at once and followed by a commit: a new size
// is drawn afresh, and the same size is shown as it is.
void SurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
  auto& d = *static_cast<WaylandBackend::Impl*>(data);
  xdg_surface_ack_configure(surface, serial);
  d.configured = true;
  d.FollowSize();
  ++d.news;
  if (d.shown && !d.surfaceLost) {
    d.ApplySize();
    wl_surface_commit(d.surface);
  }
}

const xdg_surface_listener kXdgSurfaceListener = {.configure = SurfaceConfigure};

}  // namespace

// The window, full screen on the output the compositor chooses, with the
// game's title and its menu entry's name; true once the compositor has said
// its size.
bool WaylandBackend::Impl::OpenWindow(const std::string& title) {
  surface = wl_compositor_create_surface(compositor);
  wl_surface_add_listener(surface, &kSurfaceListener, this);
  if (viewporter) viewport = wp_viewporter_get_viewport(viewporter, surface);
  if (fractionalManager) {
    fractional = wp_fractional_scale_manager_v1_get_fractional_scale(fractionalManager, surface);
    wp_fractional_scale_v1_add_listener(fractional, &kFractionalListener, this);
  }
  xdgSurface = xdg_wm_base_get_xdg_surface(wmBase, surface);
  xdg_surface_add_listener(xdgSurface, &kXdgSurfaceListener, this);
  toplevel = xdg_surface_get_toplevel(xdgSurface);
  xdg_toplevel_add_listener(toplevel, &kToplevelListener, this);
  if (!title.empty()) xdg_toplevel_set_title(toplevel, title.c_str());
  // The desktop finds the game's menu entry, and its icon, by this name.
  xdg_toplevel_set_app_id(toplevel, program_invocation_short_name);
  xdg_toplevel_set_fullscreen(toplevel, nullptr);
  wl_surface_commit(surface);
  // The first configure, which gives the size the screens are laid out for.
  constexpr int kPatienceMs = 10'000;
  for (int waited = 0; !configured;) {
    if (wl_display_roundtrip(display) < 0) {
      problem = "the Wayland display \"" + displayName + "\" refused the game's window (" + ProtocolError() + ")";
      return false;
    }
    if (configured) break;
    pollfd readable{wl_display_get_fd(display), POLLIN, 0};
    if (waited >= kPatienceMs || (poll(&readable, 1, 100) < 0 && errno != EINTR)) {
      problem = "the compositor of the Wayland display \"" + displayName + "\" never gave the game's window a size";
      return false;
    }
    waited += 100;
  }
  if (width <= 0 || height <= 0) {
    problem = "the compositor of the Wayland display \"" + displayName + "\" gave the game's window no size";
    return false;
  }
  return true;
}

WaylandOutput* WaylandBackend::Impl::OutputOf(const wl_output* output) const {
  for (const auto& o : outputs) {
    if (o->output == output) return o.get();
  }
  return nullptr;
}

// The output the window is shown on: the first it entered, or before it
// is shown (or when the compositor does not say), the only one there is.
WaylandOutput* WaylandBackend::Impl::WindowOutput() const {
  for (wl_output* entered : enteredOutputs) {
    if (WaylandOutput* o = OutputOf(entered)) return o;
  }
  return outputs.size() == 1 ? outputs.front().get() : nullptr;
}

// The whole scale of the cursor's drawing: the window's physical pixels to
// its units, rounded up.
int WaylandBackend::Impl::CursorScale() const {
  if (logicalWidth <= 0) return 1;
  return std::max(1, (physicalWidth + logicalWidth - 1) / logicalWidth);
}

// The window's size from what the compositor last said: in its units from
// the configure, in physical pixels from the fractional scale it asks for,
// or else from the output the full-screen window covers (its mode is the
// physical size; on an output at 1.5 the compositor would otherwise take
// twice the size and shrink it), or else from the output's whole scale. A
// new size is a new frame, and the next screen is laid out for it.
void WaylandBackend::Impl::FollowSize() {
  if (!configured) return;
  const WaylandOutput* output = WindowOutput();
  int newLogicalWidth = askedWidth, newLogicalHeight = askedHeight;
  if (newLogicalWidth <= 0 || newLogicalHeight <= 0) {
    // The game's choice: the output's size, in its units.
    const int s = output ? output->scale : 1;
    const bool turned = output && (output->transform & 1);
    newLogicalWidth = output ? (turned ? output->modeHeight : output->modeWidth) / s : 0;
    newLogicalHeight = output ? (turned ? output->modeWidth : output->modeHeight) / s : 0;
    if (newLogicalWidth <= 0 || newLogicalHeight <= 0) {
      newLogicalWidth = logicalWidth > 0 ? logicalWidth : 1024;
      newLogicalHeight = logicalHeight > 0 ? logicalHeight : 768;
    }
  }
  int newPhysicalWidth = newLogicalWidth, newPhysicalHeight = newLogicalHeight;
  int wholeScale = output ? output->scale : 1;
  if (preferredScale120 > 0) {
    // Rounded half away from zero, as the fractional-scale protocol says.
    newPhysicalWidth = (newLogicalWidth * preferredScale120 + 60) / 120;
    newPhysicalHeight = (newLogicalHeight * preferredScale120 + 60) / 120;
    wholeScale = preferredScale120 % 120 == 0 ? preferredScale120 / 120 : 0;
  } else if (output && askedFullScreen && output->modeWidth > 0 && output->modeHeight > 0) {
    const bool turned = output->transform & 1;
    const int modeWidth = turned ? output->modeHeight : output->modeWidth;
    const int modeHeight = turned ? output->modeWidth : output->modeHeight;
    // The mode covers the window when both ways share one ratio.
    const double across = static_cast<double>(modeWidth) / newLogicalWidth;
    const double down = static_cast<double>(modeHeight) / newLogicalHeight;
    if (across >= 1 && std::abs(across - down) < 0.01 && (viewporter || modeWidth == newLogicalWidth * wholeScale)) {
      newPhysicalWidth = modeWidth;
      newPhysicalHeight = modeHeight;
      wholeScale =
          modeWidth == newLogicalWidth * wholeScale && modeHeight == newLogicalHeight * wholeScale ? wholeScale : 0;
    } else {
      newPhysicalWidth = newLogicalWidth * wholeScale;
      newPhysicalHeight = newLogicalHeight * wholeScale;
    }
  } else {
    newPhysicalWidth = newLogicalWidth * wholeScale;
    newPhysicalHeight = newLogicalHeight * wholeScale;
  }
  if (wholeScale == 0 && !viewporter) {
    // Without a viewport only a whole scale can be shown.
    wholeScale = output ? output->scale : 1;
    newPhysicalWidth = newLogicalWidth * wholeScale;
    newPhysicalHeight = newLogicalHeight * wholeScale;
  }
  const bool newThroughViewport = wholeScale == 0;
  if (newLogicalWidth == logicalWidth && newLogicalHeight == logicalHeight && newPhysicalWidth == physicalWidth &&
      newPhysicalHeight == physicalHeight && newThroughViewport == throughViewport) {
    return;
  }
  const bool samePixels = newPhysicalWidth == physicalWidth && newPhysicalHeight == physicalHeight;
  logicalWidth = newLogicalWidth;
  logicalHeight = newLogicalHeight;
  physicalWidth = newPhysicalWidth;
  physicalHeight = newPhysicalHeight;
  throughViewport = newThroughViewport;
  bufferScale = throughViewport ? 1 : wholeScale;
  sizeToApply = true;
  ++news;
  // The same physical pixels shown at another size in the compositor's
  // units: the frame stays as it is, and only says how it covers the window.
  if (samePixels) return;
  scale = WholeScaleFor(physicalWidth, physicalHeight);
  width = physicalWidth / scale;
  height = physicalHeight / scale;
  physicalOriginX = (physicalWidth - width * scale) / 2;
  physicalOriginY = (physicalHeight - height * scale) / 2;
  surfaceLost = true;
  sizeChanged = true;
}

// How the buffer covers the window, when that changed: at a whole scale,
// or stretched by the viewport onto the window's size.
void WaylandBackend::Impl::ApplySize() {
  if (!std::exchange(sizeToApply, false)) return;
  wl_surface_set_buffer_scale(surface, bufferScale);
  if (viewport)
    wp_viewport_set_destination(viewport, throughViewport ? logicalWidth : -1, throughViewport ? logicalHeight : -1);
}

}  // namespace ui
