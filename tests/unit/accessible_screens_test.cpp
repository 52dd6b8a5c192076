// What a screen reader is told of each screen, against what the screens show:
// the objects of each screen with their names, states and focus as the game
// goes on, and what is said aloud in whole one-player and two-player games.

#include <string>
#include <vector>

#include "platform/ui/keys.h"
#include "screens/accessible.h"
#include "tests/unit/game_fixture.h"

namespace {

namespace keys = ui::keys;
using ui::AccessibleNode;
using ui::AccessibleRole;
using ui::AccessibleScreen;

const AccessibleNode* FindNode(const std::vector<AccessibleNode>& nodes, const std::string& key) {
  for (const AccessibleNode& node : nodes) {
    if (node.key == key) return &node;
    if (const AccessibleNode* inner = FindNode(node.children, key)) return inner;
  }
  return nullptr;
}

std::vector<std::string> KeysOf(const std::vector<AccessibleNode>& nodes) {
  std::vector<std::string> keys;
  for (const AccessibleNode& node : nodes) keys.push_back(node.key);
  return keys;
}

class AccessibleScreensTest : public GameFixture {
 protected:
  // The screen in front, as the game describes it between two events.
  AccessibleScreen Front() {
    auto screen = accessible.Describe();
    EXPECT_TRUE(screen.has_value());
    return screen.value_or(AccessibleScreen{});
  }
  std::string NameOf(const std::string& key) {
    const AccessibleScreen screen = Front();
    const AccessibleNode* node = FindNode(screen.children, key);
    return node ? node->name : "(none)";
  }
  std::string Said() { return Front().announcement; }
  void Key(int code, int shift = 0) { backend.KeyPress(code, shift); }
  void Cell(int keypadDigit) { Key(keys::kNumpad0 + keypadDigit); }

  screens::AccessibleGame accessible{forms};
};

TEST_F(AccessibleScreensTest, WaitScreenAtStartThenTheGame) {
  Start();
  AccessibleScreen wait = Front();
  EXPECT_EQ(wait.name, "WAIT");
  EXPECT_EQ(KeysOf(wait.children), std::vector<std::string>{"Image1"});
  EXPECT_EQ(wait.children[0].name, "WAIT");
  EXPECT_TRUE(wait.focus.empty());

  backend.Advance(2500);
  const AccessibleScreen game = Front();
  EXPECT_EQ(game.name, "Tic-Tac-Toe");
  EXPECT_NE(game.key, wait.key);
  EXPECT_EQ(KeysOf(game.children),
            (std::vector<std::string>{"Image18", "Image21", "Image5", "noughts", "demo", "crosses", "Image6", "Image12",
                                      "Image9", "Image23", "Image2", "Image22"}));
  EXPECT_EQ(NameOf("Image5"), "TIC TAC TOE");
  for (const char* board : {"noughts", "demo", "crosses"}) {
    const AccessibleNode& panel = *FindNode(game.children, board);
    EXPECT_EQ(panel.role, AccessibleRole::Panel);
    ASSERT_EQ(panel.children.size(), 9u);
    for (int n = 1; n <= 9; ++n) {
      const AccessibleNode& cell = panel.children[n - 1];
      EXPECT_EQ(cell.role, AccessibleRole::PushButton);
      EXPECT_EQ(cell.name, std::string(screens::PlaceOfCell(n)) + ": empty");
      EXPECT_EQ(cell.focusable, std::string(board) != "demo") << board;
    }
  }
  EXPECT_EQ(FindNode(game.children, "noughts")->name, "Noughts board");
  EXPECT_EQ(FindNode(game.children, "demo")->name, "Demo Screen");
  EXPECT_EQ(FindNode(game.children, "crosses")->name, "Crosses board");
  EXPECT_TRUE(FindNode(game.children, "Image18")->checked) << "ONE PLAYER";
  EXPECT_FALSE(FindNode(game.children, "Image21")->checked) << "TWO PLAYERS";
  EXPECT_TRUE(FindNode(game.children, "Image23")->checked) << "Easy";
  EXPECT_TRUE(game.focus.empty()) << "the frame, before the first move";
  EXPECT_EQ(game.announcement, "") << "a fresh board says nothing";
}

// Every board reads the game's marks; the focus is on the last move's cell,
// on the board it was played on.
TEST_F(AccessibleScreensTest, CellsFollowTheMovesAndTheFocusTheLastOne) {
  StartGame();
  Cell(5);
  for (const char* board : {"noughts", "demo", "crosses"}) {
    EXPECT_EQ(NameOf(std::string(board) + ".5"), "centre: cross") << board;
  }
  EXPECT_EQ(Front().focus, "crosses.5");
  backend.Advance(500);
  const int reply = forms.form111.FocusCell();
  ASSERT_NE(reply, 0);
  ASSERT_NE(reply, 5);
  EXPECT_EQ(screens::MarkOfCell(forms, reply), screens::Mark::Nought);
  EXPECT_EQ(NameOf("demo." + std::to_string(reply)), std::string(screens::PlaceOfCell(reply)) + ": nought");
  EXPECT_EQ(NameOf("crosses." + std::to_string(reply)), std::string(screens::PlaceOfCell(reply)) + ": nought");
  EXPECT_EQ(Front().focus, "noughts." + std::to_string(reply));
}

TEST_F(AccessibleScreensTest, ChoicesFollowModeAndStrength) {
  StartGame();
  Key(keys::kF6);
  AccessibleScreen game = Front();
  EXPECT_TRUE(FindNode(game.children, "Image22")->checked) << "Hard";
  EXPECT_FALSE(FindNode(game.children, "Image23")->checked) << "Easy";
  Key(keys::kF2);
  game = Front();
  EXPECT_TRUE(FindNode(game.children, "Image21")->checked) << "TWO PLAYERS";
  EXPECT_FALSE(FindNode(game.children, "Image18")->checked) << "ONE PLAYER";
  EXPECT_EQ(FindNode(game.children, "Image23"), nullptr) << "no strength with two players";
}

// The result panel takes the title's place, with the banner the panel
// flashes; the demo screen shows the completed line.
TEST_F(AccessibleScreensTest, TheResultReplacesTheTitle) {
  StartGame();
  Key(keys::kF2);
  for (int cell : {1, 4, 2, 5, 3}) ClickOn(Main().ImgAnnTool(forms.form111.TurnState == 0 ? cell : cell + 9));
  AccessibleScreen game = Front();
  EXPECT_EQ(FindNode(game.children, "Image5"), nullptr);
  EXPECT_EQ(NameOf("rboy(0)"), "YOU WIN");
  EXPECT_EQ(NameOf("demo.1"), "top left: cross in the line");
  EXPECT_EQ(NameOf("demo.4"), "centre left: nought");
  EXPECT_EQ(NameOf("crosses.1"), "top left: cross");
  backend.Advance(200);  // the banner's first frame: what the label said is what shows
  EXPECT_TRUE(Main().rboy(0).HasPaint());
}

TEST_F(AccessibleScreensTest, ExitScreenFocusesTheChosenAnswer) {
  StartGame();
  Key(keys::kEscape);
  AccessibleScreen exit = Front();
  EXPECT_EQ(exit.name, "REALLY?");
  EXPECT_EQ(KeysOf(exit.children), (std::vector<std::string>{"Image1", "Picture1", "Picture2"}));
  EXPECT_EQ(NameOf("Picture1"), "YES");
  EXPECT_EQ(NameOf("Picture2"), "NO");
  EXPECT_EQ(exit.focus, "Picture1");
  Key(keys::kRight);
  EXPECT_EQ(Front().focus, "Picture2");
  Key(keys::kLeft);
  EXPECT_EQ(Front().focus, "Picture1");
  Key(keys::kRight);
  Key(keys::kEnter);
  EXPECT_EQ(Front().name, "Tic-Tac-Toe");
}

TEST_F(AccessibleScreensTest, HelpAndAboutReadTheirText) {
  StartGame();
  Key(keys::kF1);
  const AccessibleScreen help = Front();
  EXPECT_EQ(help.name, "Help");
  ASSERT_EQ(help.children.size(), 1u);
  EXPECT_EQ(help.children[0].role, AccessibleRole::Text);
  const std::string& text = help.children[0].text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 9) << text;
  EXPECT_EQ(text.substr(0, text.find('\n')), "F1 - THIS SCREEN");
  EXPECT_EQ(text.substr(text.rfind('\n') + 1), "Numpad's KEYS - CROSSES or NOUGHTS");
  EXPECT_NE(help.description.find("F10 or ESC - EXIT."), std::string::npos) << help.description;
  backend.KeyUp(keys::kEscape);
  EXPECT_EQ(Front().name, "Tic-Tac-Toe");

  Key(keys::kF8);
  AccessibleScreen about = Front();
  EXPECT_EQ(about.name, "About");
  EXPECT_EQ(KeysOf(about.children), (std::vector<std::string>{"Image5", "Image1", "Label1"}));
  EXPECT_EQ(about.description, "TIC TAC TOE. GLIMMER KNOT. www.example.com");
  backend.Advance(2500);
  EXPECT_EQ(Front().name, "Tic-Tac-Toe");
  // A later visit shows no title banner, and says none.
  Key(keys::kF8);
  about = Front();
  EXPECT_EQ(KeysOf(about.children), (std::vector<std::string>{"Image1", "Label1"}));
}

// --- said aloud -----------------------------------------------------------------

struct Step {
  const char* action;
  std::string said;
};

class SaidAloudTest : public AccessibleScreensTest {
 protected:
  // The main screen in front, described once as the game describes it
  // whenever it settles.
  void SetUp() override {
    StartGame();
    ASSERT_EQ(Said(), "") << "a fresh board says nothing";
  }

  // Runs `step` by its name and returns what is said once the game settles.
  std::string Run(const std::string& action) {
    auto& e = Main();
    if (action.rfind("keypad ", 0) == 0) {
      Cell(action.back() - '0');
    } else if (action.rfind("click cross ", 0) == 0) {
      ClickOn(e.ImgAnnTool(action.back() - '0'));
    } else if (action.rfind("click nought ", 0) == 0) {
      ClickOn(e.ImgAnnTool(action.back() - '0' + 9));
    } else if (action.rfind("click mark ", 0) == 0) {
      ClickOn(e.Image1(action.back() - '0' + 8));  // the crosses board's mark image of the cell
    } else if (action == "wait") {
      backend.Advance(500);
    } else if (action == "F2") {
      Key(keys::kF2);
    } else if (action == "F3") {
      Key(keys::kF3);
    } else if (action == "F4") {
      Key(keys::kF4);
    } else if (action == "F5") {
      Key(keys::kF5);
    } else if (action == "Shift+1") {
      backend.KeyPress(keys::kDigit0 + 1, keys::kShiftBit);
    } else if (action == "keypad 0") {
      Key(keys::kNumpad0);
    } else {
      ADD_FAILURE() << "no such action: " << action;
    }
    return Said();
  }
  void Play(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      SCOPED_TRACE(step.action);
      EXPECT_EQ(Run(step.action), step.said);
    }
  }
};

TEST_F(SaidAloudTest, OnePlayerGameWon) {
  Play({
      {"F5", "Normal."},
      {"F4", "Easy."},
      {"F4", ""},  // the strength already shown: silent, as it sounds
      {"keypad 7", "Cross top left."},
      {"keypad 1", "Not your turn."},  // the computer's half second
      {"wait", "Computer: nought centre."},
      {"keypad 5", ""},  // a taken cell: nothing happens, nothing is heard
      {"click mark 5", "Centre is taken."},
      {"keypad 2", "Cross bottom centre."},
      {"wait", "Computer: nought top right."},
      {"keypad 1", "Cross bottom left."},
      {"wait", "Computer: nought centre left."},
      {"keypad 3", "Cross bottom right. YOU WIN."},
      {"click cross 6", "The game is over."},
      {"keypad 6", ""},  // the keypad is still after the game
      {"keypad 0", ""},  // the mascot teased: no move refused
  });
}

TEST_F(SaidAloudTest, OnePlayerGameLost) {
  Play({
      {"keypad 8", "Cross top centre."},
      {"wait", "Computer: nought centre."},
      {"keypad 9", "Cross top right."},
      {"wait", "Computer: nought top left."},
      {"keypad 1", "Cross bottom left."},
      {"wait", "Computer: nought bottom right. YOU LOSE."},
  });
}

TEST_F(SaidAloudTest, TwoPlayerGame) {
  Play({
      {"F2", "Two players."},
      {"keypad 5", "Cross centre. Nought to move."},
      {"click cross 1", "Not your turn."},
      {"keypad 7", "Nought top left. Cross to move."},  // the cross refused, cut by the nought's clip
      {"keypad 9", "Cross top right. Nought to move."},
      {"keypad 1", "Nought bottom left. Cross to move."},
      {"keypad 3", "Cross bottom right. Nought to move."},
      {"keypad 4", "Nought centre left. YOU WIN."},
      {"Shift+1", ""},  // the clip by its key, not a refused move
      {"F3", ""},       // the choices stay locked after the first cross
  });
}

TEST_F(SaidAloudTest, TwoPlayerGameFillsTheBoard) {
  Play({
      {"F2", "Two players."},
      {"keypad 5", "Cross centre. Nought to move."},
      {"keypad 7", "Nought top left. Cross to move."},
      {"keypad 9", "Cross top right. Nought to move."},
      {"keypad 1", "Nought bottom left. Cross to move."},
      {"keypad 4", "Cross centre left. Nought to move."},
      {"keypad 6", "Nought centre right. Cross to move."},
      {"keypad 8", "Cross top centre. Nought to move."},
      {"keypad 2", "Nought bottom centre. Cross to move."},
      {"keypad 3", "Cross bottom right. The board is full."},
  });
}

TEST_F(SaidAloudTest, ModeBackToOnePlayer) {
  Play({
      {"F5", "Normal."}, {"F2", "Two players."}, {"F3", "One player. Easy."},  // two players chose Easy
  });
}

// In one-player mode the noughts are the computer's, unless the player
// clicks the noughts board while the computer thinks.
TEST_F(SaidAloudTest, ThePlayersOwnNought) {
  Play({
      {"keypad 5", "Cross centre."},
      {"click nought 1", "Nought top left."},
  });
}

// Refusals heard between two descriptions: the last three are said, and no
// more are kept when nothing describes the game.
TEST_F(SaidAloudTest, AtMostThreeRefusalsAtOnce) {
  Cell(5);
  EXPECT_EQ(Said(), "Cross centre.");
  for (int i = 0; i < 5; ++i) ClickOn(Main().Image1(13));
  EXPECT_EQ(Said(), "Centre is taken. Centre is taken. Centre is taken.");
}

// What the main screen did while another screen was in front is said when
// it comes back.
TEST_F(SaidAloudTest, TheComputersMoveBehindHelp) {
  Cell(5);
  EXPECT_EQ(Said(), "Cross centre.");
  Key(keys::kF1);
  EXPECT_EQ(Said(), "");
  backend.Advance(500);
  EXPECT_EQ(Front().name, "Help");
  EXPECT_EQ(Said(), "");
  backend.KeyUp(keys::kEscape);
  EXPECT_EQ(Said(), "Computer: nought top right.");
}

}  // namespace
