#include "platform/wayland/wayland_keys.h"

#include <linux/input-event-codes.h>

#include <string_view>

#include "platform/sdl/sdl_keys.h"
#include "platform/ui/keys.h"

namespace ui::wayland_keys {

namespace {

// Keys by the keysym they give.
struct NamedKey {
  xkb_keysym_t sym;
  int key;
};
constexpr NamedKey kNamedKeys[] = {
    {XKB_KEY_Escape, keys::kEscape},
    {XKB_KEY_Return, keys::kEnter},
    {XKB_KEY_KP_Enter, keys::kEnter},
    {XKB_KEY_ISO_Enter, keys::kEnter},
    {XKB_KEY_space, keys::kSpace},
    {XKB_KEY_Tab, keys::kTab},
    {XKB_KEY_ISO_Left_Tab, keys::kTab},
    {XKB_KEY_BackSpace, keys::kBackspace},
    {XKB_KEY_Left, keys::kLeft},
    {XKB_KEY_Up, keys::kUp},
    {XKB_KEY_Right, keys::kRight},
    {XKB_KEY_Down, keys::kDown},
    {XKB_KEY_Home, keys::kHome},
    {XKB_KEY_End, keys::kEnd},
    {XKB_KEY_Prior, keys::kPageUp},
    {XKB_KEY_Next, keys::kPageDown},
    {XKB_KEY_Insert, keys::kInsert},
    {XKB_KEY_Delete, keys::kDelete},
    {XKB_KEY_Pause, keys::kPause},
    {XKB_KEY_Print, keys::kPrintScreen},
    {XKB_KEY_Caps_Lock, keys::kCapsLock},
    {XKB_KEY_Num_Lock, keys::kNumLock},
    {XKB_KEY_Scroll_Lock, keys::kScrollLock},
    {XKB_KEY_Shift_L, keys::kShift},
    {XKB_KEY_Shift_R, keys::kShift},
    {XKB_KEY_Control_L, keys::kControl},
    {XKB_KEY_Control_R, keys::kControl},
    {XKB_KEY_Alt_L, keys::kAlt},
    {XKB_KEY_Alt_R, keys::kAlt},
    {XKB_KEY_ISO_Level3_Shift, keys::kAlt},  // AltGr, where the right Alt is
    {XKB_KEY_Super_L, keys::kLeftSystem},
    {XKB_KEY_Super_R, keys::kRightSystem},
    {XKB_KEY_Menu, keys::kMenu},
    // The keypad: its digits with Num Lock on and the keys they are with it
    // off play the same cells.
    {XKB_KEY_KP_Insert, keys::kNumpad0},
    {XKB_KEY_KP_End, keys::kNumpad0 + 1},
    {XKB_KEY_KP_Down, keys::kNumpad0 + 2},
    {XKB_KEY_KP_Next, keys::kNumpad0 + 3},
    {XKB_KEY_KP_Left, keys::kNumpad0 + 4},
    {XKB_KEY_KP_Begin, keys::kNumpad0 + 5},
    {XKB_KEY_KP_Right, keys::kNumpad0 + 6},
    {XKB_KEY_KP_Home, keys::kNumpad0 + 7},
    {XKB_KEY_KP_Up, keys::kNumpad0 + 8},
    {XKB_KEY_KP_Prior, keys::kNumpad0 + 9},
    {XKB_KEY_KP_Delete, keys::kNumpadPeriod},
    {XKB_KEY_KP_Decimal, keys::kNumpadPeriod},
    {XKB_KEY_KP_Separator, keys::kNumpadPeriod},
    {XKB_KEY_KP_Multiply, keys::kNumpadMultiply},
    {XKB_KEY_KP_Add, keys::kNumpadPlus},
    {XKB_KEY_KP_Subtract, keys::kNumpadMinus},
    {XKB_KEY_KP_Divide, keys::kNumpadDivide},
};

int Named(xkb_keysym_t sym) {
  if (sym >= XKB_KEY_KP_0 && sym <= XKB_KEY_KP_9) return keys::kNumpad0 + static_cast<int>(sym - XKB_KEY_KP_0);
  if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F24) return keys::kF1 + static_cast<int>(sym - XKB_KEY_F1);
  for (const NamedKey& k : kNamedKeys) {
    if (k.sym == sym) return k.key;
  }
  return 0;
}

// The character keys' places: the name the keymap gives each key of the
// main block that writes a character (xkeyboard-config's names, which every
// compositor's keymap for a real keyboard uses, whatever its codes), and
// SDL's name for the same place (the USB usage that the SDL backend's table
// of places is kept by). A virtual keyboard's keys, named otherwise, have no
// place.
struct Place {
  const char* name;
  SDL_Scancode place;
};
constexpr Place kCharacterPlaces[] = {
    {"TLDE", SDL_SCANCODE_GRAVE},
    {"AE01", SDL_SCANCODE_1},
    {"AE02", SDL_SCANCODE_2},
    {"AE03", SDL_SCANCODE_3},
    {"AE04", SDL_SCANCODE_4},
    {"AE05", SDL_SCANCODE_5},
    {"AE06", SDL_SCANCODE_6},
    {"AE07", SDL_SCANCODE_7},
    {"AE08", SDL_SCANCODE_8},
    {"AE09", SDL_SCANCODE_9},
    {"AE10", SDL_SCANCODE_0},
    {"AE11", SDL_SCANCODE_MINUS},
    {"AE12", SDL_SCANCODE_EQUALS},
    {"AD01", SDL_SCANCODE_Q},
    {"AD02", SDL_SCANCODE_W},
    {"AD03", SDL_SCANCODE_E},
    {"AD04", SDL_SCANCODE_R},
    {"AD05", SDL_SCANCODE_T},
    {"AD06", SDL_SCANCODE_Y},
    {"AD07", SDL_SCANCODE_U},
    {"AD08", SDL_SCANCODE_I},
    {"AD09", SDL_SCANCODE_O},
    {"AD10", SDL_SCANCODE_P},
    {"AD11", SDL_SCANCODE_LEFTBRACKET},
    {"AD12", SDL_SCANCODE_RIGHTBRACKET},
    {"AC01", SDL_SCANCODE_A},
    {"AC02", SDL_SCANCODE_S},
    {"AC03", SDL_SCANCODE_D},
    {"AC04", SDL_SCANCODE_F},
    {"AC05", SDL_SCANCODE_G},
    {"AC06", SDL_SCANCODE_H},
    {"AC07", SDL_SCANCODE_J},
    {"AC08", SDL_SCANCODE_K},
    {"AC09", SDL_SCANCODE_L},
    {"AC10", SDL_SCANCODE_SEMICOLON},
    {"AC11", SDL_SCANCODE_APOSTROPHE},
    {"BKSL", SDL_SCANCODE_BACKSLASH},
    {"AB01", SDL_SCANCODE_Z},
    {"AB02", SDL_SCANCODE_X},
    {"AB03", SDL_SCANCODE_C},
    {"AB04", SDL_SCANCODE_V},
    {"AB05", SDL_SCANCODE_B},
    {"AB06", SDL_SCANCODE_N},
    {"AB07", SDL_SCANCODE_M},
    {"AB08", SDL_SCANCODE_COMMA},
    {"AB09", SDL_SCANCODE_PERIOD},
    {"AB10", SDL_SCANCODE_SLASH},
    {"LSGT", SDL_SCANCODE_NONUSBACKSLASH},
};

SDL_Scancode PlaceNamed(std::string_view name) {
  for (const Place& p : kCharacterPlaces) {
    if (name == p.name) return p.place;
  }
  return SDL_SCANCODE_UNKNOWN;
}

// A keysym that writes something: a character, or a dead key's accent.
bool WritesCharacter(xkb_keysym_t sym) {
  return xkb_keysym_to_utf32(sym) >= 0x20 || (sym >= XKB_KEY_dead_grave && sym <= XKB_KEY_dead_greek);
}

}  // namespace

int VirtualKeyOf(xkb_keysym_t sym, xkb_keysym_t plain, std::string_view keyName) {
  if (const int key = Named(sym)) return key;
  if (const int key = Named(plain)) return key;
  // Letters follow the layout (A is where the layout puts A), and so do
  // the main row's digits where the layout gives digits there.
  if (plain >= XKB_KEY_a && plain <= XKB_KEY_z) return keys::kA + static_cast<int>(plain - XKB_KEY_a);
  if (plain >= XKB_KEY_A && plain <= XKB_KEY_Z) return keys::kA + static_cast<int>(plain - XKB_KEY_A);
  if (plain >= XKB_KEY_0 && plain <= XKB_KEY_9) return keys::kDigit0 + static_cast<int>(plain - XKB_KEY_0);
  // Every other character key by its place: the digits of a French
  // keyboard's main row, the letters of a layout without Latin letters. A
  // letter's place that the layout gives to punctuation (Dvorak's quote
  // where Q is) is no letter at all.
  const SDL_Scancode place = PlaceNamed(keyName);
  if (place == SDL_SCANCODE_UNKNOWN || !WritesCharacter(plain)) return 0;
  const bool letterPlace = place >= SDL_SCANCODE_A && place <= SDL_SCANCODE_Z;
  if (letterPlace && plain < 0x80) return 0;
  return sdl_keys::VirtualKeyByPlace(place);
}

int VirtualKey(xkb_state* state, std::uint32_t evdevCode) {
  if (!state) return 0;
  const xkb_keycode_t code = evdevCode + 8;
  const xkb_keysym_t sym = xkb_state_key_get_one_sym(state, code);
  const xkb_keysym_t* plain = nullptr;
  xkb_keymap* keymap = xkb_state_get_keymap(state);
  const int count = xkb_keymap_key_get_syms_by_level(keymap, code, xkb_state_key_get_layout(state, code), 0, &plain);
  const char* name = xkb_keymap_key_get_name(keymap, code);
  return VirtualKeyOf(sym, count > 0 ? plain[0] : XKB_KEY_NoSymbol, name ? name : "");
}

int ShiftBits(xkb_state* state) {
  if (!state) return 0;
  auto active = [&](const char* name) {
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
