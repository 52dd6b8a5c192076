#include "screens/form1.h"

#include "media/pictures.h"
#include "media/sounds.h"
#include "screens/forms.h"
#include "screens/steel_frame.h"

namespace screens {

namespace sounds = media::sounds;

Form1::Form1(Forms& forms) : ui::Form<Form1Elements>(forms.app, "Form1"), forms_(forms) {}

void Form1::Design(Form1Elements& e) {
  e.Stack({&e.Image1, &e.Image2, &e.Image3, &e.Picture1, &e.Picture2, &e.Picture3, &e.Picture4, &e.Picture5,
           &e.Picture6, &e.Picture7, &e.Timer1, &e.Timer2});

  e.Image1.Width = 4380;
  e.Image1.Height = 1575;
  e.Image1.Picture = media::LoadPicture("Form1", "Image1");
  for (ui::Image* frame : {&e.Image2, &e.Image3}) {
    frame->Width = 2955;
    frame->Height = 480;
    frame->Visible = false;
  }
  e.Image2.Picture = media::LoadPicture("Form1", "Image2");
  e.Image3.Picture = media::LoadPicture("Form1", "Image3");

  // 32 x 32 pixel pictures inside a two-pixel frame.
  const char* names[] = {"Picture1", "Picture2", "Picture3", "Picture4", "Picture5", "Picture6", "Picture7"};
  ui::PictureBox* holders[] = {&e.Picture1, &e.Picture2, &e.Picture3, &e.Picture4,
                               &e.Picture5, &e.Picture6, &e.Picture7};
  for (int i = 0; i < 7; ++i) {
    holders[i]->Width = 540;
    holders[i]->Height = 540;
    holders[i]->BorderStyle = 1;
    holders[i]->Frame = kSteelFrame;
    holders[i]->Visible = false;
    if (!marks_[i]) marks_[i] = media::LoadPicture("Form1", names[i]);
    holders[i]->Picture = marks_[i];
  }

  e.Timer1.Interval = 1000;
  e.Timer1.Enabled = false;
  e.Timer2.Interval = 2500;
  e.Timer2.Enabled = false;
  e.Timer1.Tick = [this] { Timer1_Timer(); };
  e.Timer2.Tick = [this] { Timer2_Timer(); };
}

void Form1::Form_Load() {
  auto& e = E();
  e.Image1.Left = (forms_.app.ScreenWidth() - e.Image1.Width) / 2;
  e.Image1.Top = (forms_.app.ScreenHeight() - e.Image1.Height) / 2;
}

// Activate can run twice in one visit (the about screen's timer brings the
// main screen in front, which is then closed); the cursor is hidden once, so
// that it comes back when the WAIT screen goes.
void Form1::Form_Activate() {
  E().Timer2.Enabled = true;
  if (!forms_.kong5.PlaySoundResource(sounds::kWait, *this)) return;  // handed over and closed meanwhile
  if (!cursorHidden_) forms_.app.ShowCursor(false);
  cursorHidden_ = true;
}

void Form1::Form_Unload() {
  if (cursorHidden_) forms_.app.ShowCursor(true);
  cursorHidden_ = false;
}

// The main screen closes behind the WAIT screen; its next load is a new game.
void Form1::Timer1_Timer() { forms_.form111.Close(); }

void Form1::Timer2_Timer() {
  forms_.form111.Show();
  E().Timer1.Enabled = false;
  Close();
}

}  // namespace screens
