#include "screens/form111.h"

#include "media/sounds.h"
#include "screens/forms.h"

namespace screens {

namespace sounds = media::sounds;

bool Form111Elements::MascotOverCrosses() const {
  return Image15.Left == Picture1.Left + Picture1.Width + Form111::kMascotPastDemo;
}

bool Form111Elements::MascotOverNoughts() const { return Image15.Left == Picture1.Left - Form111::kMascotBeforeDemo; }

void Form111::Timer1_Timer() { BlinkMascot(); }

void Form111::Timer2_Timer() { PlaySoundResource(sounds::kCheer); }

void Form111::Timer3_Timer() { BlinkTongue(); }

// The banner follows the mascot's place, i.e. the last mover: crosses always
// win, noughts win in two-player mode and lose against the computer. The
// places are recomputed in single precision and compared exactly, so the
// value a move stored in Image15.Left must match bit for bit. The panel is
// painted on every tick, hidden or not; a hidden panel simply drops it.
void Form111::Timer4_Timer() {
  auto& e = E();
  if (e.MascotOverNoughts() && e.OnePlayerOffered()) FlashWinBanner();
  if (e.MascotOverCrosses()) FlashWinBanner();
  if (e.MascotOverNoughts() && e.OnePlayerChosen()) FlashLoseBanner();
}

void Form111::BlinkMascot() {
  auto& e = E();
  if (MascotBlink == 0) {
    e.Image15.Picture = e.rboy1(1).Picture;
    MascotBlink = 1;
  } else {
    e.Image15.Picture = e.rboy2(2).Picture;
    MascotBlink = 0;
  }
}

void Form111::BlinkTongue() {
  auto& e = E();
  if (MascotBlink == 0) {
    e.Image15.Picture = e.rboy1(1).Picture;
    MascotBlink = 1;
  } else {
    e.Image15.Picture = e.Image4.Picture;
    MascotBlink = 0;
  }
}

void Form111::FlashWinBanner() {
  auto& e = E();
  if (BannerBlink == 0) {
    e.rboy(0).PaintPicture(e.Image3.Picture, 170, 0);
    BannerBlink = 1;
  } else {
    e.rboy(0).PaintPicture(e.Image16.Picture, 170, 0);
    BannerBlink = 0;
  }
}

// The YOU LOSE frames are kept by the WAIT screen, which loads hidden if needed.
void Form111::FlashLoseBanner() {
  auto& panel = E().rboy(0);
  if (BannerBlink == 0) {
    panel.PaintPicture(forms_.form1.E().Image2.Picture, 170, 0);
    BannerBlink = 1;
  } else {
    panel.PaintPicture(forms_.form1.E().Image3.Picture, 170, 0);
    BannerBlink = 0;
  }
}

// Only after the game is over: a refused move makes the cheering mascot tease.
void Form111::TeaseMascot() {
  auto& e = E();
  if (!e.ResultShown()) return;
  e.Image15.Picture = e.rboy1(1).Picture;
  e.Timer1.Enabled = false;
  e.Timer2.Enabled = false;
  e.Timer3.Enabled = true;
}

// A click on a played cell: the mascot sticks its tongue out, seen or not.
void Form111::Image1_Click(int) {
  PlaySoundResource(sounds::kRefused);
  auto& e = E();
  e.Image15.Picture = e.Image4.Picture;
  e.Timer1.Enabled = false;
  e.Timer2.Enabled = false;
  e.Timer3.Enabled = true;
}

// A click on the mascot makes it cheer again.
void Form111::Image15_Click() {
  auto& e = E();
  e.Image15.Picture = e.Image1(18).Picture;
  e.Timer1.Enabled = true;
  e.Timer2.Enabled = true;
  e.Timer3.Enabled = false;
  PlaySoundResource(sounds::kCheer);
}

}  // namespace screens
