// The main screen as a screen reader is told of it: the mode choices, the
// title or the result banner, the noughts board, the demo screen and the
// crosses board with their cells, the menu buttons and, in one-player mode,
// the strength choices; the focus on the cell of the last move.

#include <string>

#include "screens/accessible.h"
#include "screens/forms.h"

namespace screens {

namespace {

using ui::AccessibleNode;
using ui::AccessibleRole;

AccessibleNode Node(std::string key, AccessibleRole role, std::string name) {
  AccessibleNode node;
  node.key = std::move(key);
  node.role = role;
  node.name = std::move(name);
  return node;
}

AccessibleNode Choice(std::string key, std::string name, bool chosen) {
  AccessibleNode node = Node(std::move(key), AccessibleRole::RadioButton, std::move(name));
  node.checked = chosen;
  return node;
}

const char* MarkName(Mark mark, bool demo) {
  switch (mark) {
    case Mark::Empty:
      return "empty";
    case Mark::Cross:
      return "cross";
    case Mark::Nought:
      return "nought";
    case Mark::RedCross:
      return demo ? "cross in the line" : "cross";
    case Mark::RedNought:
      return demo ? "nought in the line" : "nought";
    case Mark::Other:
      break;
  }
  return "taken";
}

// A board's nine cells in reading order. The boards' cells take clicks and
// the focus; the demo screen's are disabled buttons.
AccessibleNode Board(Forms& forms, const std::string& key, const std::string& name, bool demo) {
  AccessibleNode board = Node(key, AccessibleRole::Panel, name);
  for (int n = 1; n <= 9; ++n) {
    AccessibleNode cell = Node(key + "." + std::to_string(n), AccessibleRole::PushButton,
                               std::string(PlaceOfCell(n)) + ": " + MarkName(MarkOfCell(forms, n), demo));
    cell.focusable = !demo;
    cell.enabled = !demo;
    board.children.push_back(std::move(cell));
  }
  return board;
}

// The board of the cell in focus: the one its mark was played on, or for a
// free cell the board of the side to move.
std::string FocusKey(Forms& forms) {
  const int cell = forms.form111.FocusCell();
  if (cell == 0) return "";
  const Mark mark = MarkOfCell(forms, cell);
  const bool noughts =
      mark == Mark::Nought || mark == Mark::RedNought || (mark == Mark::Empty && forms.form111.TurnState == 1);
  return std::string(noughts ? "noughts." : "crosses.") + std::to_string(cell);
}

}  // namespace

// Chosen as Timer4 chooses it: by the mascot's place, the last mover, and
// the play mode.
std::string ResultBanner(Forms& forms) {
  const Form111Elements& e = forms.form111.E();
  if (!e.ResultShown()) return "";
  if (e.MascotOverCrosses() || (e.MascotOverNoughts() && e.OnePlayerOffered())) return "YOU WIN";
  if (e.MascotOverNoughts() && e.OnePlayerChosen()) return "YOU LOSE";
  return "";
}

const char* PlaceOfCell(int n) {
  static const char* const kPlaces[] = {"top left",     "top centre",  "top right",     "centre left", "centre",
                                        "centre right", "bottom left", "bottom centre", "bottom right"};
  return n >= 1 && n <= 9 ? kPlaces[n - 1] : "";
}

// A free cell has both its cell buttons up; a taken one shows its mark on
// the demo screen. The marks are the WAIT screen's pictures, which it holds
// while a board has a mark (the first move loads it).
Mark MarkOfCell(Forms& forms, int n) {
  Form111Elements& e = forms.form111.E();
  if (e.CrossButtonUp(n) && e.NoughtButtonUp(n)) return Mark::Empty;
  const auto* store = static_cast<const Form1Elements*>(forms.form1.Elements());
  if (!store) return Mark::Other;
  const ui::PictureRef shown = e.DemoMark(n);
  if (shown == store->DemoCross()) return Mark::Cross;
  if (shown == store->DemoNought()) return Mark::Nought;
  if (shown == store->RedCross()) return Mark::RedCross;
  if (shown == store->RedNought()) return Mark::RedNought;
  return Mark::Other;
}

ui::AccessibleScreen DescribeForm111(Forms& forms) {
  Form111& form = forms.form111;
  Form111Elements& e = form.E();
  ui::AccessibleScreen screen;
  screen.key = "Form111#" + std::to_string(form.LoadSerial());
  screen.name = "Tic-Tac-Toe";
  auto& nodes = screen.children;
  nodes.push_back(Choice("Image18", "ONE PLAYER", e.OnePlayerChosen()));
  nodes.push_back(Choice("Image21", "TWO PLAYERS", e.TwoPlayersChosen()));
  if (e.TitleShown()) nodes.push_back(Node("Image5", AccessibleRole::Label, "TIC TAC TOE"));
  if (const std::string banner = ResultBanner(forms); !banner.empty()) {
    nodes.push_back(Node("rboy(0)", AccessibleRole::Label, banner));
  }
  nodes.push_back(Board(forms, "noughts", "Noughts board", false));
  nodes.push_back(Board(forms, "demo", "Demo Screen", true));
  nodes.push_back(Board(forms, "crosses", "Crosses board", false));
  nodes.push_back(Node("Image6", AccessibleRole::PushButton, "NEW GAME"));
  nodes.push_back(Node("Image12", AccessibleRole::PushButton, "ABOUT"));
  nodes.push_back(Node("Image9", AccessibleRole::PushButton, "EXIT"));
  if (e.StrengthOffered()) {
    const int strength = e.StrengthShown();
    nodes.push_back(Choice("Image23", "Easy", strength == 0));
    nodes.push_back(Choice("Image2", "Normal", strength == 1));
    nodes.push_back(Choice("Image22", "Hard", strength == 2));
  }
  screen.focus = FocusKey(forms);
  return screen;
}

}  // namespace screens
