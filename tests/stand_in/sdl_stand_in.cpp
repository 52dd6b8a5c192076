// A stand-in for SDL that the game cannot use, for the tests of a game
// without SDL: it has every function the game calls, each doing nothing,
// but one, which its build names away with a definition
// (`-DSDL_InitSubSystem=left_out`).

#include "platform/sdl_library/sdl_functions.h"

#define SDL_STAND_IN(name) \
  extern "C" void name() {}
SDL_LIBRARY_FUNCTIONS(SDL_STAND_IN)
