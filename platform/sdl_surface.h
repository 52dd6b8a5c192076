#pragma once
// Copies an SDL surface of any format into an ARGB bitmap (empty on failure).

#include <SDL.h>

#include "platform/bitmap.h"

namespace ui {

Bitmap BitmapFromSurface(SDL_Surface* surface);

}  // namespace ui
