#include "platform/x11/key_places.h"

#include <X11/keysym.h>

#include <array>

#include "platform/ui/keys.h"

namespace ui::key_places {

namespace {

// Keys by their place on the keyboard: runs of places whose codes follow one
// another, then single keys. The keypad digits are matched by place so that
// they play the board whether Num Lock is on or off.
struct PlaceRun {
  SDL_Scancode first, last;
  int firstKey;
};
constexpr PlaceRun kPlaceRuns[] = {
    {SDL_SCANCODE_A, SDL_SCANCODE_Z, keys::kA},
    {SDL_SCANCODE_1, SDL_SCANCODE_9, keys::kDigit1},
    {SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_9, keys::kNumpad1},
    {SDL_SCANCODE_F1, SDL_SCANCODE_F12, keys::kF1},
    {SDL_SCANCODE_F13, SDL_SCANCODE_F24, keys::kF13},
};

struct PlaceKey {
  SDL_Scancode place;
  int key;
};
constexpr PlaceKey kPlaceKeys[] = {
    {SDL_SCANCODE_0, keys::kDigit0},
    {SDL_SCANCODE_KP_0, keys::kNumpad0},
    {SDL_SCANCODE_RETURN, keys::kEnter},
    {SDL_SCANCODE_RETURN2, keys::kEnter},
    {SDL_SCANCODE_KP_ENTER, keys::kEnter},
    {SDL_SCANCODE_ESCAPE, keys::kEscape},
    {SDL_SCANCODE_SPACE, keys::kSpace},
    {SDL_SCANCODE_LEFT, keys::kLeft},
    {SDL_SCANCODE_UP, keys::kUp},
    {SDL_SCANCODE_RIGHT, keys::kRight},
    {SDL_SCANCODE_DOWN, keys::kDown},
    {SDL_SCANCODE_BACKSPACE, keys::kBackspace},
    {SDL_SCANCODE_TAB, keys::kTab},
    {SDL_SCANCODE_LSHIFT, keys::kShift},
    {SDL_SCANCODE_RSHIFT, keys::kShift},
    {SDL_SCANCODE_LCTRL, keys::kControl},
    {SDL_SCANCODE_RCTRL, keys::kControl},
    {SDL_SCANCODE_LALT, keys::kAlt},
    {SDL_SCANCODE_RALT, keys::kAlt},
    {SDL_SCANCODE_PAUSE, keys::kPause},
    {SDL_SCANCODE_CAPSLOCK, keys::kCapsLock},
    {SDL_SCANCODE_PAGEUP, keys::kPageUp},
    {SDL_SCANCODE_PAGEDOWN, keys::kPageDown},
    {SDL_SCANCODE_END, keys::kEnd},
    {SDL_SCANCODE_HOME, keys::kHome},
    {SDL_SCANCODE_PRINTSCREEN, keys::kPrintScreen},
    {SDL_SCANCODE_INSERT, keys::kInsert},
    {SDL_SCANCODE_DELETE, keys::kDelete},
    {SDL_SCANCODE_LGUI, keys::kLeftSystem},
    {SDL_SCANCODE_RGUI, keys::kRightSystem},
    {SDL_SCANCODE_APPLICATION, keys::kMenu},
    {SDL_SCANCODE_KP_MULTIPLY, keys::kNumpadMultiply},
    {SDL_SCANCODE_KP_PLUS, keys::kNumpadPlus},
    {SDL_SCANCODE_KP_MINUS, keys::kNumpadMinus},
    {SDL_SCANCODE_KP_PERIOD, keys::kNumpadPeriod},
    {SDL_SCANCODE_KP_DIVIDE, keys::kNumpadDivide},
    {SDL_SCANCODE_NUMLOCKCLEAR, keys::kNumLock},
    {SDL_SCANCODE_SCROLLLOCK, keys::kScrollLock},
    {SDL_SCANCODE_SEMICOLON, keys::kSemicolon},
    {SDL_SCANCODE_EQUALS, keys::kEquals},
    {SDL_SCANCODE_COMMA, keys::kComma},
    {SDL_SCANCODE_MINUS, keys::kMinus},
    {SDL_SCANCODE_PERIOD, keys::kPeriod},
    {SDL_SCANCODE_SLASH, keys::kSlash},
    {SDL_SCANCODE_GRAVE, keys::kGrave},
    {SDL_SCANCODE_LEFTBRACKET, keys::kLeftBracket},
    {SDL_SCANCODE_BACKSLASH, keys::kBackslash},
    {SDL_SCANCODE_NONUSHASH, keys::kBackslash},
    {SDL_SCANCODE_RIGHTBRACKET, keys::kRightBracket},
    {SDL_SCANCODE_APOSTROPHE, keys::kApostrophe},
    {SDL_SCANCODE_NONUSBACKSLASH, keys::kExtraBackslash},
};

// The two lists above as one table by place; 0 for a key the game never gets.
constexpr std::array<int, SDL_NUM_SCANCODES> kKeyOfPlace = [] {
  std::array<int, SDL_NUM_SCANCODES> table{};
  for (const PlaceRun& run : kPlaceRuns) {
    for (int place = run.first; place <= run.last; ++place) table[place] = run.firstKey + (place - run.first);
  }
  for (const PlaceKey& k : kPlaceKeys) table[k.place] = k.key;
  return table;
}();

// Keys by the keysym they give.
struct NamedKey {
  std::uint32_t sym;
  int key;
};
constexpr NamedKey kNamedKeys[] = {
    {XK_Escape, keys::kEscape},
    {XK_Return, keys::kEnter},
    {XK_KP_Enter, keys::kEnter},
    {XK_ISO_Enter, keys::kEnter},
    {XK_space, keys::kSpace},
    {XK_Tab, keys::kTab},
    {XK_ISO_Left_Tab, keys::kTab},
    {XK_BackSpace, keys::kBackspace},
    {XK_Left, keys::kLeft},
    {XK_Up, keys::kUp},
    {XK_Right, keys::kRight},
    {XK_Down, keys::kDown},
    {XK_Home, keys::kHome},
    {XK_End, keys::kEnd},
    {XK_Prior, keys::kPageUp},
    {XK_Next, keys::kPageDown},
    {XK_Insert, keys::kInsert},
    {XK_Delete, keys::kDelete},
    {XK_Pause, keys::kPause},
    {XK_Print, keys::kPrintScreen},
    {XK_Caps_Lock, keys::kCapsLock},
    {XK_Num_Lock, keys::kNumLock},
    {XK_Scroll_Lock, keys::kScrollLock},
    {XK_Shift_L, keys::kShift},
    {XK_Shift_R, keys::kShift},
    {XK_Control_L, keys::kControl},
    {XK_Control_R, keys::kControl},
    {XK_Alt_L, keys::kAlt},
    {XK_Alt_R, keys::kAlt},
    {XK_ISO_Level3_Shift, keys::kAlt},  // AltGr, where the right Alt is
    {XK_Super_L, keys::kLeftSystem},
    {XK_Super_R, keys::kRightSystem},
    {XK_Menu, keys::kMenu},
    // The keypad: its digits with Num Lock on and the keys they are with it
    // off play the same cells.
    {XK_KP_Insert, keys::kNumpad0},
    {XK_KP_End, keys::kNumpad0 + 1},
    {XK_KP_Down, keys::kNumpad0 + 2},
    {XK_KP_Next, keys::kNumpad0 + 3},
    {XK_KP_Left, keys::kNumpad0 + 4},
    {XK_KP_Begin, keys::kNumpad0 + 5},
    {XK_KP_Right, keys::kNumpad0 + 6},
    {XK_KP_Home, keys::kNumpad0 + 7},
    {XK_KP_Up, keys::kNumpad0 + 8},
    {XK_KP_Prior, keys::kNumpad0 + 9},
    {XK_KP_Delete, keys::kNumpadPeriod},
    {XK_KP_Decimal, keys::kNumpadPeriod},
    {XK_KP_Separator, keys::kNumpadPeriod},
    {XK_KP_Multiply, keys::kNumpadMultiply},
    {XK_KP_Add, keys::kNumpadPlus},
    {XK_KP_Subtract, keys::kNumpadMinus},
    {XK_KP_Divide, keys::kNumpadDivide},
};

int Named(std::uint32_t sym) {
  if (sym >= XK_KP_0 && sym <= XK_KP_9) return keys::kNumpad0 + static_cast<int>(sym - XK_KP_0);
  if (sym >= XK_F1 && sym <= XK_F24) return keys::kF1 + static_cast<int>(sym - XK_F1);
  for (const NamedKey& k : kNamedKeys) {
    if (k.sym == sym) return k.key;
  }
  return 0;
}

// The character keys' places: the name the keymap gives each key of the
// main block that writes a character (xkeyboard-config's names, which every
// compositor's keymap for a real keyboard uses, whatever its codes), and
// SDL's name for the same place (the USB usage that the table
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

}  // namespace

int VirtualKeyByPlace(SDL_Scancode code) { return code >= 0 && code < SDL_NUM_SCANCODES ? kKeyOfPlace[code] : 0; }

int VirtualKeyOf(std::uint32_t sym, std::uint32_t plain, std::string_view keyName, bool plainWrites) {
  if (const int key = Named(sym)) return key;
  if (const int key = Named(plain)) return key;
  // Letters follow the layout (A is where the layout puts A), and so do
  // the main row's digits where the layout gives digits there.
  if (plain >= XK_a && plain <= XK_z) return keys::kA + static_cast<int>(plain - XK_a);
  if (plain >= XK_A && plain <= XK_Z) return keys::kA + static_cast<int>(plain - XK_A);
  if (plain >= XK_0 && plain <= XK_9) return keys::kDigit0 + static_cast<int>(plain - XK_0);
  // Every other character key by its place: the digits of a French
  // keyboard's main row, the letters of a layout without Latin letters. A
  // letter's place that the layout gives to punctuation (Dvorak's quote
  // where Q is) is no letter at all.
  const SDL_Scancode place = PlaceNamed(keyName);
  if (place == SDL_SCANCODE_UNKNOWN || !plainWrites) return 0;
  const bool letterPlace = place >= SDL_SCANCODE_A && place <= SDL_SCANCODE_Z;
  if (letterPlace && plain < 0x80) return 0;
  return VirtualKeyByPlace(place);
}

}  // namespace ui::key_places
