// The frame: composed on the window's surface (or beside it), sent in its
// changed rectangles, the background left to the X server, and what another
// window uncovered put back from the pixels held.

#include <SDL.h>

#include <utility>
#include <vector>

#include "platform/sdl/sdl_backend_impl.h"

namespace ui {

namespace {

// Up to this many physical pixels a frame's change is sent along the display
// connection (64 KiB: the mascot's face at any scale, a banner or a lit
// button at the smaller ones); past it, through shared memory, which the
// server takes in one go where a larger write would cross the connection in
// pieces, each a wake-up of both ends.
constexpr long long kSentAlongPixels = 128 * 128;

}  // namespace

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
    d.held.Reset(d.width, d.height);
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
  if (!d.staging.IsLayout(d.width, d.height, d.scale)) d.staging = Bitmap::OfLayout(d.width, d.height, d.scale);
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
  const PixelRect shown = held.LetGo(r);
  if (!shown.Empty()) x11::ClearToBackground(window, ToPhysical(shown));
}

// Puts back the held frame inside `physicalArea` of the window, where the
// server has painted the background, a rectangle for each run of held pixels.
void SdlBackend::Impl::PutBack(const SDL_Rect& physicalArea) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface || surface != lastSurface || held.Empty()) return;
  const int s = scale;
  const PixelRect inLayout =
      Intersect(PixelRect{FloorDiv(physicalArea.x - physicalOriginX, s), FloorDiv(physicalArea.y - physicalOriginY, s),
                          (physicalArea.w + s - 1) / s + 1, (physicalArea.h + s - 1) / s + 1},
                PixelRect{0, 0, width, height});
  if (inLayout.Empty()) return;
  std::vector<SDL_Rect> rects;
  for (const PixelRect& r : held.Runs(inLayout)) {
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
    d.held.Hold(inside);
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

}  // namespace ui
