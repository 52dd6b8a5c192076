#pragma once
// The game's key codes for SDL's keys and mouse buttons: which key a press
// is (by its place on the keyboard, letters by the layout), which modifier
// and button bits go with it.

#include <SDL.h>

namespace ui::sdl_keys {

// The game's code for a key (keys.h), 0 for a key the game never gets.
int VirtualKey(const SDL_Keysym& key);
// The game's Shift, Ctrl and Alt bits for SDL's modifier state.
int ShiftBits(Uint16 mod);
// The game's bit for a mouse button (0 for one it does not take), and for
// the buttons held in SDL's button state.
int ButtonBit(Uint8 sdlButton);
int HeldButtons(Uint32 state);

}  // namespace ui::sdl_keys
