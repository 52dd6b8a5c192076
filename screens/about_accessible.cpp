// The about screen as a screen reader is told of it: the title banner while
// it shows, the maker's logo and the web address, read with the frame's name
// when it comes to the front.

#include "screens/about.h"

#include <algorithm>
#include <string>

#include "screens/accessible.h"

namespace screens {

ui::AccessibleScreen DescribeAbout(About& form) {
  AboutElements& e = form.E();
  ui::AccessibleScreen screen;
  screen.key = "About#" + std::to_string(form.LoadSerial());
  screen.name = "About";
  auto add = [&](const char* key, const std::string& text) {
    ui::AccessibleNode node;
    node.key = key;
    node.role = ui::AccessibleRole::Label;
    node.name = text;
    screen.children.push_back(std::move(node));
    screen.description += screen.description.empty() ? "" : ". ";
    screen.description += text;
  };
  if (e.Image5.Visible) add("Image5", "TIC TAC TOE");
  if (e.Image1.Visible) add("Image1", "GLIMMER KNOT");
  if (e.Label1.Visible) {
    const std::string caption = e.Label1.Caption;
    add("Label1", caption.substr(std::min(caption.find_first_not_of(' '), caption.size())));
  }
  return screen;
}

}  // namespace screens
