#include "screens/form111.h"

#include "screens/forms.h"

namespace screens {

// Lays the screen out around the demo screen, centred on the display, and
// sets up a fresh board. Every position is read back from the elements as
// the earlier steps stored it, half twips included.
void Form111::Form_Load() {
  auto& e = E();
  const float W = forms_.app.ScreenWidth();
  const float H = forms_.app.ScreenHeight();

  SelectorLock = 3;
  TurnState = 0;
  e.Label2.Visible = false;

  // Rows stacked above and below the demo screen keep this distance.
  constexpr float kRowGap = 300;

  auto& P = e.Picture1;
  P.Left = (W - P.Width) / 2;
  P.Top = (H - P.Height) / 2 + 450;

  e.Image5.Left = (W - e.Image5.Width) / 2;
  e.Image5.Top = P.Top - e.Image5.Height - kRowGap;

  e.rboy(0).Left = (W - e.rboy(0).Width) / 2;
  e.rboy(0).Top = e.Image5.Top + 50;
  e.Image15.Top = P.Top - e.Image15.Height;

  // Boards, column by column: the crosses board from its left column, the
  // noughts board from its right column, both a cell pitch apart.
  constexpr float kBoardTop = 120;           // first row below the demo screen's top
  constexpr float kCrossesPastDemo = 225;    // left column past the demo screen's right edge
  constexpr float kNoughtsBeforeDemo = 720;  // right column before the demo screen's left edge
  for (int column = 1; column <= 3; ++column) {
    for (int row = 1; row <= 3; ++row) {
      const int c = 3 * (row - 1) + column;
      ui::Image& button = e.ImgAnnTool(c);
      button.Left = P.Left + P.Width + (kCrossesPastDemo + kCellPitch * (column - 1));
      button.Top = P.Top + (kBoardTop + kCellPitch * (row - 1));
      e.Image1(8 + c).Left = button.Left;
      e.Image1(8 + c).Top = button.Top;
    }
  }
  for (int column = 3; column >= 1; --column) {
    for (int row = 1; row <= 3; ++row) {
      const int c = 3 * (row - 1) + column;
      ui::Image& button = e.ImgAnnTool(9 + c);
      button.Left = P.Left - (kNoughtsBeforeDemo + kCellPitch * (3 - column));
      button.Top = P.Top + (kBoardTop + kCellPitch * (row - 1));
      e.Image1(c - 1).Left = button.Left;
      e.Image1(c - 1).Top = button.Top;
    }
  }

  e.Image6.Top = P.Top + P.Height + 400;
  e.Image6.Left = e.ImgAnnTool16.Left;
  e.Image12.Top = e.Image6.Top;
  e.Image12.Left = e.Image6.Left + 2350;

  e.Image18.Top = e.Image5.Top - e.Image18.Height - kRowGap;
  e.Image18.Left = e.Image5.Left - 200;
  e.Image19.Top = e.Image18.Top;
  e.Image19.Left = e.Image18.Left;
  e.Image20.Top = e.Image5.Top - e.Image20.Height - kRowGap;
  e.Image20.Left = e.Image5.Left + 2900;
  e.Image21.Top = e.Image20.Top;
  e.Image21.Left = e.Image20.Left;

  e.Image9.Top = e.Image6.Top;
  e.Image9.Left = e.Image6.Left + 4030;

  e.Image23.Top = e.Image6.Top + e.Image6.Height + kRowGap;
  e.Image23.Left = e.ImgAnnTool10.Left + 50;
  e.Image2.Top = e.Image23.Top;
  e.Image2.Left = e.Image23.Left + e.Image23.Width + 60;
  e.Image22.Top = e.Image23.Top;
  e.Image22.Left = e.Image2.Left + e.Image2.Width + 60;
  e.Image27.Top = e.Image23.Top - 15;
  e.Image27.Left = e.Image22.Left + e.Image22.Width + 100;

  e.Label1(0).Left = e.Image12.Left;
  e.Label1(0).Top = e.Image12.Top;
  e.Label1(1).Left = e.Image9.Left + 140;
  e.Label1(1).Top = e.Image9.Top;
  e.Label1(2).Left = e.Image9.Left + e.Image9.Width - 670;
  e.Label1(2).Top = e.Image9.Top;

  // Every demo cell shares the one blank picture object of Command1.
  e.Command1.DisabledPicture = e.Command1.Picture;
  for (int n = 2; n <= 9; ++n) e.Command(n).Picture = e.Command1.Picture;
  for (int n = 2; n <= 9; ++n) e.Command(n).DisabledPicture = e.Command1.DisabledPicture;

  auto& store = forms_.form1.E();
  for (int k = 1; k <= 9; ++k) e.ImgAnnTool(k).Picture = store.FreeCross();
  for (int k = 10; k <= 18; ++k) e.ImgAnnTool(k).Picture = store.FreeNought();

  e.Timer1.Enabled = false;
  e.Timer2.Enabled = false;
  e.Timer3.Enabled = false;

  e.Image17.Left = e.Image5.Left;
  e.Image17.Top = e.Image5.Top;

  PlacePadRing();
}

}  // namespace screens
