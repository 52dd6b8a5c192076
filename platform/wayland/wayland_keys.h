#pragma once
// The game's key codes for the keys a Wayland compositor reports, read
// through the keymap it sends: the named keys (Esc, Enter, the function
// keys, the arrows, the modifiers) and the keypad by the keysym they give,
// so that a keyboard with codes of its own (an on-screen keyboard, a remote
// desktop) works too; letters by the layout, and the other character keys
// by their place on the keyboard (the keymap's name for the key), through
// the table of places the X11 backend shares (platform/x11/key_places.h).

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <string_view>

namespace ui::wayland_keys {

// The game's code for the key with this evdev code (the compositor's, 8
// less than the keymap's) in the keyboard's present state; 0 for a key the
// game never gets.
int VirtualKey(xkb_state* state, std::uint32_t evdevCode);
// The same from what the key gives: `sym` with the modifiers held, `plain`
// without any, and the keymap's name for the key ("AE01").
int VirtualKeyOf(xkb_keysym_t sym, xkb_keysym_t plain, std::string_view keyName);
// The game's Shift, Ctrl and Alt bits for the keyboard's state (none
// without a keyboard).
int ShiftBits(xkb_state* state);
// The game's bit for an evdev mouse button, 0 for one it does not take.
int ButtonBit(std::uint32_t evdevButton);

}  // namespace ui::wayland_keys
