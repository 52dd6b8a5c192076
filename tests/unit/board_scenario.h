#pragma once
// Scenario helpers for the board and options tests: play a script of clicks,
// ask for a new game, read the three views of the board as text, and read
// the main screen's timers.

#include <sstream>
#include <string>

#include "tests/unit/game_fixture.h"

class BoardScenario : public GameFixture {
 protected:
  using GameFixture::GameFixture;

  // "X1 O4 w": X and O click a cell on the crosses or noughts board, w lets
  // the computer's half second pass.
  void Play(const std::string& script) {
    std::istringstream moves(script);
    std::string move;
    while (moves >> move) {
      if (move == "w") {
        backend.Advance(500);
      } else {
        const int cell = move[1] - '0';
        ClickOn(Main().ImgAnnTool(move[0] == 'X' ? cell : cell + 9));
      }
    }
  }

  // NEW GAME: the WAIT screen in front, its timer closing the main screen
  // behind it.
  void AskForNewGame() { ClickOn(Main().Image6); }

  // The demo screen, the crosses board and the noughts board, cells 1..9
  // each. Demo: . blank, x o plain marks, X O red marks. Boards: . free
  // button with its face, X O red mark, t taken tile. ? anything else.
  std::string Views() {
    auto& e = Main();
    auto& store = forms.form1.E();
    std::string demo, crosses, noughts;
    for (int n = 1; n <= 9; ++n) {
      const ui::PictureRef shown = e.Command(n).DisabledPicture;
      demo += shown == e.Command1.Picture   ? '.'
              : shown == store.DemoCross()  ? 'x'
              : shown == store.DemoNought() ? 'o'
              : shown == store.RedCross()   ? 'X'
              : shown == store.RedNought()  ? 'O'
                                            : '?';
      crosses += Board(e.ImgAnnTool(n), e.Image1(n + 8), "Form1.Picture4", store.RedCross(), 'X');
      noughts += Board(e.ImgAnnTool(n + 9), e.Image1(n - 1), "Form1.Picture5", store.RedNought(), 'O');
    }
    return demo + " " + crosses + " " + noughts;
  }

  // Timer1..Timer5 of the main screen: the digit when running, - when not.
  std::string Timers() {
    auto& e = Main();
    std::string s;
    for (const ui::Timer* t : {&e.Timer1, &e.Timer2, &e.Timer3, &e.Timer4, &e.Timer5})
      s += t->Enabled ? t->Name().back() : '-';
    return s;
  }

  float CrossesPlace() { return Main().Picture1.Left + Main().Picture1.Width + 810; }
  float NoughtsPlace() { return Main().Picture1.Left - 1310; }

 private:
  // A button's face is recognised by name: it was copied from an earlier
  // load of the picture store than the marks.
  char Board(const ui::Image& button, const ui::Image& mark, const std::string& face, const ui::PictureRef& red,
             char redChar) {
    const ui::PictureRef shown = mark.Picture;
    const ui::PictureRef& faceShown = button.Picture;
    if (button.Visible) return faceShown && faceShown->Name() == face && !shown ? '.' : '?';
    if (shown == red) return redChar;
    return shown == forms.form1.E().TakenTile() ? 't' : '?';
  }
};
