#pragma once
// The real program in a real window: each test starts its own X server of
// the size it needs and the game on it, drives the game with xdotool, and
// holds screenshots against the same screens run on the headless backend
// with the same clicks and keys (the model). Skipped without Xvfb or xdotool.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_trace.h"
#include "tests/support/e2e_display.h"
#include "tests/support/e2e_layout.h"

// A desktop size for the tests that run on several.
struct Desktop {
  int width;
  int height;
  friend void PrintTo(const Desktop& d, std::ostream* out) { *out << d.width << "x" << d.height; }
};

class EndToEndTest : public ::testing::TestWithParam<Desktop> {
 protected:
  // How long a screen may take to appear: the game under test runs under
  // the sanitizers on a machine that may be busy.
  static constexpr double kPatience = 20;

  void SetUp() override;

  // Starts an X server of width x height physical pixels and the game on it;
  // the model shows the screens at the scale the game takes for that size,
  // laid out for width / scale x height / scale. `command` runs the game.
  void Launch(int width, int height, const std::vector<std::string>& command = {TICTACTOE_GAME_BINARY});
  // The same with changes to the game's environment ("NAME=value") and its
  // output (stdout and stderr) kept in a file.
  void LaunchWith(const std::vector<std::string>& environment, const std::string& output, int width = 1024,
                  int height = 768);

  // Takes screenshots until `judge` passes one, for at most `seconds`: the
  // last judgement, or a failure at once when the game has ended.
  ::testing::AssertionResult EventuallyShot(
      const std::function<::testing::AssertionResult(const e2e::Screenshot&)>& judge, double seconds = kPatience);
  // Waits for a screenshot that shows the looks; with `blackElsewhere`,
  // and nothing else.
  ::testing::AssertionResult Eventually(const std::vector<e2e::Look>& looks, double seconds = kPatience,
                                        bool blackElsewhere = false);
  // The same for everything the model's front screen shows.
  ::testing::AssertionResult ShowsFrontScreen(const std::vector<e2e::Look>& animated = {}, double seconds = kPatience,
                                              bool blackElsewhere = false) {
    return Eventually(e2e::FrontScreen(*model_, animated), seconds, blackElsewhere);
  }

  // The WAIT screen alone on black, then the main screen 2.5 s later.
  void ExpectStartUp(double seconds = kPatience);

  // A left click in the middle of an element, as the model lays it out, in
  // the real window and in the model.
  void Click(const ui::Element& element);
  // A left click at a layout pixel.
  void ClickAt(int x, int y);
  // Presses and releases a key: its X name for the real window, its code
  // for the model.
  void Key(const std::string& name, int code);

  screens::Form111Elements& Main() { return model_->Main(); }
  // The cheering mascot and the flashing YOU WIN banner, in any of their
  // frames.
  std::vector<e2e::Look> Celebration() {
    auto& e = Main();
    return {{&e.Image15, {e.rboy1(1).Picture, e.rboy2(2).Picture}},
            {&e.rboy(0), {e.Image3.Picture, e.Image16.Picture}, 170, 0}};
  }

  // What the game wrote to `output` (its stdout and stderr, see LaunchWith):
  // success when nothing.
  static ::testing::AssertionResult WroteNothing(const std::string& output);

  // The two halves of Launch, for tests that set up a desktop between them:
  // the X server (of `depth` bits a pixel, `serverOptions` passed to Xvfb)
  // and the model, then the game with changes to its environment.
  void StartDisplay(int width, int height, int depth = 24, const std::vector<std::string>& serverOptions = {});
  void StartGame(const std::vector<std::string>& command, const std::vector<std::string>& environment,
                 const std::string& output = "", bool parkPointer = true);

  std::unique_ptr<e2e::VirtualDisplay> display_;
  std::unique_ptr<e2e::Program> game_;
  std::unique_ptr<e2e::GameTrace> trace_;  // the game's timer ticks
  std::unique_ptr<e2e::Model> model_;
  int scale_ = 1;
};
