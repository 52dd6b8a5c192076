#pragma once
// A whole game on the headless backend: the five screens over a virtual
// clock, with helpers to click elements by their place on the screen and
// to read which clips were started.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/app.h"
#include "platform/headless_backend.h"
#include "screens/forms.h"

class GameFixture : public ::testing::Test {
 protected:
  explicit GameFixture(int widthPixels = 1024, int heightPixels = 768);

  // Program start, then the 2.5 s WAIT screen, so the main screen is active.
  void StartGame();

  // Press and release at the centre of an element (its place on the screen).
  void ClickOn(const ui::Element& element, int button = 1);
  void PressOn(const ui::Element& element, int button = 1);
  void ReleaseOn(const ui::Element& element, int button = 1);
  void MoveOver(const ui::Element& element);
  // Centre of an element in screen twips.
  static float CentreX(const ui::Element& element);
  static float CentreY(const ui::Element& element);

  // Ids (61..76) of the clips started so far, in order; 0 for unknown bytes.
  std::vector<int> ClipIds() const;
  void ClearClips() { backend.ClearClips(); }

  screens::Form111Elements& Main() { return forms.form111.E(); }

  ui::HeadlessBackend backend;
  ui::App app;
  screens::Forms forms;
};
