#include "screens/about.h"

#include <algorithm>
#include <cmath>

#include "media/pictures.h"
#include "media/sounds.h"
#include "screens/forms.h"

namespace screens {

namespace sounds = media::sounds;

namespace {

// A 32-bit whole number, halves going to the even neighbour.
std::int32_t Whole(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

// The centring used for the logo, the tile picture and the label: the
// remainder of an odd difference is dropped.
std::int32_t WholeHalf(double v) { return Whole(v) / 2; }

}  // namespace

About::About(Forms& forms) : ui::Form<AboutElements>(forms.app, "About"), forms_(forms) { KeyPreview = true; }

void About::Design(AboutElements& e) {
  e.Stack({&e.Timer2, &e.Timer1, &e.Label1, &e.Image5, &e.Image1, &e.Image2});

  e.Timer2.Interval = 164;
  e.Timer2.Enabled = true;
  e.Timer1.Enabled = false;

  e.Label1.ForeColor = 0xFFFF0000u;
  e.Label1.FontSize = 9.75f;
  e.Label1.FontBold = true;
  e.Label1.Caption = kWebAddress;
  e.Label1.AutoSize = true;

  e.Image5.Width = 5535;
  e.Image5.Height = 645;
  e.Image5.Picture = media::LoadPicture("About", "Image5");
  e.Image1.Width = 2835;
  e.Image1.Height = 1365;
  e.Image1.Picture = media::LoadPicture("About", "Image1");
  e.Image2.Width = 2340;
  e.Image2.Height = 2340;
  e.Image2.Picture = media::LoadPicture("About", "Image2");

  e.Timer1.Tick = [this] { Timer1_Timer(); };
  e.Timer2.Tick = [this] { Timer2_Timer(); };
}

void About::Form_Load() {
  auto& e = E();
  const double width = forms_.app.ScreenWidth();
  const double height = forms_.app.ScreenHeight();
  e.Image5.Left = (width - e.Image5.Width) / 2;
  e.Image5.Top = (height - e.Image5.Height) / 2 - e.Image1.Height * 1.82;
  ScrollX = -Whole(e.Image2.Width);
  e.Image1.Left = WholeHalf(width - e.Image1.Width);
  e.Image1.Top = WholeHalf(height - e.Image1.Height);
  e.Image2.Left = WholeHalf(width - e.Image2.Width);
  e.Image2.Top = WholeHalf(height - e.Image2.Height);
  e.Label1.Left = WholeHalf(width - e.Label1.Width);
  e.Label1.Top = e.Image2.Top + e.Image2.Height;
  forms_.kong5.PlaySoundResource(sounds::kAboutTune, *this);  // the last step of the load: no check
}

void About::Form_Activate() {
  ScrollX = -Whole(E().Image2.Width);
  forms_.app.ShowCursor(false);
}

void About::Form_Deactivate() {
  auto& e = E();
  e.Timer1.Enabled = false;
  e.Timer2.Enabled = false;
  e.Image5.Visible = false;
  forms_.app.ShowCursor(true);
}

void About::Form_Unload() { forms_.app.ShowCursor(true); }

// The end of a visit. A press on ABOUT released elsewhere arms this timer
// with the about screen never shown; its tick then only switches the timer
// off, and so never pulls the main screen over help, REALLY? or WAIT.
void About::Timer1_Timer() {
  if (forms_.app.ActiveScreen() != this) {
    E().Timer1.Enabled = false;
    return;
  }
  forms_.form111.Show();
}

// Each tick paints a whole new copy further right, over everything and over
// the earlier copies, so a band of strips grows from the left edge. A copy
// past the right edge paints nothing, so the head stops there: the sweep of
// a screen that was loaded but never shown may run for the rest of the run.
void About::Timer2_Timer() {
  auto& e = E();
  ScrollX = std::min(ScrollX, Whole(forms_.app.ScreenWidth())) + 450;
  const std::int32_t y = WholeHalf(forms_.app.ScreenHeight() - e.Image2.Height);
  PaintPicture(e.Image2.Picture, static_cast<float>(ScrollX), static_cast<float>(y));
}

}  // namespace screens
