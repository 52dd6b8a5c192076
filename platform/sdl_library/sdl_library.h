#pragma once
// SDL, loaded at run time by the first part of the game that needs it (the
// sound's start, the gamepads' look-up, both after the first frame), so that
// starting the game costs no loading of SDL and the many libraries it
// brings. The functions are those of sdl_functions.h, called through
// `sdl::Lib()`; the types and constants still come from SDL's headers. When
// SDL cannot be loaded, or lacks one of them, the game says so in one line
// and plays on silent and without gamepads.

#include <SDL.h>

#include <string>

#include "platform/sdl_library/sdl_functions.h"

namespace sdl {

// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument names a function and a member, not a value
#define SDL_LIBRARY_MEMBER(name) decltype(&::name) name = nullptr;

struct Library {
  SDL_LIBRARY_FUNCTIONS(SDL_LIBRARY_MEMBER)
};

// The library's name, which the system finds as it finds the libraries a
// program links.
inline constexpr const char* kSoname = "libSDL2-2.0.so.0";
// The environment variable that names another file to load instead (the
// tests' stand-ins for a library that is missing or lacks a function).
inline constexpr const char* kLibraryVariable = "TICTACTOE_SDL_LIBRARY";

// Opens `file` and finds every function in it. Returns what failed (the
// loader's message, or the first function missing), or nothing when all
// were found; `library` is then filled. The file stays loaded either way.
std::string Open(const char* file, Library& library);

// Loads SDL the first time it is called, from any thread; true from then on
// if every function was found. The first failure is said on stderr once.
bool Load();

// The functions, once Load() returned true (null before, or when it failed).
const Library& Lib();

}  // namespace sdl
