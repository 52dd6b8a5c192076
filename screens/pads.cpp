/*
 * Turns gamepad presses into calls of the key and click handlers the screens already have. The app
 * reports to this object, which compares the active screen with the main, help and exit screens
 * and passes the press to the matching routine; on another screen a press only turns the pad focus
 * on. Pointer movement turns that focus off again.
 */
#include "screens/pads.h"

#include <algorithm>

#include "platform/ui/app.h"
#include "platform/ui/keys.h"
#include "screens/forms.h"

namespace screens {

namespace keys = ui::keys;
namespace pad = ui::pad;

// Forms declares pads last, so app is already bound here, and on destruction the receiver is
// withdrawn before the screens it calls are gone.
PadCommands::PadCommands(Forms& forms) : forms_(forms) { forms_.app.SetPadReceiver(this); }

PadCommands::~PadCommands() { forms_.app.SetPadReceiver(nullptr); }

void PadCommands::PointerMoved() { forms_.form111.ShowPadFocus(false); }

void PadCommands::PadPressed(const ui::InputEvent& event) {
  forms_.form111.ShowPadFocus(true);
  const ui::Screen* active = forms_.app.ActiveScreen();
  if (active == &forms_.form111) {
    OnMainScreen(event);
  } else if (active == &forms_.form2) {
    OnHelpScreen(event.button);
  } else if (active == &forms_.form3) {
    OnExitScreen(event.button);
  }
}

void PadCommands::OnMainScreen(const ui::InputEvent& event) {
  using Side = Form111::Side;
  Form111& main = forms_.form111;
  // The board this pad plays: with one pad, or against the computer, the
  // side to move; with two in two-player mode, crosses for the first.
  const Side board = main.PlayMode != 2 || event.pads <= 1 ? main.PadBoard()
                     : event.pad == 0                      ? Side::Crosses
                                                           : Side::Noughts;
  // MovePadFocus works on PadBoard, not on this pad's board, so a pad out of turn must not reach
  // it. After a cross in two-player mode with two pads, TurnState 1 gives Noughts, and pad 0 is
  // held back until the nought is placed.
  const bool toMove = board == main.PadBoard();
  auto key = [&](int code) { main.Form_KeyDown(code, 0); };
  switch (event.button) {
    case pad::kUp:
      if (toMove) main.MovePadFocus(0, -1);
      break;
    case pad::kDown:
      if (toMove) main.MovePadFocus(0, 1);
      break;
    case pad::kLeft:
      if (toMove) main.MovePadFocus(-1, 0);
      break;
    case pad::kRight:
      if (toMove) main.MovePadFocus(1, 0);
      break;
    case pad::kSouth:
      main.ClickPadFocus(board);
      break;
    case pad::kStart:
      key(keys::kEnter);
      break;
    case pad::kBack:
      key(keys::kEscape);
      break;
    case pad::kNorth:
      key(keys::kF1);
      break;
    case pad::kWest:
      key(keys::kF8);
      break;
    case pad::kLeftShoulder:
      if (toMove) key(keys::kF3);
      break;
    case pad::kRightShoulder:
      if (toMove) key(keys::kF2);
      break;
    // F4, F5 and F6 are Easy, Normal and Hard; at either end the trigger
    // chooses the strength already chosen, which is silent.
    case pad::kLeftTrigger:
      // From Hard, index 2, this sends kF4 + 1 for Normal; at Easy the floor of 0 keeps it from
      // sending a code below kF4.
      if (toMove) key(keys::kF4 + std::max(main.LevelIndex - 1, 0));
      break;
    case pad::kRightTrigger:
      if (toMove) key(keys::kF4 + std::min(main.LevelIndex + 1, 2));
      break;
    default:
      break;
  }
}

void PadCommands::OnHelpScreen(int button) {
  if (button == pad::kSouth) forms_.form2.Form_MouseDown(keys::kLeftButton, 0, 0, 0);
  if (button == pad::kEast) forms_.form2.Form_KeyUp(keys::kEscape, 0);
}

void PadCommands::OnExitScreen(int button) {
  Form3& exit = forms_.form3;
  if (button == pad::kSouth) exit.Form_KeyDown(keys::kEnter, 0);
  if (button == pad::kLeft) exit.Form_KeyDown(keys::kLeft, 0);
  if (button == pad::kRight) exit.Form_KeyDown(keys::kRight, 0);
  if (button == pad::kEast) exit.Form_KeyDown(keys::kEscape, 0);  // which does nothing there
}

}  // namespace screens
