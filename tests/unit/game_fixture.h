#pragma once
// A test on the whole game (test_game.h) that can also read which clips
// were started.

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/test_game.h"

class GameFixture : public ::testing::Test, protected TestGame<> {
 protected:
  explicit GameFixture(int widthPixels = 1024, int heightPixels = 768) : TestGame(widthPixels, heightPixels) {}

  // Ids (61..76) of the clips started so far, in order; 0 for unknown bytes.
  std::vector<int> ClipIds() const;
  void ClearClips() { backend.ClearClips(); }
};
