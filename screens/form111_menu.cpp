#include "screens/form111.h"

#include "media/sounds.h"
#include "screens/forms.h"

namespace screens {

namespace sounds = media::sounds;

namespace {

// The menu row's looks: at most one button lit, the others in steel blue.
enum class Lit { None, NewGame, About, Exit };

void LightMenu(Form111Elements& e, Lit lit) {
  e.Image6.Picture = lit == Lit::NewGame ? e.Image8.Picture : e.Image7.Picture;
  e.Image12.Picture = lit == Lit::About ? e.Image14.Picture : e.Image13.Picture;
  e.Image9.Picture = lit == Lit::Exit ? e.Image11.Picture : e.Image10.Picture;
}

}  // namespace

void Form111::Image6_MouseMove() { LightMenu(E(), Lit::NewGame); }

void Form111::Image12_MouseMove() { LightMenu(E(), Lit::About); }

void Form111::Image9_MouseMove() { LightMenu(E(), Lit::Exit); }

// The margin labels cover the blank ends of the ABOUT and EXIT pictures, so a
// button lights only over its word.
void Form111::Label1_MouseMove(int) { LightMenu(E(), Lit::None); }

void Form111::Form_MouseMove(int, int, float, float) { LightMenu(E(), Lit::None); }

// Pressing NEW GAME silences the cheer at once, before the release.
void Form111::Image6_MouseDown() { E().Timer2.Enabled = false; }

// The WAIT screen closes this screen and reopens it with a fresh board.
void Form111::Image6_Click() {
  forms_.form1.Show();
  // The WAIT screen's clip yields; if its hand-over ran meanwhile, it has
  // closed again, and touching its timer would load it hidden for good.
  if (forms_.form1.IsShown()) forms_.form1.E().Timer1.Enabled = true;
}

// The press already arms the about screen's return timer (loading that
// screen hidden); a click that follows sets it to its shorter interval.
void Form111::Image12_MouseDown() {
  E().Timer2.Enabled = false;
  forms_.about.E().Timer1.Interval = 3000;
  forms_.about.E().Timer1.Enabled = true;
}

void Form111::Image12_Click() {
  forms_.about.Show();
  E().Timer2.Enabled = false;
  forms_.about.E().Timer1.Interval = 2500;
  PlaySoundResource(sounds::kAbout);
  forms_.about.E().Timer1.Enabled = true;
}

void Form111::Image9_Click() { forms_.form3.Show(); }

void Form111::Image5_Click() { forms_.form2.Show(); }

void Form111::Image17_Click() {
  PlaySoundResource(sounds::kAbout);
  E().Image5.ToolTipText = kCreditLine;
}

}  // namespace screens
