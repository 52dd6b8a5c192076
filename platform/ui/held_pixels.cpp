/*
 * Keeps one flag per pixel for what has been drawn and is still held. Hold sets flags, LetGo
 * clears those inside a rectangle and returns the bounds of what it cleared, and Runs lists the
 * held pixels as rectangles. Each row also keeps a span that encloses its held pixels, and
 * heldRows_ counts the rows whose span is not empty; both let the searches skip empty ground and
 * must change along with the flags.
 */
#include "platform/ui/held_pixels.h"

#include <algorithm>
#include <iterator>

namespace ui {

void HeldPixels::Reset(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  heldRows_ = 0;
  held_.assign(static_cast<std::size_t>(width_) * height_, false);
  rows_.assign(static_cast<std::size_t>(height_), Span{});
}

void HeldPixels::Hold(std::span<const PixelRect> drawn) {
  for (const PixelRect& d : drawn) {
    const PixelRect c = Intersect(d, {0, 0, width_, height_});
    if (c.Empty()) continue;
    for (int y = c.y; y < c.y + c.h; ++y) {
      const auto row = held_.begin() + static_cast<std::ptrdiff_t>(y) * width_;
      std::fill(row + c.x, row + c.x + c.w, true);
      Span& span = rows_[y];
      if (span.first == span.end) {
        span = {c.x, c.x + c.w};
        ++heldRows_;
      } else {
        // The span may enclose gaps: holding 2 to 4 and then 8 to 10 makes it 2 to 10, so the
        // flags still have to be read.
        span = {std::min(span.first, c.x), std::max(span.end, c.x + c.w)};
      }
    }
  }
}

PixelRect HeldPixels::LetGo(const PixelRect& r) {
  PixelRect shown;
  if (heldRows_ == 0) return shown;  // a fresh frame: nothing to look through
  const PixelRect c = Intersect(r, {0, 0, width_, height_});
  for (int y = c.y; y < c.y + c.h; ++y) {
    Span& span = rows_[y];
    const int from = std::max(c.x, span.first), to = std::min(c.x + c.w, span.end);
    if (from >= to) continue;
    const auto row = held_.begin() + static_cast<std::ptrdiff_t>(y) * width_;
    const auto first = std::find(row + from, row + to, true);
    if (first == row + to) continue;
    // Searches backwards from the right; base() of the reverse iterator is the position just after
    // the last held pixel.
    const auto last = std::find(std::make_reverse_iterator(row + to), std::make_reverse_iterator(first), true);
    const int x0 = static_cast<int>(first - row), x1 = static_cast<int>(last.base() - row);
    std::fill(row + x0, row + x1, false);
    // The union is a bounding box, so it can take in pixels that were not held.
    shown = Union(shown, {x0, y, x1 - x0, 1});
    // The row's span shrinks when its ends were let go; what stays held is
    // still within it.
    if (x0 <= span.first) span.first = std::max(span.first, x1);
    // With a span of 2 to 10, clearing 2 to 6 leaves 6 to 10, while clearing 4 to 6 leaves it as
    // it is. Clearing all of it makes the ends cross, which empties the row.
    if (x1 >= span.end) span.end = std::min(span.end, x0);
    if (span.first >= span.end) {
      span = {};
      --heldRows_;
    }
  }
  return shown;
}

std::vector<PixelRect> HeldPixels::Runs(const PixelRect& area) const {
  std::vector<PixelRect> runs;
  const PixelRect in = Intersect(area, {0, 0, width_, height_});
  if (in.Empty() || heldRows_ == 0) return runs;
  std::vector<PixelRect> open, row, going;
  // Goes one row past the area. That row is empty, so the runs still open are all written out
  // there.
  for (int y = in.y; y <= in.y + in.h; ++y) {
    row.clear();
    const int from = y < in.y + in.h ? std::max(in.x, rows_[y].first) : 0;
    const int to = y < in.y + in.h ? std::min(in.x + in.w, rows_[y].end) : 0;
    for (int x = from; x < to; ++x) {
      if (!At(x, y)) continue;
      if (!row.empty() && row.back().x + row.back().w == x) {
        ++row.back().w;
      } else {
        row.push_back({x, y, 1, 1});
      }
    }
    // A run that goes on below with the same columns grows; the others end.
    going.clear();
    for (PixelRect& r : row) {
      auto same = std::find_if(open.begin(), open.end(), [&](const PixelRect& o) { return o.x == r.x && o.w == r.w; });
      if (same != open.end()) {
        r = {same->x, same->y, same->w, same->h + r.h};
        // Taken out of `open` once continued, so what remains there has ended and moves to the
        // result.
        open.erase(same);
      }
      going.push_back(r);
    }
    runs.insert(runs.end(), open.begin(), open.end());
    open.swap(going);
  }
  return runs;
}

}  // namespace ui
