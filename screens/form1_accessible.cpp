// The WAIT screen as a screen reader is told of it: its one word.

#include "screens/form1.h"

#include <string>

#include "screens/accessible.h"

namespace screens {

ui::AccessibleScreen DescribeForm1(Form1& form) {
  ui::AccessibleScreen screen;
  screen.key = "Form1#" + std::to_string(form.LoadSerial());
  screen.name = "WAIT";
  if (form.E().Image1.Visible) {
    ui::AccessibleNode word;
    word.key = "Image1";
    word.role = ui::AccessibleRole::Label;
    word.name = "WAIT";
    screen.children.push_back(std::move(word));
  }
  return screen;
}

}  // namespace screens
