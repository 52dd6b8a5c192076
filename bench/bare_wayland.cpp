// The floor under the game's own Wayland window: a bare wl_shm client of the
// bench's, one full-screen window of black, whose rectangles change at the
// pace the cheering game's do (the mascot's face every 70 ms, the banner
// every 200 ms), each change one commit with its rectangle's damage, on two
// buffers as the game has them, the one not shown brought up to date in the
// changed rectangle only. Whatever the compositor spends on it is the least
// it spends on such frames. With --paced, a change within 50 ms of the last
// asks for the compositor's frame callback, as the game's do, and the next
// waits for it.
//
//   bare_wayland [--opaque] [--paced] --rect X,Y,W,H,EVERY_MS [--rect ...]

#include <poll.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "xdg-shell-client-protocol.h"

namespace {

struct Rect {
  int x, y, w, h, everyMs;
  std::int64_t dueMs = 0;
  bool lit = false;
  bool litIn[2] = {false, false};  // as each buffer shows it
};

struct Buffer {
  wl_buffer* buffer = nullptr;
  std::uint32_t* pixels = nullptr;
  bool busy = false;
};

struct Client {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wmBase = nullptr;
  int width = 0, height = 0;
  bool configured = false;
  bool closed = false;
};

std::int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
  auto& c = *static_cast<Client*>(data);
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    c.compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    c.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
    c.wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
  }
}
void GlobalGone(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistry = {.global = Global, .global_remove = GlobalGone};

void Ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kBase = {.ping = Ping};

void SurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
  xdg_surface_ack_configure(surface, serial);
  static_cast<Client*>(data)->configured = true;
}
const xdg_surface_listener kSurface = {.configure = SurfaceConfigure};

void ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
  auto& c = *static_cast<Client*>(data);
  if (width > 0 && height > 0) {
    c.width = width;
    c.height = height;
  }
}
void ToplevelClose(void* data, xdg_toplevel*) { static_cast<Client*>(data)->closed = true; }
void ToplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevel = {.configure = ToplevelConfigure,
                                         .close = ToplevelClose,
                                         .configure_bounds = ToplevelBounds,
                                         .wm_capabilities = ToplevelCapabilities};

void Released(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }

void FrameDone(void* data, wl_callback* callback, std::uint32_t) {
  wl_callback_destroy(callback);
  *static_cast<wl_callback**>(data) = nullptr;
}
const wl_callback_listener kFrame = {.done = FrameDone};
const wl_buffer_listener kBuffer = {.release = Released};

bool MakeBuffer(const Client& c, Buffer& b) {
  const std::size_t bytes = static_cast<std::size_t>(c.width) * c.height * 4;
  const int fd = memfd_create("bare", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) return false;
  void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) return false;
  b.pixels = static_cast<std::uint32_t*>(map);
  wl_shm_pool* pool = wl_shm_create_pool(c.shm, fd, static_cast<std::int32_t>(bytes));
  b.buffer = wl_shm_pool_create_buffer(pool, 0, c.width, c.height, c.width * 4, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_buffer_add_listener(b.buffer, &kBuffer, &b);
  return true;
}

void Fill(const Client& c, Buffer& b, const Rect& r, std::uint32_t colour) {
  for (int y = r.y; y < r.y + r.h && y < c.height; ++y) {
    std::fill(b.pixels + static_cast<std::ptrdiff_t>(y) * c.width + r.x,
              b.pixels + static_cast<std::ptrdiff_t>(y) * c.width + std::min(r.x + r.w, c.width), colour);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Rect> rects;
  bool opaque = false, paced = false;
  for (int i = 1; i < argc; ++i) {
    Rect r{};
    if (std::strcmp(argv[i], "--opaque") == 0) {
      opaque = true;
    } else if (std::strcmp(argv[i], "--paced") == 0) {
      paced = true;
    } else if (std::strcmp(argv[i], "--rect") == 0 && i + 1 < argc &&
               std::sscanf(argv[++i], "%d,%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h, &r.everyMs) == 5 && r.everyMs > 0) {
      rects.push_back(r);
    } else {
      std::fprintf(stderr, "usage: bare_wayland [--opaque] [--paced] --rect X,Y,W,H,EVERY_MS [--rect ...]\n");
      return 2;
    }
  }
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return 1;
  Client c;
  wl_registry_add_listener(wl_display_get_registry(display), &kRegistry, &c);
  wl_display_roundtrip(display);
  if (!c.compositor || !c.shm || !c.wmBase) return 1;
  xdg_wm_base_add_listener(c.wmBase, &kBase, nullptr);
  wl_surface* surface = wl_compositor_create_surface(c.compositor);
  xdg_surface* xdgSurface = xdg_wm_base_get_xdg_surface(c.wmBase, surface);
  xdg_surface_add_listener(xdgSurface, &kSurface, &c);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdgSurface);
  xdg_toplevel_add_listener(toplevel, &kToplevel, &c);
  xdg_toplevel_set_title(toplevel, "bare");
  xdg_toplevel_set_fullscreen(toplevel, nullptr);
  wl_surface_commit(surface);
  while (!c.configured || c.width <= 0) {
    if (wl_display_dispatch(display) < 0) return 1;
  }
  Buffer buffers[2];
  if (!MakeBuffer(c, buffers[0]) || !MakeBuffer(c, buffers[1])) return 1;
  if (opaque) {
    wl_region* region = wl_compositor_create_region(c.compositor);
    wl_region_add(region, 0, 0, c.width, c.height);
    wl_surface_set_opaque_region(surface, region);
    wl_region_destroy(region);
  }
  wl_surface_attach(surface, buffers[0].buffer, 0, 0);
  wl_surface_damage_buffer(surface, 0, 0, c.width, c.height);
  wl_surface_commit(surface);
  buffers[0].busy = true;
  int shown = 0;
  wl_callback* frame = nullptr;  // until the compositor asks for the next frame
  std::int64_t lastCommitMs = -1000;
  const std::int64_t start = NowMs();
  for (Rect& r : rects) r.dueMs = start + r.everyMs;
  while (!c.closed) {
    std::int64_t next = rects.empty() ? -1 : rects[0].dueMs;
    for (const Rect& r : rects) next = std::min(next, r.dueMs);
    wl_display_flush(display);
    pollfd fd{wl_display_get_fd(display), POLLIN, 0};
    // While a frame callback is awaited, only the compositor's word counts.
    const int waitMs = next < 0 || frame ? -1 : static_cast<int>(std::max<std::int64_t>(0, next - NowMs()));
    if (poll(&fd, 1, waitMs) > 0 && wl_display_dispatch(display) < 0) return 1;
    wl_display_dispatch_pending(display);
    const std::int64_t now = NowMs();
    for (Rect& r : rects) {
      if (now < r.dueMs || frame) continue;
      r.dueMs += r.everyMs;
      r.lit = !r.lit;
      // The buffer not shown, when the compositor has let it go; else the
      // same one again (the compositor copied it).
      const int drawn = buffers[1 - shown].busy ? shown : 1 - shown;
      Buffer& b = buffers[drawn];
      // Brought up to date where the frame changed since it last held it.
      for (Rect& each : rects) {
        if (each.litIn[drawn] == each.lit) continue;
        Fill(c, b, each, each.lit ? 0xFFC0C000u : 0xFF000000u);
        each.litIn[drawn] = each.lit;
      }
      wl_surface_attach(surface, b.buffer, 0, 0);
      wl_surface_damage_buffer(surface, r.x, r.y, r.w, r.h);
      if (paced && now - lastCommitMs < 50) {
        frame = wl_surface_frame(surface);
        wl_callback_add_listener(frame, &kFrame, &frame);
      }
      lastCommitMs = now;
      wl_surface_commit(surface);
      b.busy = true;
      shown = drawn;
    }
  }
  wl_display_disconnect(display);
  return 0;
}
