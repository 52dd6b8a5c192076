#pragma once
// The game's own layout, learnt by running the same five screens on the
// headless backend at the real window's layout size, and checks that a
// screenshot of the real window shows each element's picture, pixel for
// pixel, at the place that layout gives it.

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/element.h"
#include "tests/support/e2e_display.h"
#include "tests/support/test_game.h"

namespace e2e {

// The screens on a virtual clock, driven with the same clicks and keys as
// the real program, so that they show what the real window should show.
using Model = TestGame<>;

// An element of the model as the screenshot should show it: one of
// `pictures` (the element's own picture when empty; several for an element
// that a timer animates), drawn at the element's place, or for a picture
// box at (dx, dy) twips in its client area, where paintings go.
struct Look {
  const ui::Element* element = nullptr;
  std::vector<ui::PictureRef> pictures = {};
  float dx = 0;
  float dy = 0;
};

// Every picture on the model's front screen: each visible image that has a
// picture and each button's face picture. A look in `animated` replaces the
// one of the same element, or is added.
std::vector<Look> FrontScreen(Model& model, const std::vector<Look>& animated = {});

// Where the screenshot shows each look's picture: every opaque pixel of
// the picture that no element stacked above covers, in the drawing the game
// shows at `scale` physical pixels to a layout pixel, as a block of them.
::testing::AssertionResult Shows(const Screenshot& shot, int scale, const std::vector<Look>& looks);
// Nothing but black outside the looks' pictures.
::testing::AssertionResult BlackOutside(const Screenshot& shot, int scale, const std::vector<Look>& looks);

}  // namespace e2e
