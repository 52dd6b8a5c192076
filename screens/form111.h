#pragma once
// Form111, the main game screen: the crosses board on the right, the noughts
// board on the left, the demo screen between them, the title, the mode and
// strength selectors, the menu row, and after a game the mascot and the
// flashing result banner. Its handlers are split by concern:
//   form111_design.cpp   the elements in stacking order with their design-time properties
//   form111_layout.cpp   Form_Load: placing everything from the display size
//   form111_moves.cpp    ReadBoard, PlaceCross, PlaceNought, TestLines, EndGame, the cell buttons
//   form111_options.cpp  play mode and strength, Form_Activate, the computer's Timer5
//   form111_mascot.cpp   Timer1..Timer4, mascot faces, result banner, mark-image and mascot clicks
//   form111_menu.cpp     menu buttons' hover and clicks, the title and the credit hot spot
//   form111_keys.cpp     Form_KeyDown, Form_KeyUp
//   form111_pad.cpp      the cell a gamepad acts on, and its ring

#include <array>
#include <cstdint>
#include <functional>

#include "game/board.h"
#include "platform/ui/element.h"
#include "platform/ui/focus_ring.h"
#include "platform/ui/screen.h"

namespace screens {

struct Forms;

// Elements of the main screen, declared in stacking order (top first).
struct Form111Elements : ui::ElementSet {
  ui::FocusRing PadRing{"PadRing"};  // round the cell a gamepad acts on, once a pad is used
  ui::Timer Timer5{"Timer5"};
  ui::Timer Timer4{"Timer4"};
  ui::Timer Timer3{"Timer3"};
  ui::Timer Timer2{"Timer2"};
  ui::Timer Timer1{"Timer1"};
  ui::Array<ui::PictureBox> rboy2{"rboy2", {2}};  // laughing face holder
  ui::Array<ui::PictureBox> rboy1{"rboy1", {1}};  // smiling face holder
  ui::Array<ui::PictureBox> rboy{"rboy", {0}};    // the result panel
  //   children of rboy(0):
  ui::Image Image3{"Image3"};                 // "YOU WIN", light shade (holder)
  ui::Image Image4{"Image4"};                 // tongue-out face (holder)
  ui::Array<ui::Image> Image1{"Image1", 19};  // 18: smiling face holder in rboy(0); 0..17: mark images
  ui::PictureBox Picture1{"Picture1"};        // the demo screen
  //   children of Picture1: the demo cells
  ui::GraphicalButton Command1{"Command1"}, Command2{"Command2"}, Command3{"Command3"}, Command4{"Command4"},
      Command5{"Command5"}, Command6{"Command6"}, Command7{"Command7"}, Command8{"Command8"}, Command9{"Command9"};
  // Cell buttons: 1..9 crosses board, 10..18 noughts board.
  ui::Image ImgAnnTool1{"ImgAnnTool1"}, ImgAnnTool2{"ImgAnnTool2"}, ImgAnnTool3{"ImgAnnTool3"},
      ImgAnnTool4{"ImgAnnTool4"}, ImgAnnTool5{"ImgAnnTool5"}, ImgAnnTool6{"ImgAnnTool6"}, ImgAnnTool7{"ImgAnnTool7"},
      ImgAnnTool8{"ImgAnnTool8"}, ImgAnnTool9{"ImgAnnTool9"}, ImgAnnTool10{"ImgAnnTool10"},
      ImgAnnTool11{"ImgAnnTool11"}, ImgAnnTool12{"ImgAnnTool12"}, ImgAnnTool13{"ImgAnnTool13"},
      ImgAnnTool14{"ImgAnnTool14"}, ImgAnnTool15{"ImgAnnTool15"}, ImgAnnTool16{"ImgAnnTool16"},
      ImgAnnTool17{"ImgAnnTool17"}, ImgAnnTool18{"ImgAnnTool18"};
  ui::Label Label2{"Label2"};    // visible = a cross has been placed in this game
  ui::Image Image27{"Image27"};  // the chosen strength's word
  ui::Image Image26{"Image26"}, Image25{"Image25"}, Image24{"Image24"};  // HARD, NORMAL, EASY holders
  ui::Image Image23{"Image23"}, Image2{"Image2"}, Image22{"Image22"};    // Easy, Normal, Hard squares
  ui::Image Image21{"Image21"};                                          // TWO PLAYERS, chosen
  ui::Image Image20{"Image20"};                                          // TWO PLAYERS, choosable
  ui::Image Image19{"Image19"};                                          // ONE PLAYER, choosable
  ui::Image Image18{"Image18"};                                          // ONE PLAYER, chosen
  ui::Image Image17{"Image17"};                                          // the credit hot spot
  ui::Image Image16{"Image16"};                                          // "YOU WIN", dark shade (holder)
  ui::Array<ui::Label> Label1{"Label1", 3};                              // margin labels of the menu row
  ui::Image Image15{"Image15"};                                          // the mascot
  ui::Image Image6{"Image6"};                                            // NEW GAME
  ui::Image Image14{"Image14"}, Image13{"Image13"};                      // ABOUT hover, normal holders
  ui::Image Image12{"Image12"};                                          // ABOUT
  ui::Image Image11{"Image11"}, Image10{"Image10"};                      // EXIT hover, normal holders
  ui::Image Image9{"Image9"};                                            // EXIT
  ui::Image Image8{"Image8"}, Image7{"Image7"};                          // NEW GAME hover, normal holders
  ui::Image Image5{"Image5"};                                            // the title banner

  // Cell N's demo cell and cell button k (1..18) by number.
  ui::GraphicalButton& Command(int n);
  ui::Image& ImgAnnTool(int k);

  // What the elements record of the game, by what it means.
  bool OnePlayerChosen() const { return Image18.Visible; }    // the mode the computer answers in
  bool TwoPlayersChosen() const { return Image21.Visible; }   // the noughts are the player's too
  bool OnePlayerOffered() const { return Image19.Visible; }   // the mode switch back to one player
  bool TwoPlayersOffered() const { return Image20.Visible; }  // the mode switch to two players
  bool StrengthOffered() const { return Image27.Visible; }    // the strength choice (one player)
  bool ChoicesLocked() const { return Label2.Visible; }       // a cross placed: mode and strength stay
  bool ResultShown() const { return rboy(0).Visible; }        // the game is over
  bool MascotShown() const { return Image15.Visible; }
  bool ComputerToReply() const { return Timer5.Enabled; }  // its nought is due
  // Cell N (1..9) is free while both its cell buttons are up.
  bool CrossButtonUp(int n) { return ImgAnnTool(n).Visible; }
  bool NoughtButtonUp(int n) { return ImgAnnTool(n + 9).Visible; }
  // The last mover, recorded by the mascot's place (Form111::kMascotPastDemo).
  bool MascotOverCrosses() const;
  bool MascotOverNoughts() const;
  bool TitleShown() const { return Image5.Visible; }  // the title, until a game ends
  // The mark cell N's demo cell shows, one of the WAIT screen's mark pictures
  // (compared by identity), or the blank cell.
  ui::PictureRef DemoMark(int n) { return Command(n).DisabledPicture; }
  // The strength whose word is shown: 0 Easy, 1 Normal, 2 Hard; -1 none
  // (two players, or before the screen is first activated).
  int StrengthShown() const {
    const ui::PictureRef word = Image27.Picture;
    if (!Image27.Visible || !word) return -1;
    return word == Image24.Picture ? 0 : word == Image25.Picture ? 1 : word == Image26.Picture ? 2 : -1;
  }
};

class Form111 : public ui::Form<Form111Elements> {
 public:
  explicit Form111(Forms& forms);

  // --- screen events ---
  void Form_Load() override;
  void Form_Activate() override;
  void Form_MouseMove(int button, int shift, float x, float y) override;
  void Form_KeyDown(int KeyCode, int Shift) override;
  void Form_KeyUp(int KeyCode, int Shift) override;

  // --- board and moves ---
  enum class Side { Crosses, Noughts };
  void PlaceCross(int N);
  void PlaceNought(int N);
  void TestLines(Side side, int N);
  void EndGame();
  void ImgAnnTool1_Click() { PlaceCross(1); }
  void ImgAnnTool2_Click() { PlaceCross(2); }
  void ImgAnnTool3_Click() { PlaceCross(3); }
  void ImgAnnTool4_Click() { PlaceCross(4); }
  void ImgAnnTool5_Click() { PlaceCross(5); }
  void ImgAnnTool6_Click() { PlaceCross(6); }
  void ImgAnnTool7_Click() { PlaceCross(7); }
  void ImgAnnTool8_Click() { PlaceCross(8); }
  void ImgAnnTool9_Click() { PlaceCross(9); }
  void ImgAnnTool10_Click() { PlaceNought(1); }
  void ImgAnnTool11_Click() { PlaceNought(2); }
  void ImgAnnTool12_Click() { PlaceNought(3); }
  void ImgAnnTool13_Click() { PlaceNought(4); }
  void ImgAnnTool14_Click() { PlaceNought(5); }
  void ImgAnnTool15_Click() { PlaceNought(6); }
  void ImgAnnTool16_Click() { PlaceNought(7); }
  void ImgAnnTool17_Click() { PlaceNought(8); }
  void ImgAnnTool18_Click() { PlaceNought(9); }

  // --- computer opponent, play mode and strength ---
  void Timer5_Timer();
  void Image19_Click();
  void Image20_Click();
  void Image23_Click();
  void Image2_Click();
  void Image22_Click();
  void Image23_MouseDown() { PressSquare(E().Image23); }
  void Image23_MouseUp() { ReleaseSquare(E().Image23); }
  void Image2_MouseDown() { PressSquare(E().Image2); }
  void Image2_MouseUp() { ReleaseSquare(E().Image2); }
  void Image22_MouseDown() { PressSquare(E().Image22); }
  void Image22_MouseUp() { ReleaseSquare(E().Image22); }

  // --- mascot and result banner ---
  void Timer1_Timer();
  void Timer2_Timer();
  void Timer3_Timer();
  void Timer4_Timer();
  void BlinkMascot();
  void BlinkTongue();
  void TeaseMascot();
  void FlashWinBanner();
  void FlashLoseBanner();
  void Image1_Click(int Index);
  void Image15_Click();

  // --- menu buttons and title ---
  void Image6_MouseMove();
  void Image12_MouseMove();
  void Image9_MouseMove();
  void Label1_MouseMove(int Index);
  void Image6_MouseDown();
  void Image6_Click();
  void Image12_MouseDown();
  void Image12_Click();
  void Image9_Click();
  void Image5_Click();
  void Image17_Click();

  // --- a gamepad's focus (form111_pad.cpp) ---
  // The cell a pad's presses act on: one a board, on the board of the side
  // to move (the crosses' in one-player mode and once a game is over),
  // starting on the centre and kept where it was between moves and games;
  // and whether its ring is shown (a pad was used since the mouse last moved).
  struct PadFocus {
    Side board;
    int cell;  // 1..9
    bool shown;
  };
  PadFocus FocusedCell() const;
  Side PadBoard() const;
  // One cell across and down on the board of the side to move, stopping at the edges.
  void MovePadFocus(int columns, int rows);
  // A click on the cell at `board`'s focus: its cell button, or its mark
  // image once the cell is taken.
  void ClickPadFocus(Side board);
  void ShowPadFocus(bool shown);

  // --- screen variables: they outlive the elements, so they carry over to the next game ---
  std::int32_t TurnState = 0;     // 0 crosses to move, 1 noughts to move, 2 game over
  std::int32_t SelectorLock = 0;  // 3 choices open, 4 after the first cross
  std::int32_t PlayMode = 0;      // 0 one player, 2 two players
  std::int32_t LevelIndex = 0;    // 0 Easy, 1 Normal, 2 Hard
  std::int32_t LevelCode = 0;     // 2 Easy, 5 Normal, 6 Hard (read by the computer)
  std::int16_t MascotBlink = 0;   // face blink phase, never reset
  std::int16_t BannerBlink = 0;   // banner flash phase, never reset

  // The cell the player's focus is on: the last move's (1..9), 0 before the
  // first move of a game. A screen reader's focus and a gamepad's focus ring
  // are on this cell.
  int FocusCell() const { return IsLoaded() && focusLoad_ == LoadSerial() ? focusCell_ : 0; }
  void SetFocusCell(int cell);

  // The author credit line that the credit hot spot puts into the title's tooltip.
  static constexpr const char* kCreditLine = " Tic-Tac-Toe (c) 2026 by Wren Halloway ";

  // --- layout, in twips ---
  // From one cell to the next, on the demo screen and on both boards.
  static constexpr float kCellPitch = 600;
  // The mascot's Left, which records the last mover: past the demo screen's
  // right edge above the crosses board, or before its left edge above the
  // noughts board. The banner finds the winner by these same sums.
  static constexpr float kMascotPastDemo = 810;
  static constexpr float kMascotBeforeDemo = 1310;

 protected:
  void Design(Form111Elements& e) override;

 private:
  void PressSquare(ui::Image& square);
  void ReleaseSquare(ui::Image& square);
  void ChooseStrength(std::int32_t levelIndex);  // the three strength clicks
  void PlayCell(int cell);                       // a keypad digit
  // Its callers need no check after the yield: a move runs under MakeMove,
  // which holds input and the computer's tick until it is complete, and every
  // step after a clip reaches the elements again through E().
  void PlaySoundResource(std::int16_t id);

  game::BoardView ReadBoard();
  // Runs the body of PlaceCross or PlaceNought as one move (form111_moves.cpp).
  void MakeMove(const std::function<void()>& move);

  void PlacePadRing();  // over the focus, shown or not; on the loaded screen only

  Forms& forms_;
  std::array<int, 2> padCells_{5, 5};  // the focus on each board, by Side
  bool padFocusShown_ = false;
  int movesInProgress_ = 0;   // PlaceCross or PlaceNought running, perhaps inside a yield
  bool replyPutOff_ = false;  // the computer's tick fell due during that move
  int focusCell_ = 0;
  std::uint64_t focusLoad_ = 0;  // the load the focus cell belongs to
};

}  // namespace screens
