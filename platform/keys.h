#pragma once
// Key codes and shift bits as the game's handlers receive them: the classic
// desktop virtual-key codes, independent of the keyboard layout.

namespace ui::keys {

constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kSpace = 32;
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kDown = 40;
constexpr int kDigit0 = 48;  // main row digits 0..9 are 48..57
constexpr int kA = 65;       // letters A..Z are 65..90
constexpr int kNumpad0 = 96; // keypad digits 0..9 are 96..105 (Num Lock on)
constexpr int kF1 = 112;     // F1..F12 are 112..123
constexpr int kF2 = 113;
constexpr int kF3 = 114;
constexpr int kF4 = 115;
constexpr int kF5 = 116;
constexpr int kF6 = 117;
constexpr int kF7 = 118;
constexpr int kF8 = 119;
constexpr int kF9 = 120;
constexpr int kF10 = 121;

// Shift-state bits passed with every key and mouse event.
constexpr int kShiftBit = 1;
constexpr int kCtrlBit = 2;
constexpr int kAltBit = 4;

// Mouse buttons as passed to MouseDown/MouseUp/MouseMove.
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
constexpr int kMiddleButton = 4;

}  // namespace ui::keys
