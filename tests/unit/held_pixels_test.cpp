// The frame a backend holds on the window: what it lets the server clear and
// what it puts back after another window uncovered it, held against a plain
// pixel-by-pixel reading of the same steps.

#include "platform/ui/held_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using ui::PixelRect;

// The same steps, one pixel at a time.
struct PlainHeld {
  int width = 0, height = 0;
  std::vector<char> at;
  PlainHeld(int w, int h) : width(w), height(h), at(static_cast<std::size_t>(w) * h, 0) {}
  char& Pixel(int x, int y) { return at[static_cast<std::size_t>(y) * width + x]; }
  void Hold(const PixelRect& r) {
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, height); ++y) {
      for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, width); ++x) Pixel(x, y) = 1;
    }
  }
  PixelRect LetGo(const PixelRect& r) {
    PixelRect box;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, height); ++y) {
      for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, width); ++x) {
        if (Pixel(x, y)) box = ui::Union(box, {x, y, 1, 1});
        Pixel(x, y) = 0;
      }
    }
    return box;
  }
};

// Every pixel inside `area` covered exactly once by `runs` where it is held,
// and by none where it is not.
void ExpectRunsCover(PlainHeld& plain, const std::vector<PixelRect>& runs, const PixelRect& area) {
  std::vector<int> covered(plain.at.size(), 0);
  for (const PixelRect& r : runs) {
    ASSERT_TRUE(area.Contains(r)) << r.x << "," << r.y << " " << r.w << "x" << r.h;
    for (int y = r.y; y < r.y + r.h; ++y) {
      for (int x = r.x; x < r.x + r.w; ++x) ++covered[static_cast<std::size_t>(y) * plain.width + x];
    }
  }
  for (int y = area.y; y < area.y + area.h; ++y) {
    for (int x = area.x; x < area.x + area.w; ++x) {
      ASSERT_EQ(covered[static_cast<std::size_t>(y) * plain.width + x], plain.Pixel(x, y) ? 1 : 0)
          << "pixel " << x << "," << y;
    }
  }
}

TEST(HeldPixelsTest, AFreshWindowHoldsNothingToClearOrPutBack) {
  ui::HeldPixels held;
  held.Reset(960, 540);
  EXPECT_TRUE(held.Empty());
  EXPECT_TRUE(held.LetGo({0, 0, 960, 540}).Empty());
  EXPECT_TRUE(held.Runs({0, 0, 960, 540}).empty());
}

TEST(HeldPixelsTest, LetsGoAndPutsBackOnlyWhatWasHeld) {
  ui::HeldPixels held;
  held.Reset(100, 50);
  const PixelRect drawn[] = {{10, 10, 20, 5}, {60, 10, 10, 30}};
  held.Hold(drawn);
  // The background over the middle of the first and the top of the second.
  EXPECT_EQ(held.LetGo({15, 0, 60, 12}), (PixelRect{15, 10, 55, 2}));
  EXPECT_TRUE(held.LetGo({15, 0, 60, 12}).Empty()) << "let go twice";
  // What is left: the first's two ends on rows 10-11, its whole width below,
  // and the second from row 12.
  const std::vector<PixelRect> runs = held.Runs({0, 0, 100, 50});
  const std::vector<PixelRect> expected = {{10, 10, 5, 2}, {10, 12, 20, 3}, {60, 12, 10, 28}};
  EXPECT_EQ(runs, expected);
  // A row whose every held pixel goes leaves nothing held there.
  EXPECT_EQ(held.LetGo({0, 0, 100, 50}), (PixelRect{10, 10, 60, 30}));
  EXPECT_TRUE(held.Empty());
}

// Random screens drawn and cleared over each other: the held pixels, what is
// let go and what is put back agree with the plain reading at every step.
TEST(HeldPixelsTest, AgreesWithAPlainReadingOverManyRandomSteps) {
  constexpr int kW = 64, kH = 40;
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    std::mt19937 random(seed);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    ui::HeldPixels held;
    held.Reset(kW, kH);
    PlainHeld plain(kW, kH);
    for (int step = 0; step < 300; ++step) {
      const PixelRect r{any(-5, kW), any(-5, kH), any(0, 30), any(0, 20)};
      switch (any(0, 2)) {
        case 0: {
          const PixelRect one[] = {r};
          held.Hold(one);
          plain.Hold(r);
          break;
        }
        case 1:
          ASSERT_EQ(held.LetGo(r), plain.LetGo(r)) << "seed " << seed << " step " << step;
          break;
        default:
          ExpectRunsCover(plain, held.Runs(r), ui::Intersect(r, {0, 0, kW, kH}));
          if (testing::Test::HasFatalFailure()) FAIL() << "seed " << seed << " step " << step;
      }
    }
  }
}

}  // namespace
