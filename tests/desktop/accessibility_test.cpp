// The game read by a screen reader, each test on a desktop of its own (an X
// server, a session bus, the accessibility bus's launcher): with the
// desktop's accessibility off, nothing of ATK is ever mapped; with it on,
// what AT-SPI's Python client reads of the game (the tree of each screen,
// the names after each move, the events of whole games) against the same
// screens on the model, and what the real Orca says of a whole game played
// from the keyboard, line by line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/accessible.h"
#include "platform/ui/keys.h"
#include "screens/accessible.h"
#include "tests/e2e/e2e_accessibility.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/support/lanes.h"

namespace {

namespace keys = ui::keys;

constexpr char kApplication[] = "Tic-Tac-Toe";

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Each test starts an X server, a session bus with the accessibility bus,
// and the game; some AT-SPI's Python client or Orca too.
TEST_LANE(AccessibilityTest, lanes::Long(600, 60));

class AccessibilityTest : public EndToEndTest {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    if (IsSkipped()) return;
    if (!e2e::HaveTool("dbus-daemon") || !std::filesystem::exists("/usr/libexec/at-spi-bus-launcher")) {
      GTEST_SKIP() << "needs dbus-daemon and at-spi2-core";
    }
  }

  // The game and the readers before their desktop; the X server last.
  void TearDown() override {
    game_.reset();
    probe_.reset();
    orca_.reset();
    desktop_.reset();
  }

  // An X server, a desktop whose accessibility is as given, and AT-SPI's
  // Python client listening on it before the game starts there.
  void StartDesktop(const e2e::Accessibility& accessibility, bool probe) {
    ASSERT_NO_FATAL_FAILURE(StartDisplay(1024, 768));
    desktop_ = std::make_unique<e2e::AccessibleDesktop>(display_->Name(), accessibility);
    ASSERT_TRUE(desktop_->Ok()) << "the session or its accessibility bus did not start";
    if (!probe) return;
    if (std::system("/usr/bin/python3 -c 'import pyatspi' 2>/dev/null") != 0) GTEST_SKIP() << "needs python3-pyatspi";
    probe_ = std::make_unique<e2e::AtspiProbe>(*desktop_);
    ASSERT_TRUE(probe_->Listening(kPatience)) << "AT-SPI's client did not start";
  }

  void StartGameOnDesktop() { ASSERT_NO_FATAL_FAILURE(StartGame({TICTACTOE_GAME_BINARY}, desktop_->Environment())); }

  // The model's screen in front, described as the game describes it each
  // time it settles: the tree the probe should read, and the events the
  // change from the last description sends.
  void Step() {
    if (!said_) said_ = std::make_unique<screens::AccessibleGame>(model_->forms);
    const std::optional<ui::AccessibleScreen> screen = said_->Describe();
    modelTree_.Show(screen ? &*screen : nullptr, expectedEvents_);
    expectedTree_ = e2e::TreeLines(kApplication, screen);
  }

  // The probe reads the tree the model describes, once the game has caught up.
  ::testing::AssertionResult ReadsAsTheModel(const std::string& when) {
    std::vector<std::string> read;
    const bool same = e2e::WaitUntil(
        [&] {
          read = probe_->Tree(kPatience);
          return read == expectedTree_;
        },
        kPatience);
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << when << ": the probe read\n"
                                         << Joined(read) << "where the model's screen is\n"
                                         << Joined(expectedTree_);
  }

  void KeyAndRead(const std::string& name, int code, const std::string& when) {
    ASSERT_NO_FATAL_FAILURE(Key(name, code));
    Step();
    ASSERT_TRUE(ReadsAsTheModel(when));
  }

  // The computer's half second.
  void ReplyAndRead(const std::string& when) {
    model_->backend.Advance(500);
    Step();
    ASSERT_TRUE(ReadsAsTheModel(when));
  }

  // The WAIT screen, then the main screen 2.5 s later.
  void StartAndRead() {
    model_->forms.Start();
    Step();
    ASSERT_TRUE(probe_->FoundGame(kPatience)) << "the game did not come to AT-SPI's desktop";
    model_->backend.Advance(2500);
    Step();
    ASSERT_TRUE(ReadsAsTheModel("the main screen after the WAIT screen"));
  }

  // Every event the model's screens sent, in order, as the probe heard them.
  void ExpectTheModelsEvents() {
    std::vector<std::string> heard;
    e2e::WaitUntil(
        [&] {
          heard = e2e::ComparableEvents(probe_->Events());
          return heard.size() >= expectedEvents_.lines.size();
        },
        kPatience);
    EXPECT_EQ(heard, expectedEvents_.lines) << "heard:\n"
                                            << Joined(heard) << "the model's:\n"
                                            << Joined(expectedEvents_.lines);
  }

  std::unique_ptr<e2e::AccessibleDesktop> desktop_;
  std::unique_ptr<e2e::AtspiProbe> probe_;
  std::unique_ptr<e2e::OrcaReader> orca_;
  std::unique_ptr<screens::AccessibleGame> said_;
  ui::AccessibleTree modelTree_{kApplication};
  e2e::ProbeEvents expectedEvents_;
  std::vector<std::string> expectedTree_;
};

// The desktop's accessibility off, in each way a desktop has it off: the
// game asks and hangs up, and maps nothing of ATK, its bridge, AT-SPI,
// GObject or GLib; a launcher that is not running is not started for it.
TEST_F(AccessibilityTest, WithAccessibilityOffNothingOfItIsMapped) {
  struct Case {
    const char* what;
    std::optional<e2e::Accessibility> desktop;  // none: no session bus at all
  };
  const Case cases[] = {
      {"the launcher says off", e2e::Accessibility{.launcher = true}},
      {"no launcher running", e2e::Accessibility{.launcher = false}},
      {"no session bus", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    ASSERT_NO_FATAL_FAILURE(StartDisplay(1024, 768));
    if (c.desktop) {
      desktop_ = std::make_unique<e2e::AccessibleDesktop>(display_->Name(), *c.desktop);
      ASSERT_TRUE(desktop_->Ok());
      desktop_->WatchConnections();
      ASSERT_NO_FATAL_FAILURE(StartGameOnDesktop());
      ASSERT_TRUE(desktop_->WaitForVisit(game_->Pid(), kPatience)) << "the game did not ask the session bus";
    } else {
      ASSERT_NO_FATAL_FAILURE(StartGame({TICTACTOE_GAME_BINARY}, {}));
    }
    ASSERT_NO_FATAL_FAILURE(ExpectStartUp());
    EXPECT_EQ(e2e::AccessibilityLibrariesMapped(game_->Pid()), std::vector<std::string>{});
    if (c.desktop && !c.desktop->launcher) {
      EXPECT_FALSE(desktop_->NameOwned("org.a11y.Bus")) << "the launcher was started for the game";
    }
  }
}

// Either property on is accessibility on: the bridge is loaded, the game on
// AT-SPI's desktop.
TEST_F(AccessibilityTest, EitherPropertyOnShowsTheGame) {
  const e2e::Accessibility cases[] = {{.isEnabled = true}, {.screenReaderEnabled = true}};
  for (const e2e::Accessibility& on : cases) {
    SCOPED_TRACE(on.isEnabled ? "IsEnabled" : "ScreenReaderEnabled");
    TearDown();
    ASSERT_NO_FATAL_FAILURE(StartDesktop(on, /*probe=*/true));
    ASSERT_NO_FATAL_FAILURE(StartGameOnDesktop());
    ASSERT_TRUE(probe_->FoundGame(kPatience)) << "the game did not come to AT-SPI's desktop";
    const std::vector<std::string> mapped = e2e::AccessibilityLibrariesMapped(game_->Pid());
    EXPECT_NE(std::find(mapped.begin(), mapped.end(), "libatk-bridge-2.0"), mapped.end());
  }
}

// One player against Easy, from the keypad: the strength chosen and chosen
// back, four crosses and the computer's three answers, a click on a taken
// cell; the tree after each, and every event of the game.
TEST_F(AccessibilityTest, ReadsAWholeOnePlayerGame) {
  ASSERT_NO_FATAL_FAILURE(StartDesktop({.isEnabled = true}, /*probe=*/true));
  ASSERT_NO_FATAL_FAILURE(StartGameOnDesktop());
  ASSERT_NO_FATAL_FAILURE(StartAndRead());
  ASSERT_NO_FATAL_FAILURE(KeyAndRead("F5", keys::kF5, "Normal chosen"));
  ASSERT_NO_FATAL_FAILURE(KeyAndRead("F4", keys::kF4, "Easy chosen again"));
  ASSERT_NO_FATAL_FAILURE(KeyAndRead("KP_7", keys::kNumpad0 + 7, "a cross top left"));
  ASSERT_NO_FATAL_FAILURE(ReplyAndRead("the computer's nought"));
  ASSERT_EQ(screens::MarkOfCell(model_->forms, 5), screens::Mark::Nought) << "Easy did not answer in the centre";
  ASSERT_NO_FATAL_FAILURE(Click(Main().Image1(13)));  // the crosses board's mark image of the centre
  Step();
  ASSERT_TRUE(ReadsAsTheModel("a click on the taken centre"));
  for (int digit : {2, 1}) {
    ASSERT_NO_FATAL_FAILURE(KeyAndRead("KP_" + std::to_string(digit), keys::kNumpad0 + digit, "a cross"));
    ASSERT_NO_FATAL_FAILURE(ReplyAndRead("the computer's nought"));
  }
  ASSERT_NO_FATAL_FAILURE(KeyAndRead("KP_3", keys::kNumpad0 + 3, "the winning cross"));
  ASSERT_EQ(model_->forms.form111.TurnState, 2) << "the crosses did not win";
  ExpectTheModelsEvents();
}

// Two players from the keypad, with the help, about and exit screens on the
// way (NO, then YES, which ends the game).
TEST_F(AccessibilityTest, ReadsATwoPlayerGameAndTheOtherScreens) {
  ASSERT_NO_FATAL_FAILURE(StartDesktop({.isEnabled = true}, /*probe=*/true));
  ASSERT_NO_FATAL_FAILURE(StartGameOnDesktop());
  ASSERT_NO_FATAL_FAILURE(StartAndRead());
  ASSERT_NO_FATAL_FAILURE(KeyAndRead("F2", keys::kF2, "two players"));
  ASSERT_NO_FATAL_FAILURE(KeyAndRead("KP_5", keys::kNumpad0 + 5, "a cross in the centre"));
  ASSERT_NO_FATAL_FAILURE(KeyAndRead("F1", keys::kF1, "the help screen"));
  ASSERT_NO_FATAL_FAILURE(KeyAndRead("Escape", keys::kEscape, "back from help"));
  ASSERT_NO_FATAL_FAILURE(KeyAndRead("KP_7", keys::kNumpad0 + 7, "a nought top left"));
  ASSERT_NO_FATAL_FAILURE(KeyAndRead("F8", keys::kF8, "the about screen"));
  model_->backend.Advance(2500);
  Step();
  ASSERT_TRUE(ReadsAsTheModel("back from the about screen"));
  ASSERT_NO_FATAL_FAILURE(KeyAndRead("Escape", keys::kEscape, "REALLY?, YES chosen"));
  ASSERT_NO_FATAL_FAILURE(KeyAndRead("Right", keys::kRight, "NO chosen"));
  ASSERT_NO_FATAL_FAILURE(KeyAndRead("Return", keys::kEnter, "back from REALLY?"));
  for (int digit : {9, 1, 3, 4}) {
    ASSERT_NO_FATAL_FAILURE(KeyAndRead("KP_" + std::to_string(digit), keys::kNumpad0 + digit, "a move"));
  }
  ASSERT_EQ(model_->forms.form111.TurnState, 2) << "the noughts did not win";
  ExpectTheModelsEvents();
  ASSERT_NO_FATAL_FAILURE(KeyAndRead("Escape", keys::kEscape, "REALLY? after the game"));
  ASSERT_TRUE(display_->Xdo("key Return"));
  EXPECT_EQ(game_->WaitForExit(kPatience), 0);
}

// What the real Orca says of a game played from the keyboard, with Num Lock
// on (its own keypad commands are those of Num Lock off): the strength, a
// game won against the computer, a new game in two-player mode, help, and
// REALLY? answered NO and then YES.
TEST_F(AccessibilityTest, OrcaSaysAWholeGame) {
  if (!e2e::HaveTool("orca")) GTEST_SKIP() << "needs orca";
  // Orca turns the desktop's accessibility on as it starts.
  ASSERT_NO_FATAL_FAILURE(StartDesktop({.isEnabled = false}, /*probe=*/false));
  orca_ = std::make_unique<e2e::OrcaReader>(*desktop_);
  ASSERT_TRUE(orca_->Ready(60)) << "Orca did not start";
  ASSERT_TRUE(display_->Xdo("key Num_Lock"));
  ASSERT_NO_FATAL_FAILURE(StartGameOnDesktop());
  struct Step {
    std::string keys;  // for xdotool; empty: none, the game goes on by itself
    std::vector<std::string> said;
  };
  const std::vector<Step> steps = {
      {"", {"WAIT frame.", "Tic-Tac-Toe frame."}},
      {"F5", {"notification Normal."}},
      {"F4", {"notification Easy."}},
      {"KP_7", {"Crosses board panel.", "top left: cross push button.", "notification Cross top left."}},
      {"", {"Noughts board panel.", "centre: nought push button.", "notification Computer: nought centre."}},
      {"KP_2", {"Crosses board panel.", "bottom centre: cross push button.", "notification Cross bottom centre."}},
      {"", {"Noughts board panel.", "top right: nought push button.", "notification Computer: nought top right."}},
      {"KP_1", {"Crosses board panel.", "bottom left: cross push button.", "notification Cross bottom left."}},
      {"", {"Noughts board panel.", "centre left: nought push button.", "notification Computer: nought centre left."}},
      {"KP_3",
       {"Crosses board panel.", "bottom right: cross push button.", "notification Cross bottom right. YOU WIN."}},
      {"Return", {"WAIT frame.", "Tic-Tac-Toe frame."}},
      {"F2", {"notification Two players."}},
      {"KP_5", {"Crosses board panel.", "centre: cross push button.", "notification Cross centre. Nought to move."}},
      {"F1",
       {"Help frame.",
        "F1 - THIS SCREEN. F2 - TWO PLAYERS MODE. F3 - ONE PLAYER MODE. F4 - EASY MODE (only "
        "one-player's game). F5 - NORMAL MODE (only one-player's game). F6 - HARD MODE (only one-player's game). F8 "
        "- ABOUT. F10 or ESC - EXIT. Enter or Space - NEW GAME. Numpad's KEYS - CROSSES or NOUGHTS."}},
      {"Escape", {"Tic-Tac-Toe frame.", "Crosses board panel.", "centre: cross push button."}},
      {"KP_7",
       {"Noughts board panel.", "top left: nought push button.", "notification Nought top left. Cross to move."}},
      {"Escape", {"REALLY? frame.", "YES push button."}},
      {"Right", {"NO push button."}},
      {"Return", {"Tic-Tac-Toe frame.", "Noughts board panel.", "top left: nought push button."}},
      {"Escape", {"REALLY? frame.", "YES push button."}},
  };
  std::vector<std::string> expected = {"Screen reader on."};
  for (const Step& step : steps) {
    if (!step.keys.empty()) {
      ASSERT_TRUE(display_->Xdo("key " + step.keys));
    }
    expected.insert(expected.end(), step.said.begin(), step.said.end());
    if (!orca_->WaitToHaveSaid(expected.size(), kPatience)) break;
  }
  const std::vector<std::string> said = orca_->Said();
  EXPECT_EQ(said, expected) << "Orca said:\n" << Joined(said);
  ASSERT_TRUE(display_->Xdo("key Return"));  // YES
  EXPECT_EQ(game_->WaitForExit(kPatience), 0);
  // The same lines, in its own debug log, once it has written it out.
  const std::vector<std::string> logged = orca_->Stop();
  EXPECT_EQ(std::vector<std::string>(logged.begin(), logged.begin() + std::min(logged.size(), said.size())), said);
}

}  // namespace
