#pragma once
// About, the about screen: the title banner, the maker's logo over the tile
// picture and the web address, with copies of the tile picture sweeping in
// from the left. Its Timer1 brings the main screen back; the game never
// closes it, so later visits find it as the first one left it.

#include <cstdint>

#include "platform/ui/element.h"
#include "platform/ui/screen.h"

namespace screens {

struct Forms;

// Elements of the about screen in stacking order (top first).
struct AboutElements : ui::ElementSet {
  ui::Timer Timer2{"Timer2"};  // the sweep
  ui::Timer Timer1{"Timer1"};  // back to the main screen; the main screen sets its interval
  ui::Label Label1{"Label1"};  // the web address
  ui::Image Image5{"Image5"};  // the title banner
  ui::Image Image1{"Image1"};  // the maker's logo
  ui::Image Image2{"Image2"};  // the tile picture, also the one the sweep paints
};

class About : public ui::Form<AboutElements> {
 public:
  explicit About(Forms& forms);

  void Form_Load() override;
  void Form_Activate() override;
  void Form_Deactivate() override;
  void Form_Unload() override;
  void Timer1_Timer();
  void Timer2_Timer();

  static constexpr const char* kWebAddress = "  www.example.com";

  // The sweep's place in twips from the left edge: each tick moves it 450
  // further right and paints a copy there.
  std::int32_t ScrollX = 0;

 protected:
  void Design(AboutElements& e) override;

 private:
  Forms& forms_;
};

}  // namespace screens
