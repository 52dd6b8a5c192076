#pragma once
// Form3, the exit screen: asks "REALLY?" above the answers YES and NO. The
// chosen answer flashes (its timer is the choice), Left and Right move the
// choice, and Enter ends the program on YES or returns to the game on NO.

#include <cstdint>

#include "platform/ui/element.h"
#include "platform/ui/screen.h"

namespace screens {

struct Forms;

// Elements of the exit screen in stacking order (top first).
struct Form3Elements : ui::ElementSet {
  ui::Timer Timer2{"Timer2"};                    // on while NO is chosen: flashes NO
  ui::PictureBox Picture2{"Picture2"};           // the NO box
  ui::Image Image7{"Image7"};                    //   in Picture2: blue NO
  ui::PictureBox Picture1{"Picture1"};           // the YES box
  ui::Image Image6{"Image6"};                    //   in Picture1: blue YES
  ui::Timer Timer1{"Timer1"};                    // on while YES is chosen: flashes YES
  ui::Image Image5{"Image5"}, Image4{"Image4"};  // NO brighter, NO darker (holders)
  ui::Image Image3{"Image3"}, Image2{"Image2"};  // YES brighter, YES darker (holders)
  ui::Image Image1{"Image1"};                    // the question "REALLY?"

  // The chosen answer is the one whose timer flashes it.
  bool YesChosen() const { return Timer1.Enabled; }
  bool NoChosen() const { return Timer2.Enabled; }
};

class Form3 : public ui::Form<Form3Elements> {
 public:
  explicit Form3(Forms& forms);

  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload() override;
  void Form_KeyDown(int KeyCode, int Shift) override;
  void FlashYes();
  void FlashNo();
  void Timer1_Timer() { FlashYes(); }
  void Timer2_Timer() { FlashNo(); }

  // Flash phase shared by YES and NO; kept from one visit to the next.
  std::int16_t YesNoBlink = 0;

 protected:
  void Design(Form3Elements& e) override;

 private:
  void ChooseYes();
  void ChooseNo();

  Forms& forms_;
  bool cursorHidden_ = false;  // by this load's first Activate
};

}  // namespace screens
