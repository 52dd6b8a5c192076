#pragma once
// Form1, the WAIT screen: shown for 2.5 s at start-up and between games, it
// closes the main screen behind it and opens it afresh. It also stores the
// shared mark pictures and the YOU LOSE frames that the main screen copies.

#include <array>

#include "platform/ui/element.h"
#include "platform/ui/screen.h"

namespace screens {

struct Forms;

struct Form1Elements : ui::ElementSet {
  ui::Image Image1{"Image1"};  // the WAIT picture
  ui::Image Image2{"Image2"};  // "YOU LOSE", light shade (holder)
  ui::Image Image3{"Image3"};  // "YOU LOSE", dark shade (holder)
  // Mark holders, named by their role below.
  ui::PictureBox Picture1{"Picture1"}, Picture2{"Picture2"}, Picture3{"Picture3"}, Picture4{"Picture4"},
      Picture5{"Picture5"}, Picture6{"Picture6"}, Picture7{"Picture7"};
  ui::Timer Timer1{"Timer1"};  // closes the main screen
  ui::Timer Timer2{"Timer2"};  // hands over to the main screen

  // The shared mark pictures: the board recognises a cell's mark by which of
  // these picture objects its demo cell holds.
  ui::PictureRef DemoCross() const { return Picture1.Picture; }
  ui::PictureRef DemoNought() const { return Picture2.Picture; }
  ui::PictureRef TakenTile() const { return Picture3.Picture; }
  ui::PictureRef FreeCross() const { return Picture4.Picture; }
  ui::PictureRef FreeNought() const { return Picture5.Picture; }
  ui::PictureRef RedNought() const { return Picture6.Picture; }
  ui::PictureRef RedCross() const { return Picture7.Picture; }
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
  bool cursorHidden_ = false;  // by this load's first Activate
  // The mark pictures, made once: the board compares marks by identity and
  // can hold marks given out by an earlier load of this screen.
  std::array<ui::PictureRef, 7> marks_;
};

}  // namespace screens
