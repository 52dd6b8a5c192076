#pragma once
// Which layout pixels of a window the game has put there itself, as opposed
// to the black background the display server paints: the frame the backend
// holds to put back what another window uncovered, and what to let the
// server clear when a screen draws nothing there any more. Knows nothing of
// any display library, so that every backend keeps its frame the same way.

#include <span>
#include <vector>

#include "platform/ui/bitmap.h"

namespace ui {

class HeldPixels {
 public:
  // A fresh window of `width` x `height` layout pixels: nothing held.
  void Reset(int width, int height);
  bool Empty() const { return heldRows_ == 0; }

  // The rectangles were drawn and sent.
  void Hold(std::span<const PixelRect> drawn);
  // `r` shows the background from now on: the pixels held there are let go.
  // Returns the bounding box of those that were held, which the server is
  // to clear (empty when none were).
  PixelRect LetGo(const PixelRect& r);
  // The held pixels inside `area` as rectangles: each run of held pixels
  // along a row, runs of the same columns on rows that follow one another
  // joined into one.
  std::vector<PixelRect> Runs(const PixelRect& area) const;

 private:
  // Each row's held pixels lie within [first, end): an empty span when none.
  struct Span {
    int first = 0;
    int end = 0;
  };
  bool At(int x, int y) const { return held_[static_cast<std::size_t>(y) * width_ + x]; }
  int width_ = 0;
  int height_ = 0;
  int heldRows_ = 0;  // rows with a non-empty span
  std::vector<bool> held_;
  std::vector<Span> rows_;
};

}  // namespace ui
