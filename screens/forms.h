#pragma once
// The game's five screens and the services they share. Every screen object
// lives for the whole run (its variables survive Close); the screens reach
// one another through this struct, as `forms.form1.E().Picture4`.

#include "media/kong5.h"
#include "platform/ui/app.h"
#include "screens/about.h"
#include "screens/form1.h"
#include "screens/form111.h"
#include "screens/form2.h"
#include "screens/form3.h"
#include "screens/pads.h"

namespace screens {

struct Forms {
  explicit Forms(ui::App& app);

  // Program start: the WAIT screen is loaded and shown first.
  void Start();

  ui::App& app;
  media::Kong5 kong5;
  Form1 form1;
  Form111 form111;
  Form2 form2;
  Form3 form3;
  About about;
  PadCommands pads;  // what a gamepad's presses do on these screens
};

}  // namespace screens
