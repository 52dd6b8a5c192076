/*
 * Shows one fixed picture until input closes it: loading places the picture and hides the cursor,
 * and unloading plays the help clip again and gives the cursor back, whichever handler called
 * Close.
 */
#include "screens/form2.h"

#include "media/pictures.h"
#include "media/sounds.h"
#include "platform/ui/keys.h"
#include "screens/forms.h"

namespace screens {

namespace sounds = media::sounds;

Form2::Form2(Forms& forms) : ui::Form<Form2Elements>(forms.app, "Form2"), forms_(forms) {}

void Form2::Design(Form2Elements& e) {
  e.Stack({&e.Image1});

  e.Image1.Width = 6210;
  e.Image1.Height = 3705;
  e.Image1.Picture = media::LoadPicture("Form2", "Image1");

  e.Image1.MouseDown = [this](int, int, float, float) { Image1_MouseDown(); };
}

void Form2::Form_Load() {
  auto& e = E();
  e.Image1.Left = forms_.form111.E().ImgAnnTool10.Left;
  // The cast makes the halving floating point, so an odd difference keeps its half in the
  // division: a screen height of 9000 gives (9000 - 3705) / 2 = 2647.5.
  e.Image1.Top = (static_cast<double>(forms_.app.ScreenHeight()) - e.Image1.Height) / 2;
  forms_.app.ShowCursor(false);
}

// Nothing of the screen follows either clip: no check after the yield.
void Form2::Form_Activate() { forms_.kong5.PlaySoundResource(sounds::kHelp, *this); }

void Form2::Form_Unload() {
  forms_.kong5.PlaySoundResource(sounds::kHelp, *this);
  forms_.app.ShowCursor(true);
}

void Form2::Form_MouseDown(int, int, float, float) { Close(); }

void Form2::Image1_MouseDown() { Close(); }

void Form2::Form_KeyUp(int KeyCode, int) {
  if (KeyCode == ui::keys::kEscape || KeyCode == ui::keys::kF10) Close();
}

}  // namespace screens
