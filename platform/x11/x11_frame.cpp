// The frame: composed straight in the image the server reads (shared
// memory where it can), sent in its changed rectangles, the background left
// to the server, and what another window uncovered put back from the pixels
// held.

#include <utility>
#include <vector>

#include "platform/x11/x11_backend_impl.h"

namespace ui {

// The frame is composed in the window's physical pixels; each layout pixel
// is scale x scale of them, the layout centred. The image covers what the
// first frame after a new size draws; a later frame that draws beyond it has
// the whole layout, composed afresh once.
Backend::Frame X11Backend::FrameCanvas(const PixelRect& drawn) {
  Impl& d = *impl_;
  if (!d.window) return {};
  const PixelRect layout{0, 0, d.width, d.height};
  PixelRect wanted = Intersect(drawn, layout);
  if (wanted.Empty()) wanted = layout;
  const bool lost = d.frameLost || !d.image;
  bool fresh = lost;
  if (lost) {
    if (!d.PixelsFit() && !d.MakeImage()) return {};
    if (!d.ShapeImage(d.ToPhysical(wanted))) return {};
    d.frameLost = false;
    // Nothing of the window is the frame yet; it shows black wherever the
    // new frame draws nothing, the strips at its edges included.
    d.held.Reset(d.width, d.height);
    if (std::exchange(d.windowDrawn, false)) XClearArea(d.display, d.window, 0, 0, 0, 0, False);
  } else if (!d.ImageHolds(d.ToPhysical(wanted))) {
    // The window keeps what it shows, and every part drawn is composed and
    // sent again from the image of the whole layout.
    if (!d.ShapeImage(d.ToPhysical(layout))) return {};
    fresh = true;
  }
  const int s = d.scale;
  return {Canvas(d.image->width, d.image->height, d.image->bytes_per_line / 4,
                 reinterpret_cast<std::uint32_t*>(d.image->data), s),
          fresh, (d.imageX - d.physicalOriginX) / s, (d.imageY - d.physicalOriginY) / s};
}

// The server shows the background: the frame's pixels are left alone
// there, and the server clears the window where it showed anything of the
// frame.
void X11Backend::ShowBackground(const PixelRect& r) {
  Impl& d = *impl_;
  const PixelRect inside = Intersect(r, {0, 0, d.width, d.height});
  if (!d.image || inside.Empty()) return;
  d.LetGo(inside);
}

void X11Backend::Impl::LetGo(const PixelRect& r) {
  const PixelRect shown = held.LetGo(r);
  if (shown.Empty()) return;
  const XRectangle at = ToPhysical(shown);
  XClearArea(display, window, at.x, at.y, at.width, at.height, False);
}

// Puts back the held frame inside `physicalArea` of the window, where the
// server has painted the background, a rectangle for each run of held pixels.
void X11Backend::Impl::PutBack(const XRectangle& physicalArea) {
  if (!image || frameLost || held.Empty()) return;
  const int s = scale;
  const PixelRect inLayout =
      Intersect(PixelRect{FloorDiv(physicalArea.x - physicalOriginX, s), FloorDiv(physicalArea.y - physicalOriginY, s),
                          (physicalArea.width + s - 1) / s + 1, (physicalArea.height + s - 1) / s + 1},
                PixelRect{0, 0, width, height});
  if (inLayout.Empty()) return;
  const PixelRect area{physicalArea.x, physicalArea.y, physicalArea.width, physicalArea.height};
  std::vector<XRectangle> rects;
  for (const PixelRect& r : held.Runs(inLayout)) {
    const XRectangle at = ToPhysical(r);
    const PixelRect visible = Intersect(PixelRect{at.x, at.y, at.width, at.height}, area);
    if (!visible.Empty()) {
      rects.push_back({static_cast<short>(visible.x), static_cast<short>(visible.y),
                       static_cast<unsigned short>(visible.w), static_cast<unsigned short>(visible.h)});
    }
  }
  Send(rects);
}

// Each rectangle goes in a request of its own: through shared memory the
// server reads it straight from the image, with no answer to wait for; else
// its pixels travel along the connection. They leave with the next flush,
// at the end of the present. Only what the image covers is sent.
void X11Backend::Impl::Send(const std::vector<XRectangle>& rects) {
  const PixelRect covered{imageX, imageY, image->width, image->height};
  for (const XRectangle& at : rects) {
    const PixelRect r = Intersect(PixelRect{at.x, at.y, at.width, at.height}, covered);
    if (r.Empty()) continue;
    windowDrawn = true;
    const int fromX = r.x - imageX, fromY = r.y - imageY;
    const auto w = static_cast<unsigned>(r.w), h = static_cast<unsigned>(r.h);
    if (shared) {
      XShmPutImage(display, window, gc, image, fromX, fromY, r.x, r.y, w, h, False);
    } else {
      XPutImage(display, window, gc, image, fromX, fromY, r.x, r.y, w, h);
    }
  }
}

void X11Backend::Present(std::span<const PixelRect> changed) {
  Impl& d = *impl_;
  if (!d.image || d.frameLost) return;  // composed for a size that is gone
  std::vector<XRectangle> shown;
  std::vector<PixelRect> inside;
  for (const PixelRect& c : changed) {
    const PixelRect r = Intersect(c, {0, 0, d.width, d.height});
    if (r.Empty()) continue;
    shown.push_back(d.ToPhysical(r));
    inside.push_back(r);
  }
  d.held.Hold(inside);
  d.Send(shown);
  // On its way at once: the sleep that follows has nothing more to send.
  XFlush(d.display);
  if (!d.firstFrameShown) d.FinishStartUp();
}

}  // namespace ui
