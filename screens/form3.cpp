/*
 * Asks a yes-or-no question and keeps the answer in the two timers: the enabled one both marks the
 * choice and flashes it. Left and Right hand that role over through ChooseYes and ChooseNo, and
 * Enter reads it. Playing a clip can let other input run, so steps that touch the screen
 * afterwards first check the call's result.
 */
#include "screens/form3.h"

#include "media/pictures.h"
#include "media/sounds.h"
#include "platform/ui/keys.h"
#include "screens/forms.h"
#include "screens/steel_frame.h"

namespace screens {

namespace sounds = media::sounds;

Form3::Form3(Forms& forms) : ui::Form<Form3Elements>(forms.app, "Form3"), forms_(forms) { KeyPreview = true; }

void Form3::Design(Form3Elements& e) {
  e.Stack({&e.Timer2, &e.Picture2, &e.Picture1, &e.Timer1, &e.Image5, &e.Image4, &e.Image3, &e.Image2, &e.Image1});
  e.Picture2.Stack({&e.Image7});
  e.Picture1.Stack({&e.Image6});

  e.Timer2.Interval = 300;
  e.Timer2.Enabled = false;
  // Timer1 starts enabled and Timer2 disabled, which makes YES the initial choice.
  e.Timer1.Interval = 300;
  e.Timer1.Enabled = true;

  for (ui::PictureBox* box : {&e.Picture1, &e.Picture2}) {
    box->Width = 2535;
    box->Height = 1095;
    box->BackColor = 0xFF000000u;
    box->BorderStyle = 1;
    box->Frame = kSteelFrame;
  }

  // The blue answers show; the orange frames are hidden holders.
  for (ui::Image* answer : {&e.Image7, &e.Image6, &e.Image5, &e.Image4, &e.Image3, &e.Image2}) {
    answer->Width = 1500;
    answer->Height = 645;
    answer->Picture = media::LoadPicture("Form3", answer->Name());
    answer->Visible = answer == &e.Image7 || answer == &e.Image6;
  }
  e.Image1.Width = 6270;
  e.Image1.Height = 1020;
  e.Image1.Picture = media::LoadPicture("Form3", "Image1");

  e.Timer1.Tick = [this] { Timer1_Timer(); };
  e.Timer2.Tick = [this] { Timer2_Timer(); };
}

// Form111's Form_Activate switches its Timer2 on again if a result is still shown.
void Form3::Form_Load() {
  forms_.form111.E().Timer2.Enabled = false;  // the mascot's cheer is silent while we ask

  auto& e = E();
  const double width = forms_.app.ScreenWidth();
  const double height = forms_.app.ScreenHeight();
  e.Image1.Left = (width - e.Image1.Width) / 2;
  e.Image1.Top = (height - e.Image1.Height) / 2 - e.Picture1.Height / 2.0;
  e.Picture1.Left = e.Image1.Left + e.Image1.Width / 3.9;
  e.Picture1.Top = e.Image1.Top + e.Image1.Height * 1.4;
  // The boxes overlap by 800: NO starts 2535 - 800 = 1735 right of YES and, being stacked higher,
  // covers the shared strip.
  e.Picture2.Left = e.Picture1.Left + e.Picture1.Width - 800;
  e.Picture2.Top = e.Picture1.Top;
}

// A key handled inside a clip's yield may close the screen (Enter on NO), or
// close and reopen it; the rest of the old visit's step must not then reload
// the screen or act on the new visit.
void Form3::Form_Activate() {
  if (!forms_.kong5.PlaySoundResource(sounds::kReally, *this)) return;
  // The flag limits hiding to once per load, however often the screen is activated, so the single
  // show in Form_Unload balances it.
  if (!cursorHidden_) forms_.app.ShowCursor(false);
  cursorHidden_ = true;
}

void Form3::Form_Unload() {
  // Closing anyway: what follows is the App's cursor, not the screen.
  forms_.kong5.PlaySoundResource(sounds::kReally, *this);
  if (cursorHidden_) forms_.app.ShowCursor(true);
  cursorHidden_ = false;
}

void Form3::Form_KeyDown(int KeyCode, int) {
  switch (KeyCode) {
    case ui::keys::kEnter:
      if (E().YesChosen()) {
        forms_.app.ShowCursor(true);
        forms_.app.End();
      } else if (E().NoChosen()) {
        Close();
      }
      break;
    case ui::keys::kLeft:
      if (!E().YesChosen()) ChooseYes();
      break;
    case ui::keys::kRight:
      if (!E().NoChosen()) ChooseNo();
      break;
    default:
      break;
  }
}

void Form3::ChooseYes() {
  E().Picture1.PaintPicture(E().Image3.Picture, 0, 0);
  if (!forms_.kong5.PlaySoundResource(sounds::kChoice, *this)) return;
  auto& e = E();
  e.Timer1.Enabled = true;
  e.Timer2.Enabled = false;
  // NO may have stopped on either flash shade, so its plain blue picture is painted back.
  e.Picture2.PaintPicture(e.Image7.Picture, 0, 0);
}

void Form3::ChooseNo() {
  E().Picture2.PaintPicture(E().Image5.Picture, 0, 0);
  if (!forms_.kong5.PlaySoundResource(sounds::kChoice, *this)) return;
  auto& e = E();
  e.Timer2.Enabled = true;
  e.Timer1.Enabled = false;
  e.Picture1.PaintPicture(e.Image6.Picture, 0, 0);
}

void Form3::FlashYes() {
  auto& e = E();
  if (YesNoBlink != 0) {
    e.Picture1.PaintPicture(e.Image3.Picture, 0, 0);
    YesNoBlink = 0;
  } else {
    e.Picture1.PaintPicture(e.Image2.Picture, 0, 0);
    YesNoBlink = 1;
  }
}

// The shared phase maps the other way round here: nonzero paints the darker picture, zero the
// brighter. ChooseNo has just painted the brighter one, so a phase of 1 left by YES turns NO dark
// on its first tick, while 0 keeps it bright for one tick more.
void Form3::FlashNo() {
  auto& e = E();
  if (YesNoBlink != 0) {
    e.Picture2.PaintPicture(e.Image4.Picture, 0, 0);
    YesNoBlink = 0;
  } else {
    e.Picture2.PaintPicture(e.Image5.Picture, 0, 0);
    YesNoBlink = 1;
  }
}

}  // namespace screens
