// The screens' black background is the display's: the App composes only
// where a screen draws something and hands the rest to the backend as
// background, which a display that paints its own background is never sent.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/bitmap.h"
#include "tests/unit/game_fixture.h"

namespace {

using ui::PixelRect;
using Rects = std::vector<PixelRect>;

long long AreaOf(const Rects& rects) {
  long long area = 0;
  for (const PixelRect& r : rects) area += r.Area();
  return area;
}

TEST(SubtractTest, LeavesTheRestInAtMostFourRectanglesThatDoNotOverlap) {
  const struct {
    const char* what;
    PixelRect a, b;
    Rects expected;
  } cases[] = {
      {"apart", {0, 0, 10, 10}, {20, 20, 5, 5}, {{0, 0, 10, 10}}},
      {"covered", {2, 2, 4, 4}, {0, 0, 10, 10}, {}},
      {"a hole in the middle",
       {0, 0, 10, 10},
       {4, 4, 2, 2},
       {{0, 0, 10, 4}, {0, 6, 10, 4}, {0, 4, 4, 2}, {6, 4, 4, 2}}},
      {"the right half", {0, 0, 10, 10}, {5, -5, 20, 20}, {{0, 0, 5, 10}}},
      {"a band across", {0, 0, 10, 10}, {-1, 3, 12, 2}, {{0, 0, 10, 3}, {0, 5, 10, 5}}},
      {"empty from", {0, 0, 0, 10}, {20, 20, 5, 5}, {}},
  };
  for (const auto& c : cases) {
    Rects rest;
    ui::Subtract(c.a, c.b, rest);
    EXPECT_EQ(rest, c.expected) << c.what;
  }
}

class BackgroundTest : public GameFixture {
 protected:
  // Presents what changed and checks that what was composed and what was
  // shown as background do not overlap, and that the display shows what a
  // whole new frame shows.
  void PresentChecked(const std::string& step) {
    app.PresentIfDirty();
    const Rects& background = backend.LastBackground();
    const Rects& all = backend.LastPresented();
    const Rects composed(all.begin(), all.end() - static_cast<std::ptrdiff_t>(background.size()));
    for (const PixelRect& b : background) {
      for (const PixelRect& c : composed) EXPECT_TRUE(ui::Intersect(b, c).Empty()) << step;
    }
    EXPECT_TRUE(backend.Shown().pixels == app.RenderAfresh().pixels) << step;
  }
};

// The main screen's first frame composes its elements' rectangles, a small
// part of the display; everything else goes to the backend as background.
TEST_F(BackgroundTest, AScreenComposesOnlyWhatItsElementsCover) {
  forms.Start();
  PresentChecked("WAIT screen");
  backend.Advance(2500);
  PresentChecked("main screen");
  const long long display = app.DisplayRect().Area();
  const Rects& background = backend.LastBackground();
  const long long composed = AreaOf(backend.LastPresented()) - AreaOf(background);
  EXPECT_GT(composed, 0);
  EXPECT_LT(composed, display / 4) << "the main screen composed " << composed << " of " << display << " pixels";
  EXPECT_EQ(composed + AreaOf(background), display) << "the whole display was redrawn, each pixel once";
}

// What goes away leaves background behind: the tooltip, and the NEW GAME
// button moved out of its place.
TEST_F(BackgroundTest, WhatGoesAwayIsShownAsBackground) {
  StartGame();
  app.PresentIfDirty();
  auto& e = Main();
  const PixelRect was = e.Image6.LayoutRect();
  e.Image6.Top = e.Image6.Top + 1500;
  PresentChecked("NEW GAME moved down");
  long long uncovered = 0;
  for (const PixelRect& b : backend.LastBackground()) uncovered += ui::Intersect(b, was).Area();
  EXPECT_EQ(uncovered, was.Area()) << "where NEW GAME was is background now";

  MoveOver(e.Image23);  // the Easy square, which has a tooltip
  backend.Advance(1000);
  PresentChecked("tooltip shown");
  ASSERT_FALSE(app.TooltipText().empty());
  backend.Advance(5000);
  PresentChecked("tooltip gone after its time");
  ASSERT_TRUE(app.TooltipText().empty());
  EXPECT_FALSE(backend.LastBackground().empty()) << "the tooltip's place is background again";
}

}  // namespace
