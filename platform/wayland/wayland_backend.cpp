#include "platform/wayland/wayland_backend.h"

#include <wayland-cursor.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/audio/pulse_player.h"
#include "platform/audio/sdl_audio.h"
#include "platform/sdl_library/sdl_library.h"
#include "platform/wayland/wayland_backend_impl.h"

namespace ui {

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The versions the game speaks of each global: enough for what it uses
// (wl_surface.damage_buffer, wl_keyboard.repeat_info, wl_output.done and
// scale), and no newer, whose events it would have to take.
constexpr std::uint32_t kCompositorVersion = 4;
constexpr std::uint32_t kWmBaseVersion = 3;
constexpr std::uint32_t kOutputVersion = 3;

void OutputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
  auto* output = static_cast<WaylandOutput*>(data);
  if (flags & WL_OUTPUT_MODE_CURRENT) {
    output->modeWidth = width;
    output->modeHeight = height;
  }
}

// An output's new mode or scale: the window on it takes its new size.
void OutputDone(void* data, wl_output*) { static_cast<WaylandOutput*>(data)->owner->FollowSize(); }

void OutputScale(void* data, wl_output*, int32_t factor) {
  static_cast<WaylandOutput*>(data)->scale = std::max(1, factor);
}

void OutputName(void*, wl_output*, const char*) {}
void OutputDescription(void*, wl_output*, const char*) {}

// The geometry event carries the transform; kept apart from the rest.
void OutputTransform(void* data, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                     int32_t transform) {
  static_cast<WaylandOutput*>(data)->transform = transform;
}

const wl_output_listener kOutputListener = {
    .geometry = OutputTransform,
    .mode = OutputMode,
    .done = OutputDone,
    .scale = OutputScale,
    .name = OutputName,
    .description = OutputDescription,
};

void Ping(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBaseListener = {.ping = Ping};

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  auto& d = *static_cast<WaylandBackend::Impl*>(data);
  const std::string_view is(interface);
  if (is == wl_compositor_interface.name && version >= kCompositorVersion) {
    d.compositor =
        static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, kCompositorVersion));
  } else if (is == wl_shm_interface.name) {
    d.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (is == xdg_wm_base_interface.name) {
    d.wmBase = static_cast<xdg_wm_base*>(
        wl_registry_bind(registry, name, &xdg_wm_base_interface, std::min(version, kWmBaseVersion)));
    xdg_wm_base_add_listener(d.wmBase, &kWmBaseListener, &d);
  } else if (is == wp_viewporter_interface.name) {
    d.viewporter = static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
  } else if (is == wp_fractional_scale_manager_v1_interface.name) {
    d.fractionalManager = static_cast<wp_fractional_scale_manager_v1*>(
        wl_registry_bind(registry, name, &wp_fractional_scale_manager_v1_interface, 1));
  } else if (is == wl_output_interface.name && version >= 2) {
    auto output = std::make_unique<WaylandOutput>();
    output->owner = &d;
    output->name = name;
    output->output = static_cast<wl_output*>(
        wl_registry_bind(registry, name, &wl_output_interface, std::min(version, kOutputVersion)));
    wl_output_add_listener(output->output, &kOutputListener, output.get());
    d.outputs.push_back(std::move(output));
  } else if (is == wl_seat_interface.name) {
    d.AddSeat(name, version);
  }
}

// An output or a seat that goes (a monitor unplugged, an input device's
// seat removed); the window's size follows when it was on that output.
void GlobalRemove(void* data, wl_registry*, uint32_t name) {
  auto& d = *static_cast<WaylandBackend::Impl*>(data);
  for (auto it = d.outputs.begin(); it != d.outputs.end(); ++it) {
    if ((*it)->name != name) continue;
    std::erase(d.enteredOutputs, (*it)->output);
    if ((*it)->output) wl_output_destroy((*it)->output);
    d.outputs.erase(it);
    d.FollowSize();
    return;
  }
  for (auto it = d.seats.begin(); it != d.seats.end(); ++it) {
    if ((*it)->name != name) continue;
    d.StopRepeat(it->get());
    d.seats.erase(it);
    return;
  }
}

const wl_registry_listener kRegistryListener = {.global = Global, .global_remove = GlobalRemove};

// What libwayland says: the compositor's reason for a protocol error is kept
// for the game's own line about it; anything else goes to the terminal, as
// libwayland would have written it.
std::string compositorSaid;

void NoteLibwaylandLine(const char* format, va_list arguments) {
  char line[1024];
  std::vsnprintf(line, sizeof line, format, arguments);
  const std::string_view text(line);
  if (const std::size_t error = text.find(": error "); error != std::string_view::npos) {
    const std::size_t reason = text.find(": ", error + 8);
    compositorSaid = reason == std::string_view::npos ? "" : std::string(text.substr(reason + 2));
    while (!compositorSaid.empty() && (compositorSaid.back() == '\n' || compositorSaid.back() == '.')) {
      compositorSaid.pop_back();
    }
    return;
  }
  std::fputs(line, stderr);
}

}  // namespace

// Reaches the compositor, and takes the globals the window needs; false,
// with the reason in `problem`, when it cannot.
bool WaylandBackend::Impl::Connect() {
  const std::string named = Variable("WAYLAND_DISPLAY");
  displayName = named.empty() ? "wayland-0" : named;
  // libwayland finds a display by name only in the runtime folder, and says
  // so on the terminal when there is none.
  if (Variable("WAYLAND_SOCKET").empty() && !displayName.starts_with('/') && Variable("XDG_RUNTIME_DIR").empty()) {
    problem = "the Wayland display \"" + displayName +
              "\" cannot be reached, as XDG_RUNTIME_DIR is not set; set it, or set DISPLAY";
    return false;
  }
  wl_log_set_handler_client(NoteLibwaylandLine);
  display = wl_display_connect(nullptr);
  if (!display) {
    problem = "the Wayland display \"" + displayName + "\" cannot be reached; is its compositor running?";
    return false;
  }
  registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, this);
  // The globals, then what the outputs and seats say of themselves.
  for (int round = 0; round < 2; ++round) {
    if (wl_display_roundtrip(display) < 0) {
      problem = "the Wayland display \"" + displayName + "\" refused the game (" + ProtocolError() + ")";
      return false;
    }
  }
  std::string missing;
  auto need = [&](const void* global, const char* what) {
    if (!global) missing += (missing.empty() ? "" : ", ") + std::string(what);
  };
  need(compositor, "wl_compositor 4");
  need(shm, "wl_shm");
  need(wmBase, "xdg_wm_base (xdg-shell)");
  if (!missing.empty()) {
    problem = "the compositor of the Wayland display \"" + displayName + "\" offers no " + missing +
              ", which the game's window needs";
    return false;
  }
  xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  return true;
}

// What the compositor said when it closed the connection.
std::string WaylandBackend::Impl::ProtocolError() const {
  const int error = display ? wl_display_get_error(display) : 0;
  if (error == EPROTO) {
    const wl_interface* interface = nullptr;
    std::uint32_t id = 0;
    const std::uint32_t code = wl_display_get_protocol_error(display, &interface, &id);
    return std::string("a protocol error on ") + (interface ? interface->name : "an unknown object") + ": " +
           (compositorSaid.empty() ? "code " + std::to_string(code) : compositorSaid);
  }
  return error ? std::strerror(error) : "no reason given";
}

// The compositor went away, or closed the connection on a protocol error:
// the window is gone, and so is the game, with one line saying why.
void WaylandBackend::Impl::ConnectionLost() const {
  std::fprintf(stderr, "%s: the Wayland display \"%s\" closed the game's window (%s)\n", program_invocation_short_name,
               displayName.c_str(), ProtocolError().c_str());
  std::exit(1);
}

WaylandSeat::~WaylandSeat() {
  if (state) xkb_state_unref(state);
  if (keymap) xkb_keymap_unref(keymap);
  if (pointer) wl_pointer_destroy(pointer);
  if (keyboard) wl_keyboard_destroy(keyboard);
  if (seat) wl_seat_destroy(seat);
}

WaylandBackend::WaylandBackend(const WindowSettings& settings) : impl_(std::make_unique<Impl>()) {
  Impl& d = *impl_;
  // SDL runs only the sound device here, loaded after the first frame. The
  // game takes requests to end itself; SDL, finding the game's handlers in
  // place, puts up none.
  d.title = settings.title;
  d.endRequests.Hold();  // before the sound or SDL start a thread
  if (!d.Connect() || !d.OpenWindow(settings.title)) return;
  // The desktop's mixer shows the game by its title, its icon by the
  // program's name (as its menu entry does), and what its stream plays.
  // SDL takes its sound driver from the environment (the game sets it no
  // other way), read here without loading SDL.
  const StreamLabel label{settings.title, program_invocation_short_name, "Sound effects"};
  d.sound = std::make_unique<SoundThread>(std::make_unique<SdlAudio>(),
                                          SoundServers(std::getenv(SDL_HINT_AUDIODRIVER), label));
}

WaylandBackend::~WaylandBackend() {
  Impl& d = *impl_;
  // As on X: at the end of the program an open device is only silenced and
  // goes with the process; a sound thread still waiting on the sound system
  // is left to it, and SDL's audio with it.
  const bool leaveAudio = d.sound && !d.sound->End(d.exiting);
  d.buffers = {};
  d.seats.clear();
  if (d.cursorSurface) wl_surface_destroy(d.cursorSurface);
  if (d.cursorTheme) wl_cursor_theme_destroy(d.cursorTheme);
  if (d.frameCallback) wl_callback_destroy(d.frameCallback);
  if (d.fractional) wp_fractional_scale_v1_destroy(d.fractional);
  if (d.viewport) wp_viewport_destroy(d.viewport);
  if (d.toplevel) xdg_toplevel_destroy(d.toplevel);
  if (d.xdgSurface) xdg_surface_destroy(d.xdgSurface);
  if (d.surface) wl_surface_destroy(d.surface);
  for (const auto& output : d.outputs) wl_output_destroy(output->output);
  d.outputs.clear();
  if (d.fractionalManager) wp_fractional_scale_manager_v1_destroy(d.fractionalManager);
  if (d.viewporter) wp_viewporter_destroy(d.viewporter);
  if (d.wmBase) xdg_wm_base_destroy(d.wmBase);
  if (d.shm) wl_shm_destroy(d.shm);
  if (d.compositor) wl_compositor_destroy(d.compositor);
  if (d.registry) wl_registry_destroy(d.registry);
  if (d.display) wl_display_disconnect(d.display);
  if (d.xkb) xkb_context_unref(d.xkb);
  d.endRequests.LetIn();
  if (d.sdlEventsUp && !leaveAudio) sdl::Lib().SDL_Quit();
}

bool WaylandBackend::Ok() const { return impl_->problem.empty() && impl_->configured; }

const std::string& WaylandBackend::Problem() const { return impl_->problem; }

void WaylandBackend::PrepareToExit() { impl_->exiting = true; }

int WaylandBackend::DisplayLayoutWidth() const { return impl_->width; }

int WaylandBackend::DisplayLayoutHeight() const { return impl_->height; }

int WaylandBackend::DisplayScale() const { return impl_->scale; }

int WaylandBackend::PhysicalWidth() const { return impl_->physicalWidth; }

int WaylandBackend::PhysicalHeight() const { return impl_->physicalHeight; }

// What the first screen asked for while it was drawn is done once its frame
// is up: the sound starts, and with it SDL's event queue, where SDL tells of
// the sound devices. None of it may hold back the first frame.
void WaylandBackend::Impl::FinishStartUp() {
  firstFrameShown = true;
  if (sdl::Load()) {
    if (!title.empty()) sdl::Lib().SDL_SetHint(SDL_HINT_APP_NAME, title.c_str());
    sdlEventsUp = sdl::Lib().SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
  }
  if (sound) sound->FirstFrameShown();
}

void WaylandBackend::PlayWave(std::span<const std::uint8_t> wave) {
  if (impl_->sound) impl_->sound->Play(wave);
}

}  // namespace ui
