#pragma once
// The gamepads' presses on the game's screens. Each press runs, when its
// turn comes, the handler of a key or a click that the screen in front
// already has, so the handler's guards and sounds are the key's or the
// click's: the main screen's d-pad and left stick move the focus on the
// board of the side to move and A clicks the cell there; Start, Back, Y, X,
// LB and RB are Enter, Esc, F1, F8, F3 and F2, the triggers one strength
// easier or harder (F4 to F6); on the help screen A is a mouse press and B
// the release of Esc; on the exit screen left and right are the arrows and
// A is Enter. In two-player mode with two pads the first plays crosses and
// the second noughts; a pad whose side is not to move may still ask for
// help, about, the exit screen and a new game, and its A is a click on its
// own board, refused there as such a click is.

#include "platform/ui/pad_input.h"

namespace screens {

struct Forms;

class PadCommands : public ui::PadReceiver {
 public:
  explicit PadCommands(Forms& forms);
  ~PadCommands() override;
  PadCommands(const PadCommands&) = delete;
  PadCommands& operator=(const PadCommands&) = delete;

  void PadPressed(const ui::InputEvent& event) override;
  void PointerMoved() override;

 private:
  void OnMainScreen(const ui::InputEvent& event);
  void OnHelpScreen(int button);
  void OnExitScreen(int button);

  Forms& forms_;
};

}  // namespace screens
