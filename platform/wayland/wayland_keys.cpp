/*
 * Translates xkbcommon's keyboard state and evdev button codes into the game's codes, keeping
 * nothing between calls; without a keyboard state, keys and modifiers both come out as 0.
 */
#include "platform/wayland/wayland_keys.h"

#include <linux/input-event-codes.h>

#include <string_view>

#include "platform/ui/keys.h"
#include "platform/x11/key_places.h"

namespace ui::wayland_keys {

namespace {

// A keysym that writes something: a character, or a dead key's accent.
bool WritesCharacter(xkb_keysym_t sym) {
  // Return and Escape convert to control codes below 0x20 and don't count; dead keys convert to 0,
  // hence the range test.
  return xkb_keysym_to_utf32(sym) >= 0x20 || (sym >= XKB_KEY_dead_grave && sym <= XKB_KEY_dead_greek);
}

}  // namespace

int VirtualKeyOf(xkb_keysym_t sym, xkb_keysym_t plain, std::string_view keyName) {
  return key_places::VirtualKeyOf(sym, plain, keyName, WritesCharacter(plain));
}

int VirtualKey(xkb_state* state, std::uint32_t evdevCode) {
  if (!state) return 0;
  const xkb_keycode_t code = evdevCode + 8;
  const xkb_keysym_t sym = xkb_state_key_get_one_sym(state, code);
  const xkb_keysym_t* plain = nullptr;
  xkb_keymap* keymap = xkb_state_get_keymap(state);
  // Level 0 of the layout in force: with Shift held on A, `sym` is "A" while `plain` stays "a".
  const int count = xkb_keymap_key_get_syms_by_level(keymap, code, xkb_state_key_get_layout(state, code), 0, &plain);
  const char* name = xkb_keymap_key_get_name(keymap, code);
  // A string_view must not be built from null, so a nameless key passes "".
  return VirtualKeyOf(sym, count > 0 ? plain[0] : XKB_KEY_NoSymbol, name ? name : "");
}

int ShiftBits(xkb_state* state) {
  if (!state) return 0;
  auto active = [&](const char* name) {
    // A modifier the keymap lacks gives -1, which a bare truth test would take as held.
    return xkb_state_mod_name_is_active(state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
  };
  int bits = 0;
  if (active(XKB_MOD_NAME_SHIFT)) bits |= keys::kShiftBit;
  if (active(XKB_MOD_NAME_CTRL)) bits |= keys::kCtrlBit;
  if (active(XKB_MOD_NAME_ALT)) bits |= keys::kAltBit;
  return bits;
}

int ButtonBit(std::uint32_t evdevButton) {
  switch (evdevButton) {
    case BTN_LEFT:
      return keys::kLeftButton;
    case BTN_RIGHT:
      return keys::kRightButton;
    case BTN_MIDDLE:
      return keys::kMiddleButton;
    default:
      return 0;
  }
}

}  // namespace ui::wayland_keys
