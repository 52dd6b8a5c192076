// The help screen as a screen reader is told of it: the main screen's keys,
// the lines of its one picture, as text, and read with the frame's name when
// it comes to the front.

#include "screens/form2.h"

#include <string>

#include "screens/accessible.h"

namespace screens {

namespace {

// The help picture's lines (tools/pictures/help.py draws them).
const char* const kKeyLines[] = {
    "F1 - THIS SCREEN",
    "F2 - TWO PLAYERS MODE",
    "F3 - ONE PLAYER MODE",
    "F4 - EASY MODE (only one-player's game)",
    "F5 - NORMAL MODE (only one-player's game)",
    "F6 - HARD MODE (only one-player's game)",
    "F8 - ABOUT",
    "F10 or ESC - EXIT",
    "Enter or Space - NEW GAME",
    "Numpad's KEYS - CROSSES or NOUGHTS",
};

}  // namespace

ui::AccessibleScreen DescribeForm2(Form2& form) {
  ui::AccessibleScreen screen;
  screen.key = "Form2#" + std::to_string(form.LoadSerial());
  screen.name = "Help";
  if (!form.E().Image1.Visible) return screen;
  ui::AccessibleNode keys;
  keys.key = "Image1";
  keys.role = ui::AccessibleRole::Text;
  keys.name = "Keys";
  for (const char* line : kKeyLines) {
    keys.text += keys.text.empty() ? "" : "\n";
    keys.text += line;
    screen.description += screen.description.empty() ? "" : ". ";
    screen.description += line;
  }
  screen.description += ".";
  screen.children.push_back(std::move(keys));
  return screen;
}

}  // namespace screens
