// The exit screen as a screen reader is told of it: the question, and YES
// and NO as buttons, the chosen one focused.

#include "screens/form3.h"

#include <string>

#include "screens/accessible.h"

namespace screens {

ui::AccessibleScreen DescribeForm3(Form3& form) {
  Form3Elements& e = form.E();
  ui::AccessibleScreen screen;
  screen.key = "Form3#" + std::to_string(form.LoadSerial());
  screen.name = "REALLY?";
  auto add = [&](const char* key, ui::AccessibleRole role, const char* name, bool focusable) {
    ui::AccessibleNode node;
    node.key = key;
    node.role = role;
    node.name = name;
    node.focusable = focusable;
    screen.children.push_back(std::move(node));
  };
  add("Image1", ui::AccessibleRole::Label, "REALLY?", false);
  add("Picture1", ui::AccessibleRole::PushButton, "YES", true);
  add("Picture2", ui::AccessibleRole::PushButton, "NO", true);
  screen.focus = e.YesChosen() ? "Picture1" : e.NoChosen() ? "Picture2" : "";
  return screen;
}

}  // namespace screens
