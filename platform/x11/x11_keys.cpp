// A key's code from the X server's keymap: the keysym it gives in the
// keyboard's state (the keypad's with Num Lock on or off), the one it gives
// without modifiers, and the keymap's name for its place (XKB's key names,
// whatever the server's keycodes), through the shared table of places.

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <string_view>

#include "platform/ui/keys.h"
#include "platform/x11/key_places.h"
#include "platform/x11/x11_backend_impl.h"

namespace ui {

namespace {

// A keysym that writes something: a Latin-1 character, one of the older
// character sets' (Latin-2 to Hebrew, Thai, Korean, the currency signs), a
// Unicode one, or a dead key's accent.
bool WritesCharacter(KeySym sym) {
  if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) return true;
  if ((sym >= 0x1A1 && sym <= 0xEFF) || (sym >= 0x13BC && sym <= 0x13BE) || (sym >= 0x20A0 && sym <= 0x20AC)) {
    return true;
  }
  if (sym >= 0x1000020 && sym <= 0x110FFFF) return sym < 0x100007F || sym > 0x100009F;
  return sym >= XK_dead_grave && sym <= XK_dead_greek;
}

}  // namespace

// The names of every key the keymap has (one round trip); none without XKB.
void X11Backend::Impl::ReadKeyNames() {
  keyNamesRead = true;
  keyNames.clear();
  XkbDescPtr keymap = XkbGetMap(display, 0, XkbUseCoreKbd);
  if (!keymap) return;
  if (XkbGetNames(display, XkbKeyNamesMask, keymap) == Success && keymap->names && keymap->names->keys) {
    keyNames.resize(static_cast<std::size_t>(keymap->max_key_code) + 1);
    for (int code = keymap->min_key_code; code <= keymap->max_key_code; ++code) {
      const char* name = keymap->names->keys[code].name;
      std::copy(name, name + XkbKeyNameLength, keyNames[static_cast<std::size_t>(code)].begin());
    }
  }
  XkbFreeKeyboard(keymap, 0, True);
}

int X11Backend::Impl::VirtualKey(const XKeyEvent& key) {
  if (!keyNamesRead) ReadKeyNames();
  KeySym sym = NoSymbol;
  unsigned consumed = 0;
  XkbLookupKeySym(display, static_cast<KeyCode>(key.keycode), key.state, &consumed, &sym);
  const KeySym plain = XkbKeycodeToKeysym(display, static_cast<KeyCode>(key.keycode),
                                          static_cast<int>(XkbGroupForCoreState(key.state)), 0);
  std::string_view name;
  if (key.keycode < keyNames.size()) {
    const std::array<char, 4>& n = keyNames[key.keycode];
    name = std::string_view(n.data(), n.size());
    name = name.substr(0, name.find('\0'));
  }
  return key_places::VirtualKeyOf(static_cast<std::uint32_t>(sym), static_cast<std::uint32_t>(plain), name,
                                  WritesCharacter(plain));
}

int X11Backend::Impl::ShiftBits(unsigned state) {
  int bits = 0;
  if (state & ShiftMask) bits |= keys::kShiftBit;
  if (state & ControlMask) bits |= keys::kCtrlBit;
  if (state & Mod1Mask) bits |= keys::kAltBit;
  return bits;
}

int X11Backend::Impl::ButtonBit(unsigned button) {
  switch (button) {
    case Button1:
      return keys::kLeftButton;
    case Button2:
      return keys::kMiddleButton;
    case Button3:
      return keys::kRightButton;
    default:
      return 0;
  }
}

int X11Backend::Impl::HeldButtons(unsigned state) {
  int bits = 0;
  if (state & Button1Mask) bits |= keys::kLeftButton;
  if (state & Button2Mask) bits |= keys::kMiddleButton;
  if (state & Button3Mask) bits |= keys::kRightButton;
  return bits;
}

}  // namespace ui
