#pragma once
// A sound server's client library, loaded at run time when the first clip
// wants it: the game links neither, so that a game without the server
// never maps it. Each library lists its functions once, as a list macro
// that takes the macro to apply to each name:
//
//   #define PULSE_FUNCTIONS(F) F(pa_mainloop_new) F(pa_mainloop_run)
//   struct Library {
//     void* handle = nullptr;
//     PULSE_FUNCTIONS(LIBRARY_FUNCTION)
//     bool Load() { return LoadLibrary("libpulse.so.0", handle, [&](bool& all) { PULSE_FUNCTIONS(LIBRARY_FIND) }); }
//   };

#include <dlfcn.h>

namespace ui {

// Finds `name` in `handle` as a function of `function`'s type.
template <typename Function>
bool FindFunction(void* handle, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  return function != nullptr;
}

// Opens `file` and runs `findAll(all)`, which clears `all` when a function
// is missing. The library stays loaded: the threads and state it sets up
// expect it.
template <typename FindAll>
bool LoadLibrary(const char* file, void*& handle, FindAll findAll) {
  handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return false;
  bool all = true;
  findAll(all);
  return all;
}

}  // namespace ui

// NOLINTBEGIN(bugprone-macro-parentheses): the argument names a function and a member, not a value
#define LIBRARY_FUNCTION(name) decltype(&::name) name = nullptr;
#define LIBRARY_FIND(name) all = ::ui::FindFunction(handle, #name, name) && all;
// NOLINTEND(bugprone-macro-parentheses)
