#include "platform/sdl_library/sdl_library.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace sdl {

namespace {

// Finds `name` in `handle` as a function of `function`'s type.
template <typename Function>
bool Find(void* handle, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  return function != nullptr;
}

// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument names a function and a member, not a value
#define SDL_LIBRARY_FIND(name) \
  if (missing.empty() && !Find(handle, #name, found.name)) missing = #name;

struct Loaded {
  Library library;
  bool ok = false;
};

Loaded LoadOnce() {
  Loaded loaded;
  const char* other = std::getenv(kLibraryVariable);
  const char* file = other && *other ? other : kSoname;
  const std::string failed = Open(file, loaded.library);
  loaded.ok = failed.empty();
  if (!loaded.ok) {
    std::fprintf(stderr, "%s: playing without sound and gamepads: %s\n", program_invocation_short_name, failed.c_str());
  }
  return loaded;
}

const Loaded& State() {
  static const Loaded loaded = LoadOnce();
  return loaded;
}

}  // namespace

std::string Open(const char* file, Library& library) {
  // Not unloaded: SDL keeps threads and thread-local state of its own.
  void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    return why ? why : std::string(file) + ": cannot be loaded";
  }
  Library found;
  std::string missing;
  SDL_LIBRARY_FUNCTIONS(SDL_LIBRARY_FIND)
  if (!missing.empty()) return std::string(file) + " has no " + missing;
  library = found;
  return {};
}

bool Load() { return State().ok; }

const Library& Lib() { return State().library; }

}  // namespace sdl
