#pragma once
// Form2, the help screen: one picture with the main screen's list of keys,
// lined up with the noughts board and centred vertically. Any mouse press,
// or the release of Esc or F10, closes it and returns to the main screen.

#include <cstdint>

#include "platform/ui/element.h"
#include "platform/ui/screen.h"

namespace screens {

struct Forms;

struct Form2Elements : ui::ElementSet {
  ui::Image Image1{"Image1"};  // the help picture
};

class Form2 : public ui::Form<Form2Elements> {
 public:
  explicit Form2(Forms& forms);

  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload() override;
  void Form_MouseDown(int button, int shift, float x, float y) override;
  void Form_KeyUp(int KeyCode, int Shift) override;
  void Image1_MouseDown();

 protected:
  void Design(Form2Elements& e) override;

 private:
  Forms& forms_;
};

}  // namespace screens
