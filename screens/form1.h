#pragma once
// Form1, the WAIT screen: shown for 2.5 s at start-up and between games, it
// closes the main screen behind it and opens it afresh. It also stores the
// shared mark pictures and the YOU LOSE frames that the main screen copies.

#include "platform/element.h"
#include "platform/screen.h"

namespace screens {

struct Forms;

struct Form1Elements : ui::ElementSet {
  ui::Image Image1{"Image1"};  // the WAIT picture
  ui::Image Image2{"Image2"};  // "YOU LOSE", light shade (holder)
  ui::Image Image3{"Image3"};  // "YOU LOSE", dark shade (holder)
  // Mark holders: cross, nought, taken tile, free cross, free nought, red nought, red cross.
  ui::PictureBox Picture1{"Picture1"}, Picture2{"Picture2"}, Picture3{"Picture3"}, Picture4{"Picture4"},
      Picture5{"Picture5"}, Picture6{"Picture6"}, Picture7{"Picture7"};
  ui::Timer Timer1{"Timer1"};  // closes the main screen
  ui::Timer Timer2{"Timer2"};  // hands over to the main screen
};

class Form1 : public ui::Form<Form1Elements> {
 public:
  explicit Form1(Forms& forms);

  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload() override;
  void Timer1_Timer();
  void Timer2_Timer();

 protected:
  void Design(Form1Elements& e) override;

 private:
  Forms& forms_;
};

}  // namespace screens
