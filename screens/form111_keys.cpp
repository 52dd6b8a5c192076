#include "screens/form111.h"

#include "media/sounds.h"
#include "platform/ui/keys.h"
#include "screens/forms.h"

namespace screens {

namespace sounds = media::sounds;

namespace {

namespace keys = ui::keys;

// The keypad's digits name the cells by their place: its top row 7 8 9 is
// the board's top row, cells 1 2 3.
constexpr int kCellOfKeypadDigit[10] = {0, 7, 8, 9, 4, 5, 6, 1, 2, 3};

// Shift with a digit of the main row plays one of the game's clips.
constexpr std::int16_t kSoundOfDigit[10] = {0,
                                            sounds::kRefused,
                                            sounds::kMark,
                                            sounds::kCheer,
                                            sounds::kAbout,
                                            sounds::kChoice,
                                            sounds::kReally,
                                            sounds::kHelp,
                                            sounds::kWait,
                                            sounds::kAboutTune};

}  // namespace

// Every key runs the handler of the matching mouse action; the guards keep
// a key from doing what its mouse action could not do at that moment.
void Form111::Form_KeyDown(int KeyCode, int) {
  auto& e = E();
  const bool choicesOpen = !e.ChoicesLocked();
  switch (KeyCode) {
    case keys::kEnter:
    case keys::kSpace:
      Image6_Click();
      E().Timer2.Enabled = false;
      break;
    case keys::kEscape:
    case keys::kF10:
      forms_.form3.Show();
      break;
    case keys::kF1:
      if (!e.ResultShown()) forms_.form2.Show();
      break;
    case keys::kF2:
      if (e.TwoPlayersOffered() && choicesOpen) Image20_Click();
      break;
    case keys::kF3:
      if (e.OnePlayerOffered() && choicesOpen) Image19_Click();
      break;
    case keys::kF4:
      if (e.StrengthOffered() && choicesOpen) Image23_Click();
      break;
    case keys::kF5:
      if (e.StrengthOffered() && choicesOpen) Image2_Click();
      break;
    case keys::kF6:
      if (e.StrengthOffered() && choicesOpen) Image22_Click();
      break;
    case keys::kF8:
      Image12_Click();
      break;
    default:
      if (KeyCode > keys::kNumpad0 && KeyCode <= keys::kNumpad0 + 9 && !e.ResultShown())
        PlayCell(kCellOfKeypadDigit[KeyCode - keys::kNumpad0]);
      break;
  }
}

void Form111::Form_KeyUp(int KeyCode, int Shift) {
  if (KeyCode > keys::kDigit0 && KeyCode <= keys::kDigit0 + 9) {
    if (Shift & keys::kShiftBit) PlaySoundResource(kSoundOfDigit[KeyCode - keys::kDigit0]);
  } else if (KeyCode == keys::kA) {
    if (Shift & keys::kAltBit) Image17_Click();
  } else if (KeyCode == keys::kNumpad0) {
    TeaseMascot();
    if (E().MascotShown()) PlaySoundResource(sounds::kRefused);
  }
}

// Crosses first; in two-player mode, when the cross is refused because the
// noughts are to move, the same key places the nought. Visibility is read
// again after the cross, which hides both cell buttons when it is accepted.
void Form111::PlayCell(int cell) {
  if (E().CrossButtonUp(cell)) PlaceCross(cell);
  if (E().NoughtButtonUp(cell) && E().TwoPlayersChosen()) PlaceNought(cell);
}

}  // namespace screens
