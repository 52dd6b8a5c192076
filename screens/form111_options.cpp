#include "screens/form111.h"

#include "game/opponent.h"
#include "media/sounds.h"
#include "screens/forms.h"

namespace screens {

namespace sounds = media::sounds;

namespace {

// The word picture holder for LevelIndex 0, 1 or 2.
ui::Image& WordOf(Form111Elements& e, std::int32_t levelIndex) {
  return levelIndex == 1 ? e.Image25 : levelIndex == 2 ? e.Image26 : e.Image24;
}

void ShowTwoPlayerDisplay(Form111Elements& e) {
  e.Image20.Visible = false;
  e.Image18.Visible = false;
  e.Image19.Visible = true;
  e.Image22.Visible = false;
  e.Image2.Visible = false;
  e.Image23.Visible = false;
  e.Image21.Visible = true;
  e.Image27.Visible = false;
}

}  // namespace

// The computer's nought, half a second after a cross. The timer is switched
// off before the move, so a cross that follows the nought switches it on
// afresh and gets its own reply.
void Form111::Timer5_Timer() {
  // Not while a move is being made: the nought would come between that move
  // and the test of the line it completes. It comes once that move is done.
  if (movesInProgress_ > 0) {
    replyPutOff_ = true;
    return;
  }
  auto& e = E();
  e.Timer5.Enabled = false;
  const int cell = game::ChooseNoughtCell(ReadBoard(), LevelCode);
  if (cell != 0) PlaceNought(cell);
}

// A switch of play mode is one step for the board: a click or key that comes
// while its clip starts waits until the display shows the new mode, so a
// cross is never judged by the mode the player just left.
void Form111::Image20_Click() {
  if (SelectorLock != 3) return;
  const ui::InputHold hold(forms_.app);
  PlayMode = 2;
  LevelIndex = 0;
  LevelCode = game::kEasyCode;
  E().Image27.Picture = E().Image24.Picture;
  PlaySoundResource(sounds::kChoice);
  ShowTwoPlayerDisplay(E());
}

void Form111::Image19_Click() {
  if (SelectorLock != 3) return;
  const ui::InputHold hold(forms_.app);
  PlayMode = 0;
  PlaySoundResource(sounds::kChoice);
  auto& e = E();
  e.Image19.Visible = false;
  e.Image21.Visible = false;
  e.Image20.Visible = true;
  e.Image18.Visible = true;
  e.Image22.Visible = true;
  e.Image2.Visible = true;
  e.Image23.Visible = true;
  e.Image27.Visible = true;
}

void Form111::ChooseStrength(std::int32_t levelIndex) {
  if (SelectorLock != 3) return;
  LevelIndex = levelIndex;
  // Choosing the strength already shown is silent.
  if (E().Image27.Picture != WordOf(E(), levelIndex).Picture) PlaySoundResource(sounds::kChoice);
  E().Image27.Picture = WordOf(E(), levelIndex).Picture;
  LevelCode = game::LevelCodeOf(levelIndex);
}

void Form111::Image23_Click() { ChooseStrength(0); }
void Form111::Image2_Click() { ChooseStrength(1); }
void Form111::Image22_Click() { ChooseStrength(2); }

void Form111::PressSquare(ui::Image& square) { square.BorderStyle = 1; }
void Form111::ReleaseSquare(ui::Image& square) { square.BorderStyle = 0; }

// Whenever the screen comes back: the chosen mode and strength, the menu
// buttons' normal pictures, and after a game the cheering mascot.
void Form111::Form_Activate() {
  auto& e = E();
  e.Image27.Picture = WordOf(e, LevelIndex).Picture;
  e.Image6.Picture = e.Image7.Picture;
  e.Image9.Picture = e.Image10.Picture;
  e.Image12.Picture = e.Image13.Picture;
  LevelCode = game::LevelCodeOf(LevelIndex);
  if (PlayMode == 2) ShowTwoPlayerDisplay(e);
  if (!e.ResultShown()) {
    e.Timer2.Enabled = false;
    return;
  }
  e.Timer2.Enabled = true;
  PlaySoundResource(sounds::kCheer);
  E().Timer1.Enabled = true;
  E().Timer3.Enabled = false;
}

}  // namespace screens
