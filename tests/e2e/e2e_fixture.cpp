/*
 * Drives the real game on a virtual X display and a model of it side by side, and compares
 * screenshots with what is expected. A test starts the display, which also builds the model at the
 * matching scale, and then the game. Clicks and keys go to the game through xdotool and then to
 * the model, so both must be given the same input in the same order. Because the game answers in
 * its own time, screenshots are judged again and again until one fits or time runs out.
 */
#include "tests/e2e/e2e_fixture.h"

#include <fstream>
#include <sstream>

#include "platform/ui/geometry.h"

void EndToEndTest::SetUp() {
  if (!e2e::HaveTool("Xvfb") || !e2e::HaveTool("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
}

void EndToEndTest::Launch(int width, int height, const std::vector<std::string>& command) {
  // A failed ASSERT only leaves the function it stands in. This wrapper makes Launch return too,
  // so no game is started without a display.
  ASSERT_NO_FATAL_FAILURE(StartDisplay(width, height));
  ASSERT_NO_FATAL_FAILURE(StartGame(command, {}));
}

void EndToEndTest::LaunchWith(const std::vector<std::string>& environment, const std::string& output, int width,
                              int height) {
  ASSERT_NO_FATAL_FAILURE(StartDisplay(width, height));
  ASSERT_NO_FATAL_FAILURE(StartGame({TICTACTOE_GAME_BINARY}, environment, output));
}

void EndToEndTest::StartDisplay(int width, int height, int depth, const std::vector<std::string>& serverOptions) {
  // The model works in unscaled pixels: at a scale of 2, a 1280 by 960 screen gives it 640 by 480.
  scale_ = ui::WholeScaleFor(width, height);
  model_ = std::make_unique<e2e::Model>(width / scale_, height / scale_, scale_);
  display_ = std::make_unique<e2e::VirtualDisplay>(width, height, depth, serverOptions);
  ASSERT_TRUE(display_->Ok()) << "Xvfb did not start";
}

void EndToEndTest::StartGame(const std::vector<std::string>& command, const std::vector<std::string>& environment,
                             const std::string& output, bool parkPointer) {
  // The pointer waits in a corner, over nothing that reacts to it.
  if (parkPointer) {
    ASSERT_TRUE(display_->Xdo("mousemove 0 0"));
  }
  // On the test's X display, never on a Wayland compositor the test's own
  // environment may name; the session bus of the desktop the tests run on,
  // if any, is not the game's to ask: a test that gives the game one names
  // its own.
  std::vector<std::string> env{"DISPLAY=" + display_->Name(), "WAYLAND_DISPLAY=", "SDL_AUDIODRIVER=dummy",
                               "DBUS_SESSION_BUS_ADDRESS="};
  // Added last, so a test's own value replaces a default of the same name when Program merges the
  // list.
  env.insert(env.end(), environment.begin(), environment.end());
  trace_ = std::make_unique<e2e::GameTrace>();
  game_ = std::make_unique<e2e::Program>(command, env, output, trace_->Path());
  ASSERT_TRUE(game_->Started()) << "could not start " << command.front();
}

::testing::AssertionResult EndToEndTest::EventuallyShot(
    const std::function<::testing::AssertionResult(const e2e::Screenshot&)>& judge, double seconds) {
  ::testing::AssertionResult last = ::testing::AssertionFailure() << "no screenshot taken";
  e2e::WaitUntil(
      [&] {
        // Returning true here only ends the wait early; `last` still holds the failure that the
        // caller gets.
        if (!game_->Running()) {
          last = ::testing::AssertionFailure() << "the game has ended";
          return true;
        }
        last = judge(display_->Take());
        return static_cast<bool>(last);
      },
      seconds);
  return last;
}

::testing::AssertionResult EndToEndTest::Eventually(const std::vector<e2e::Look>& looks, double seconds,
                                                    bool blackElsewhere) {
  return EventuallyShot(
      [&](const e2e::Screenshot& shot) {
        ::testing::AssertionResult shown = e2e::Shows(shot, scale_, looks);
        if (shown && blackElsewhere) shown = e2e::BlackOutside(shot, scale_, looks);
        return shown;
      },
      seconds);
}

void EndToEndTest::ExpectStartUp(double seconds) {
  model_->forms.Start();
  ASSERT_TRUE(ShowsFrontScreen({}, seconds, /*blackElsewhere=*/true)) << "the WAIT screen";
  // The model is moved on by hand, while the game gets to its main screen by itself within
  // `seconds`.
  model_->backend.Advance(2500);
  ASSERT_TRUE(ShowsFrontScreen({}, seconds)) << "the main screen after the WAIT screen";
}

void EndToEndTest::Click(const ui::Element& element) {
  ClickAt(ui::TwipsToPixels(element.ScreenLeft() + element.Width / 2),
          ui::TwipsToPixels(element.ScreenTop() + element.Height / 2));
}

void EndToEndTest::ClickAt(int x, int y) {
  // Aims at the middle of the scaled pixel: x = 10 at a scale of 3 covers 30 to 32 on the screen,
  // and 10 * 3 + 1 is 31.
  ASSERT_TRUE(display_->Xdo("mousemove " + std::to_string(x * scale_ + scale_ / 2) + " " +
                            std::to_string(y * scale_ + scale_ / 2) + " click 1"));
  // xdotool moves the pointer there first, and the game sees that move.
  const float xTwips = ui::PixelCentreToTwips(x), yTwips = ui::PixelCentreToTwips(y);
  model_->backend.MouseMove(xTwips, yTwips);
  model_->backend.Click(xTwips, yTwips);
}

void EndToEndTest::Key(const std::string& name, int code) {
  // `name` is xdotool's word for the key and `code` the model's; the caller must pass a pair that
  // means the same key.
  ASSERT_TRUE(display_->Xdo("key " + name));
  model_->backend.KeyPress(code);
}

::testing::AssertionResult EndToEndTest::WroteNothing(const std::string& output) {
  // A file that cannot be opened reads as empty, and so counts as nothing written.
  std::ifstream in(output);
  std::stringstream text;
  text << in.rdbuf();
  if (text.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the game wrote to the terminal:\n" << text.str();
}
