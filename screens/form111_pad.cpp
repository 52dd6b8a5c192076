#include "screens/form111.h"

#include <algorithm>

#include "screens/forms.h"

namespace screens {

namespace {

// The ring lies in the gap round its cell, clear of the cell's picture and
// of the next cell's ring: 4 layout pixels each side, of the 8 between cells.
constexpr float kRingMargin = 60;

int Index(Form111::Side board) { return board == Form111::Side::Crosses ? 0 : 1; }

}  // namespace

// Read from the screen's variables, never its elements, so that asking
// loads nothing.
Form111::Side Form111::PadBoard() const { return PlayMode == 2 && TurnState == 1 ? Side::Noughts : Side::Crosses; }

Form111::PadFocus Form111::FocusedCell() const {
  const Side board = PadBoard();
  return {board, padCells_[Index(board)], padFocusShown_};
}

void Form111::MovePadFocus(int columns, int rows) {
  int& cell = padCells_[Index(PadBoard())];
  const int column = std::clamp((cell - 1) % 3 + columns, 0, 2);
  const int row = std::clamp((cell - 1) / 3 + rows, 0, 2);
  cell = 3 * row + column + 1;
  PlacePadRing();
}

// The topmost of the cell's two elements takes the click, as under the
// mouse: the cell button lies over the mark image until the cell is taken.
void Form111::ClickPadFocus(Side board) {
  auto& e = E();
  const int n = padCells_[Index(board)];
  ui::Image& button = e.ImgAnnTool(board == Side::Crosses ? n : n + 9);
  ui::Image& mark = e.Image1(board == Side::Crosses ? n + 8 : n - 1);
  ui::Image& top = button.Visible ? button : mark;
  if (top.Click) top.Click();
}

void Form111::ShowPadFocus(bool shown) {
  if (padFocusShown_ == shown) return;
  padFocusShown_ = shown;
  PlacePadRing();
}

// The ring changes no element the game reads: it is an element of its own,
// over the cell button's place.
void Form111::PlacePadRing() {
  if (!IsLoaded()) return;
  auto& e = E();
  const PadFocus focus = FocusedCell();
  const ui::Image& cell = e.ImgAnnTool(focus.board == Side::Crosses ? focus.cell : focus.cell + 9);
  e.PadRing.Left = cell.Left - kRingMargin;
  e.PadRing.Top = cell.Top - kRingMargin;
  e.PadRing.Width = cell.Width + 2 * kRingMargin;
  e.PadRing.Height = cell.Height + 2 * kRingMargin;
  e.PadRing.Visible = focus.shown;
}

}  // namespace screens
