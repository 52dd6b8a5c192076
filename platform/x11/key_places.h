#pragma once
// The game's key codes by what a key gives and where it lies, shared by the
// X11 and Wayland backends (both read a keymap of XKB's, whose keysyms are
// X's): the named keys (Esc, Enter, the function keys, the arrows, the
// modifiers) and the keypad by their keysym, so that a keyboard with codes
// of its own works too; letters by the layout; the other character keys by
// their place on the keyboard, the keymap's name for the key ("AE01"),
// through one table of places kept by SDL's names for them (USB usages).

#include <SDL_scancode.h>

#include <cstdint>
#include <string_view>

namespace ui::key_places {

// The game's code for the key at this place, whatever the layout.
int VirtualKeyByPlace(SDL_Scancode code);
// The game's code for a key that gives `sym` with the modifiers held and
// `plain` without any, named `keyName` in the keymap; `plainWrites`: `plain`
// writes a character (or is a dead key's accent). 0 for a key the game
// never gets.
int VirtualKeyOf(std::uint32_t sym, std::uint32_t plain, std::string_view keyName, bool plainWrites);

}  // namespace ui::key_places
