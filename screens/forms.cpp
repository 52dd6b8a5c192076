/*
 * Builds the screens around one app and opens with form1.
 */
#include "screens/forms.h"

namespace screens {

Forms::Forms(ui::App& a)
    : app(a), kong5(a), form1(*this), form111(*this), form2(*this), form3(*this), about(*this), pads(*this) {}

void Forms::Start() { form1.Show(); }

}  // namespace screens
