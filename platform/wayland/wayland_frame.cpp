// The frame: composed straight in a buffer of shared memory the size of the
// window, whose pixels are black until written, so that the background is
// never written or held; sent in its changed rectangles, one frame each
// time the compositor asks for the next. Two buffers at most: the one the
// compositor last took is drawn on again once it lets it go; while it holds
// it, the other is brought up to date from it and drawn on instead.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/wayland/wayland_backend_impl.h"

namespace ui {

namespace {

void BufferReleased(void* data, wl_buffer*) { static_cast<FrameBuffer*>(data)->busy = false; }
const wl_buffer_listener kBufferListener = {.release = BufferReleased};

// The compositor asks for the next frame; what the game changed meanwhile
// goes then.
void FrameDone(void* data, wl_callback* callback, uint32_t) {
  auto& d = *static_cast<WaylandBackend::Impl*>(data);
  wl_callback_destroy(callback);
  if (d.frameCallback == callback) d.frameCallback = nullptr;
  ++d.news;
}
const wl_callback_listener kFrameListener = {.done = FrameDone};

}  // namespace

FrameBuffer::~FrameBuffer() {
  if (buffer) wl_buffer_destroy(buffer);
  if (pixels) munmap(pixels, bytes);
}

// A new buffer of the window's size, all black (no page of it written yet).
std::unique_ptr<FrameBuffer> WaylandBackend::Impl::NewBuffer() const {
  auto b = std::make_unique<FrameBuffer>();
  b->physicalWidth = physicalWidth;
  b->physicalHeight = physicalHeight;
  b->bytes = static_cast<std::size_t>(physicalWidth) * physicalHeight * 4;
  const int fd = memfd_create("frame", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  if (ftruncate(fd, static_cast<off_t>(b->bytes)) != 0) {
    close(fd);
    return nullptr;
  }
  void* map = mmap(nullptr, b->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  b->pixels = static_cast<std::uint32_t*>(map);
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(b->bytes));
  b->buffer =
      wl_shm_pool_create_buffer(pool, 0, physicalWidth, physicalHeight, physicalWidth * 4, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);  // the compositor has its own
  wl_buffer_add_listener(b->buffer, &kBufferListener, b.get());
  b->held.Reset(width, height);
  return b;
}

// The buffer to compose the next frame on, holding the last frame; none
// while the compositor holds both.
FrameBuffer* WaylandBackend::Impl::BufferToDraw() {
  if (surfaceLost) {
    // A new size: new buffers, black all over.
    shown = nullptr;
    buffers = {};
  }
  if (!shown) {
    if (!buffers[0]) buffers[0] = NewBuffer();
    return buffers[0].get();
  }
  if (!shown->busy) return shown;
  std::unique_ptr<FrameBuffer>& other = buffers[0].get() == shown ? buffers[1] : buffers[0];
  if (!other) {
    other = NewBuffer();
    if (!other) return nullptr;
    other->stale.Add({0, 0, width, height});
  }
  if (other->busy) return nullptr;
  BringUpToDate(*other, *shown);
  return other.get();
}

// Blackens the held pixels of `r` in the buffer, which then shows the
// background there; returns where they were.
std::vector<PixelRect> WaylandBackend::Impl::Clear(FrameBuffer& b, const PixelRect& r) const {
  std::vector<PixelRect> runs = b.held.Runs(r);
  for (const PixelRect& run : runs) {
    const PhysicalRect p = ToPhysical(run, scale);
    for (int y = p.y; y < p.y + p.h; ++y) {
      std::uint32_t* row = b.pixels + static_cast<std::ptrdiff_t>(physicalOriginY + y) * b.physicalWidth;
      std::fill(row + physicalOriginX + p.x, row + physicalOriginX + p.x + p.w, 0u);
    }
  }
  b.held.LetGo(r);
  return runs;
}

// Makes `b` show the frame `from` holds where the frame changed since `b`
// last held it: its own pixels there blackened, the frame's copied over.
// Only what either holds is written, so a page of background stays
// unwritten in both.
void WaylandBackend::Impl::BringUpToDate(FrameBuffer& b, const FrameBuffer& from) const {
  for (const PixelRect& r : b.stale.Rects()) {
    Clear(b, r);
    const std::vector<PixelRect> runs = from.held.Runs(r);
    for (const PixelRect& run : runs) {
      const PhysicalRect p = ToPhysical(run, scale);
      for (int y = p.y; y < p.y + p.h; ++y) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(physicalOriginY + y) * b.physicalWidth + physicalOriginX;
        std::memcpy(b.pixels + at + p.x, from.pixels + at + p.x, static_cast<std::size_t>(p.w) * 4);
      }
    }
    b.held.Hold(runs);
  }
  b.stale.Clear();
}

// Drawn only once the compositor has asked for the next frame, where the
// last asked to be told (or the window has a new size): what changes
// meanwhile waits in the App, and goes in one frame. The canvas is the whole
// buffer's, whatever is drawn.
Backend::Frame WaylandBackend::FrameCanvas(const PixelRect& /*drawn*/) {
  Impl& d = *impl_;
  d.drawing = nullptr;
  if (!d.configured || d.width <= 0 || d.height <= 0 || (d.frameCallback && !d.surfaceLost)) return {};
  const bool fresh = d.surfaceLost;
  FrameBuffer* b = d.BufferToDraw();
  if (!b) return {};
  d.surfaceLost = false;
  if (fresh) d.damageWhole = true;
  d.drawing = b;
  d.letGo.clear();
  std::uint32_t* origin =
      b->pixels + static_cast<std::ptrdiff_t>(d.physicalOriginY) * b->physicalWidth + d.physicalOriginX;
  return {Canvas(d.width * d.scale, d.height * d.scale, b->physicalWidth, origin, d.scale), fresh};
}

// The background is the buffer's black: the held pixels there are
// blackened, and nothing else is written.
void WaylandBackend::ShowBackground(const PixelRect& r) {
  Impl& d = *impl_;
  if (!d.drawing) return;
  const PixelRect inside = Intersect(r, {0, 0, d.width, d.height});
  if (inside.Empty()) return;
  const std::vector<PixelRect> runs = d.Clear(*d.drawing, inside);
  d.letGo.insert(d.letGo.end(), runs.begin(), runs.end());
}

void WaylandBackend::Present(std::span<const PixelRect> changed) {
  Impl& d = *impl_;
  FrameBuffer* b = std::exchange(d.drawing, nullptr);
  if (!b) return;
  std::vector<PixelRect> sent;
  for (const PixelRect& c : changed) {
    const PixelRect r = Intersect(c, {0, 0, d.width, d.height});
    if (!r.Empty()) sent.push_back(r);
  }
  b->held.Hold(sent);
  sent.insert(sent.end(), d.letGo.begin(), d.letGo.end());
  d.letGo.clear();
  d.Commit(*b, sent);
}

// Hands the buffer to the compositor with the rectangles that changed (the
// whole buffer the first time, black edges included), and when frames come
// quickly, asks to be told when the next is wanted.
void WaylandBackend::Impl::Commit(FrameBuffer& b, const std::vector<PixelRect>& damage) {
  wl_surface_attach(surface, b.buffer, 0, 0);
  if (std::exchange(damageWhole, false)) {
    wl_surface_damage_buffer(surface, 0, 0, b.physicalWidth, b.physicalHeight);
  } else {
    for (const PixelRect& r : damage) {
      const PhysicalRect p = ToPhysical(r, scale);
      wl_surface_damage_buffer(surface, physicalOriginX + p.x, physicalOriginY + p.y, p.w, p.h);
    }
  }
  ApplySize();
  // Frames that follow one another closely are paced by the compositor:
  // the next waits until it asks for it. One that comes long after the last
  // (the mascot's face every 70 ms, a banner, a click) finds that frame long
  // shown, and asks for nothing: a wake-up for the compositor's answer would
  // cost more than the frame (a cheer's CPU, 0.45 against 0.6 %).
  const std::int64_t nowUs = MonotonicUs();
  if (frameCallback) wl_callback_destroy(frameCallback);
  frameCallback = nullptr;
  if (lastCommitUs >= 0 && nowUs - lastCommitUs < kPacedWithinUs) {
    frameCallback = wl_surface_frame(surface);
    wl_callback_add_listener(frameCallback, &kFrameListener, this);
  }
  lastCommitUs = nowUs;
  wl_surface_commit(surface);
  b.busy = true;
  // The other buffer, if there is one, no longer holds the frame there.
  for (const auto& other : buffers) {
    if (!other || other.get() == &b) continue;
    for (const PixelRect& r : damage) other->stale.Add(r);
  }
  shown = &b;
  ++framesSent;
  if (!firstFrameShown) FinishStartUp();
}

int WaylandBackend::FramesSent() const { return impl_->framesSent; }

std::span<const std::uint32_t> WaylandBackend::ShownPixels() const {
  const FrameBuffer* b = impl_->shown;
  if (!b) return {};
  return {b->pixels, static_cast<std::size_t>(b->physicalWidth) * b->physicalHeight};
}

}  // namespace ui
