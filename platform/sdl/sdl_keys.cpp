#include "platform/sdl/sdl_keys.h"

#include "platform/ui/keys.h"
#include "platform/x11/key_places.h"

namespace ui::sdl_keys {

// Letters follow the keyboard layout (A is where the layout puts A); every
// other key goes by place, and so do the letters of a layout without Latin
// letters. A letter's place that the layout gives to punctuation (Dvorak's
// quote where Q is) is no letter at all.
int VirtualKey(const SDL_Keysym& key) {
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return keys::kA + (key.sym - SDLK_a);
  const bool letterPlace = key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z;
  if (letterPlace && key.sym < 0x80) return 0;
  return key_places::VirtualKeyByPlace(key.scancode);
}

int ShiftBits(Uint16 mod) {
  int bits = 0;
  if (mod & KMOD_SHIFT) bits |= keys::kShiftBit;
  if (mod & KMOD_CTRL) bits |= keys::kCtrlBit;
  if (mod & KMOD_ALT) bits |= keys::kAltBit;
  return bits;
}

int ButtonBit(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return keys::kLeftButton;
    case SDL_BUTTON_RIGHT:
      return keys::kRightButton;
    case SDL_BUTTON_MIDDLE:
      return keys::kMiddleButton;
    default:
      return 0;
  }
}

int HeldButtons(Uint32 state) {
  int bits = 0;
  if (state & SDL_BUTTON_LMASK) bits |= keys::kLeftButton;
  if (state & SDL_BUTTON_RMASK) bits |= keys::kRightButton;
  if (state & SDL_BUTTON_MMASK) bits |= keys::kMiddleButton;
  return bits;
}

}  // namespace ui::sdl_keys
