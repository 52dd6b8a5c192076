#include "platform/sdl/sdl_keys.h"

#include <array>

#include "platform/ui/keys.h"

namespace ui::sdl_keys {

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

}  // namespace

int VirtualKeyByPlace(SDL_Scancode code) { return code >= 0 && code < SDL_NUM_SCANCODES ? kKeyOfPlace[code] : 0; }

// Letters follow the keyboard layout (A is where the layout puts A); every
// other key goes by place, and so do the letters of a layout without Latin
// letters. A letter's place that the layout gives to punctuation (Dvorak's
// quote where Q is) is no letter at all.
int VirtualKey(const SDL_Keysym& key) {
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return keys::kA + (key.sym - SDLK_a);
  const bool letterPlace = key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z;
  if (letterPlace && key.sym < 0x80) return 0;
  return VirtualKeyByPlace(key.scancode);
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
