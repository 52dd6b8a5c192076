#pragma once
// Key codes and shift bits as the game's handlers receive them: the classic
// desktop virtual-key codes, independent of the keyboard layout. Every key
// the desktop backends pass on is named here.

namespace ui::keys {

constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEnter = 13;
constexpr int kShift = 16;
constexpr int kControl = 17;
constexpr int kAlt = 18;
constexpr int kPause = 19;
constexpr int kCapsLock = 20;
constexpr int kEscape = 27;
constexpr int kSpace = 32;
constexpr int kPageUp = 33;
constexpr int kPageDown = 34;
constexpr int kEnd = 35;
constexpr int kHome = 36;
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kDown = 40;
constexpr int kPrintScreen = 44;
constexpr int kInsert = 45;
constexpr int kDelete = 46;
constexpr int kDigit0 = 48;  // main row digits 0..9 are 48..57
constexpr int kDigit1 = 49;
constexpr int kA = 65;           // letters A..Z are 65..90
constexpr int kLeftSystem = 91;  // the keys with the system's logo
constexpr int kRightSystem = 92;
constexpr int kMenu = 93;     // the context-menu key
constexpr int kNumpad0 = 96;  // keypad digits 0..9 are 96..105 (Num Lock on)
constexpr int kNumpad1 = 97;
constexpr int kNumpadMultiply = 106;
constexpr int kNumpadPlus = 107;
constexpr int kNumpadMinus = 109;
constexpr int kNumpadPeriod = 110;
constexpr int kNumpadDivide = 111;
constexpr int kF1 = 112;  // F1..F24 are 112..135
constexpr int kF2 = 113;
constexpr int kF3 = 114;
constexpr int kF4 = 115;
constexpr int kF5 = 116;
constexpr int kF6 = 117;
constexpr int kF7 = 118;
constexpr int kF8 = 119;
constexpr int kF9 = 120;
constexpr int kF10 = 121;
constexpr int kF13 = 124;
constexpr int kNumLock = 144;
constexpr int kScrollLock = 145;
// Punctuation by its place on a US keyboard.
constexpr int kSemicolon = 186;
constexpr int kEquals = 187;
constexpr int kComma = 188;
constexpr int kMinus = 189;
constexpr int kPeriod = 190;
constexpr int kSlash = 191;
constexpr int kGrave = 192;
constexpr int kLeftBracket = 219;
constexpr int kBackslash = 220;
constexpr int kRightBracket = 221;
constexpr int kApostrophe = 222;
constexpr int kExtraBackslash = 226;  // the key left of Z on ISO keyboards

// Shift-state bits passed with every key and mouse event.
constexpr int kShiftBit = 1;
constexpr int kCtrlBit = 2;
constexpr int kAltBit = 4;

// Mouse buttons as passed to MouseDown/MouseUp/MouseMove.
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
constexpr int kMiddleButton = 4;

}  // namespace ui::keys
