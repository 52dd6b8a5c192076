#pragma once
// The frame of the game's picture boxes: sunken steel, lit from the top left,
// that sits quietly on the game's black screens.

#include "platform/ui/element.h"

namespace screens {

inline constexpr ui::SunkenFrame kSteelFrame{0xFF3A4150u, 0xFF8A94A8u, 0xFF1C2028u, 0xFF4C5566u};

}  // namespace screens
