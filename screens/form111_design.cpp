/*
 * Builds the main screen's starting state each time it is loaded: the stacking tree, sizes, first
 * visibility, pictures and event bindings all go into the element set passed to Design. Placement
 * that depends on the display is left to Form_Load, so few elements get a position here. Several
 * Visible and Enabled flags set here are also the game's record, read back through queries such as
 * ResultShown and ChoicesLocked. The bindings capture the form and not the element set, because
 * the form and its variables outlive the elements.
 */
#include "screens/form111.h"

#include "media/pictures.h"
#include "screens/forms.h"
#include "screens/steel_frame.h"

namespace screens {

namespace {

// Sets an image's design size, then the picture stored with it (an image
// takes its picture's size, which is the same). Most are hidden holders.
void WithPicture(ui::Image& image, float width, float height, bool visible = false) {
  image.Width = width;
  image.Height = height;
  // The picture is looked up by the element's own name, so renaming an element also changes which
  // picture it asks for.
  image.Picture = media::LoadPicture("Form111", image.Name());
  image.Visible = visible;
}

void Size(ui::Element& element, float width, float height) {
  element.Width = width;
  element.Height = height;
}

}  // namespace

// KeyPreview matters because the keyboard controls live in the form's own Form_KeyDown and
// Form_KeyUp, not in any element's handler.
Form111::Form111(Forms& forms) : ui::Form<Form111Elements>(forms.app, "Form111"), forms_(forms) {
  AutoRedraw = true;
  KeyPreview = true;
}

// n must be 1..9, as the index n - 1 is not checked. The table is rebuilt on each call because it
// holds addresses inside this element set; a static table would keep pointing into the first set
// after a reload.
ui::GraphicalButton& Form111Elements::Command(int n) {
  ui::GraphicalButton* cells[] = {&Command1, &Command2, &Command3, &Command4, &Command5,
                                  &Command6, &Command7, &Command8, &Command9};
  return *cells[n - 1];
}

// k must be 1..18, also unchecked. Cell N has its cross button at N and its nought button at N +
// 9, so cell 4 uses 4 and 13.
ui::Image& Form111Elements::ImgAnnTool(int k) {
  ui::Image* buttons[] = {&ImgAnnTool1,  &ImgAnnTool2,  &ImgAnnTool3,  &ImgAnnTool4,  &ImgAnnTool5,  &ImgAnnTool6,
                          &ImgAnnTool7,  &ImgAnnTool8,  &ImgAnnTool9,  &ImgAnnTool10, &ImgAnnTool11, &ImgAnnTool12,
                          &ImgAnnTool13, &ImgAnnTool14, &ImgAnnTool15, &ImgAnnTool16, &ImgAnnTool17, &ImgAnnTool18};
  return *buttons[k - 1];
}

// Other events can run before this returns, so an element reference taken earlier must be fetched
// again through E() afterwards.
void Form111::PlaySoundResource(std::int16_t id) { forms_.kong5.PlaySoundResource(id, *this); }

void Form111::Design(Form111Elements& e) {
  // --- stacking order, top first ---
  e.Stack({&e.PadRing});
  e.Stack({&e.Timer5, &e.Timer4, &e.Timer3, &e.Timer2, &e.Timer1, &e.rboy2(2), &e.rboy1(1), &e.rboy(0), &e.Picture1});
  // These become children of the result panel, so they are placed relative to it and hidden with
  // it. Image1(18) belongs here, which is why the loop that stacks the other Image1 elements
  // starts at 17.
  e.rboy(0).Stack({&e.Image3, &e.Image4, &e.Image1(18)});
  e.Picture1.Stack({&e.Command1, &e.Command2, &e.Command3, &e.Command4, &e.Command5, &e.Command6, &e.Command7,
                    &e.Command8, &e.Command9});
  for (int k = 1; k <= 18; ++k) e.Stack({&e.ImgAnnTool(k)});
  e.Stack({&e.Label2,    &e.Image27,   &e.Image26,   &e.Image25, &e.Image24, &e.Image23, &e.Image2,
           &e.Image22,   &e.Image21,   &e.Image20,   &e.Image19, &e.Image18, &e.Image17, &e.Image16,
           &e.Label1(2), &e.Label1(1), &e.Label1(0), &e.Image15, &e.Image6,  &e.Image14, &e.Image13,
           &e.Image12,   &e.Image11,   &e.Image10,   &e.Image9,  &e.Image8,  &e.Image7,  &e.Image5});
  // The mark images go in last, beneath the cell buttons. While a button is visible it takes the
  // click; once a move hides it, the click reaches the mark image below.
  for (int i = 17; i >= 0; --i) e.Stack({&e.Image1(i)});

  e.PadRing.Visible = false;

  // --- timers ---
  e.Timer5.Interval = 500;
  // Off until a computer move is due, since ComputerToReply reads this flag.
  e.Timer5.Enabled = false;
  e.Timer4.Interval = 200;
  e.Timer3.Interval = 200;
  e.Timer3.Enabled = false;
  e.Timer2.Interval = 1000;  // Form_Load stops Timer1 and Timer2
  e.Timer1.Interval = 70;

  // --- mascot faces and the result panel ---
  for (ui::PictureBox* face : {&e.rboy2(2), &e.rboy1(1)}) {
    Size(*face, 480, 480);
    face->Visible = false;
  }
  e.rboy2(2).Picture = media::LoadPicture("Form111", "rboy2(2)");
  e.rboy1(1).Picture = media::LoadPicture("Form111", "rboy1(1)");
  Size(e.rboy(0), 3315, 810);
  e.rboy(0).BorderStyle = 1;
  e.rboy(0).Frame = kSteelFrame;
  e.rboy(0).BackColor = 0xFF000000u;
  // Has to start hidden: ResultShown reads this as "game over", and Form_KeyDown then ignores F1
  // and the keypad digits.
  e.rboy(0).Visible = false;
  WithPicture(e.Image3, 2955, 480);
  WithPicture(e.Image4, 480, 480);
  WithPicture(e.Image1(18), 480, 480);

  // --- demo screen: cell N in column (N - 1) % 3 and row (N - 1) / 3, kCellPitch apart ---
  Size(e.Picture1, 1815, 1815);
  e.Picture1.BorderStyle = 1;
  e.Picture1.Frame = kSteelFrame;
  e.Picture1.BackColor = 0xFF0000C0u;
  e.Picture1.ToolTipText = "Demo Screen";
  for (int n = 1; n <= 9; ++n) {
    ui::GraphicalButton& cell = e.Command(n);
    // For cell 6, column is 5 % 3 = 2 and row is 5 / 3 = 1, giving Left 1200 and Top 600. Cells of
    // 550 leave gaps of 50, and the last one ends at 2 * 600 + 550 = 1750, inside the 1815 of the
    // demo screen.
    const int column = (n - 1) % 3, row = (n - 1) / 3;
    cell.Left = kCellPitch * column;
    cell.Top = kCellPitch * row;
    Size(cell, 550, 550);
    // A disabled button shows its DisabledPicture, which is why DemoMark reads a cell's mark from
    // there.
    cell.Enabled = false;
  }
  e.Command1.Picture = media::LoadPicture("Form111", "Command1");

  // --- boards: cell buttons over their mark images ---
  for (int k = 1; k <= 18; ++k) Size(e.ImgAnnTool(k), 480, 480);
  for (int i = 0; i <= 17; ++i) Size(e.Image1(i), 480, 480);

  Size(e.Label2, 735, 495);
  e.Label2.Left = 360;
  // Label2 serves as a flag through its Visible property, so it sits far down, about 3050 pixels
  // at 15 twips to the pixel, where showing it does not disturb the layout.
  e.Label2.Top = 45745;
  e.Label2.Visible = false;

  // --- strength: the word, its holders, the squares ---
  Size(e.Image27, 975, 285);
  // StrengthShown compares Image27's picture with these three by identity, so the word must be
  // copied from a holder. Until Image27 has a picture, the strength reads as -1.
  WithPicture(e.Image26, 1005, 285);
  WithPicture(e.Image25, 1560, 285);
  WithPicture(e.Image24, 975, 285);
  WithPicture(e.Image23, 240, 255, true);
  WithPicture(e.Image2, 240, 255, true);
  WithPicture(e.Image22, 240, 255, true);
  e.Image23.ToolTipText = " Easy ";
  e.Image2.ToolTipText = " Normal ";
  e.Image22.ToolTipText = " Hard ";

  // --- mode ---
  WithPicture(e.Image21, 2700, 330);
  // Of the four mode images, Image20 and Image18 start visible, which reads as one player chosen
  // and two players offered. F2 therefore passes its mode check and F3 does not. A mode change has
  // to keep all four consistent.
  WithPicture(e.Image20, 2700, 330, true);
  WithPicture(e.Image19, 2700, 330);
  WithPicture(e.Image18, 2700, 330, true);

  Size(e.Image17, 100, 100);  // the credit hot spot: no picture, still takes clicks
  WithPicture(e.Image16, 2955, 480);

  // --- menu row: margin labels, buttons and their picture holders ---
  Size(e.Label1(2), 805, 495);
  Size(e.Label1(1), 560, 495);
  Size(e.Label1(0), 425, 480);
  Size(e.Image15, 480, 480);
  // Moving the mascot is more than cosmetic, because MascotOverCrosses and MascotOverNoughts work
  // out the last mover from its place.
  e.Image15.Left = 4800;
  e.Image15.Visible = false;
  Size(e.Image6, 2250, 480);
  // Both holders match the size of their button. An image takes its picture's size, so swapping
  // between normal and hover leaves the clickable area unchanged.
  WithPicture(e.Image14, 2250, 480);
  WithPicture(e.Image13, 2250, 480);
  Size(e.Image12, 2250, 480);
  WithPicture(e.Image11, 2250, 480);
  WithPicture(e.Image10, 2250, 480);
  Size(e.Image9, 2250, 480);
  WithPicture(e.Image8, 2250, 480);
  WithPicture(e.Image7, 2250, 480);
  WithPicture(e.Image5, 5535, 645, true);
  e.Image5.ToolTipText = " Help ";

  // --- handlers ---
  e.Timer5.Tick = [this] { Timer5_Timer(); };
  e.Timer4.Tick = [this] { Timer4_Timer(); };
  e.Timer3.Tick = [this] { Timer3_Timer(); };
  e.Timer2.Tick = [this] { Timer2_Timer(); };
  e.Timer1.Tick = [this] { Timer1_Timer(); };

  e.ImgAnnTool1.Click = [this] { ImgAnnTool1_Click(); };
  e.ImgAnnTool2.Click = [this] { ImgAnnTool2_Click(); };
  e.ImgAnnTool3.Click = [this] { ImgAnnTool3_Click(); };
  e.ImgAnnTool4.Click = [this] { ImgAnnTool4_Click(); };
  e.ImgAnnTool5.Click = [this] { ImgAnnTool5_Click(); };
  e.ImgAnnTool6.Click = [this] { ImgAnnTool6_Click(); };
  e.ImgAnnTool7.Click = [this] { ImgAnnTool7_Click(); };
  e.ImgAnnTool8.Click = [this] { ImgAnnTool8_Click(); };
  e.ImgAnnTool9.Click = [this] { ImgAnnTool9_Click(); };
  // From here the button number is 9 more than the cell: button 14 calls PlaceNought(5).
  e.ImgAnnTool10.Click = [this] { ImgAnnTool10_Click(); };
  e.ImgAnnTool11.Click = [this] { ImgAnnTool11_Click(); };
  e.ImgAnnTool12.Click = [this] { ImgAnnTool12_Click(); };
  e.ImgAnnTool13.Click = [this] { ImgAnnTool13_Click(); };
  e.ImgAnnTool14.Click = [this] { ImgAnnTool14_Click(); };
  e.ImgAnnTool15.Click = [this] { ImgAnnTool15_Click(); };
  e.ImgAnnTool16.Click = [this] { ImgAnnTool16_Click(); };
  e.ImgAnnTool17.Click = [this] { ImgAnnTool17_Click(); };
  e.ImgAnnTool18.Click = [this] { ImgAnnTool18_Click(); };
  // The index is captured by value, since the loop variable is gone by the time a click arrives.
  for (int i = 0; i <= 18; ++i) e.Image1(i).Click = [this, i] { Image1_Click(i); };

  e.Image19.Click = [this] { Image19_Click(); };
  e.Image20.Click = [this] { Image20_Click(); };
  e.Image23.Click = [this] { Image23_Click(); };
  e.Image2.Click = [this] { Image2_Click(); };
  e.Image22.Click = [this] { Image22_Click(); };
  // Button, shift and position are dropped, so a press looks the same whichever mouse button made
  // it.
  e.Image23.MouseDown = [this](int, int, float, float) { Image23_MouseDown(); };
  e.Image23.MouseUp = [this](int, int, float, float) { Image23_MouseUp(); };
  e.Image2.MouseDown = [this](int, int, float, float) { Image2_MouseDown(); };
  e.Image2.MouseUp = [this](int, int, float, float) { Image2_MouseUp(); };
  e.Image22.MouseDown = [this](int, int, float, float) { Image22_MouseDown(); };
  e.Image22.MouseUp = [this](int, int, float, float) { Image22_MouseUp(); };

  e.Image15.Click = [this] { Image15_Click(); };
  e.Image17.Click = [this] { Image17_Click(); };
  e.Image5.Click = [this] { Image5_Click(); };
  for (int i = 0; i <= 2; ++i) e.Label1(i).MouseMove = [this, i](int, int, float, float) { Label1_MouseMove(i); };
  e.Image6.MouseMove = [this](int, int, float, float) { Image6_MouseMove(); };
  e.Image6.MouseDown = [this](int, int, float, float) { Image6_MouseDown(); };
  e.Image6.Click = [this] { Image6_Click(); };
  e.Image12.MouseMove = [this](int, int, float, float) { Image12_MouseMove(); };
  e.Image12.MouseDown = [this](int, int, float, float) { Image12_MouseDown(); };
  e.Image12.Click = [this] { Image12_Click(); };
  // EXIT binds hover and click but no MouseDown, unlike NEW GAME and ABOUT.
  e.Image9.MouseMove = [this](int, int, float, float) { Image9_MouseMove(); };
  e.Image9.Click = [this] { Image9_Click(); };
}

}  // namespace screens
