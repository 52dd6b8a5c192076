// The loader that finds SDL at run time: the library on the machine, with
// every function the game calls, and the same functions this program links
// (a library opened again is the one already loaded); a file that is not
// there, and stand-ins lacking the first and the last function listed, each
// said by what failed and leaving nothing half found.

#include "platform/sdl_library/sdl_library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument names a function and a member, not a value
#define SDL_LIBRARY_COUNT_FOUND(name) found += library.name != nullptr ? 1 : 0;
#define SDL_LIBRARY_COUNT_ALL(name) ++all;

int Found(const sdl::Library& library) {
  int found = 0;
  SDL_LIBRARY_FUNCTIONS(SDL_LIBRARY_COUNT_FOUND)
  return found;
}

int All() {
  int all = 0;
  SDL_LIBRARY_FUNCTIONS(SDL_LIBRARY_COUNT_ALL)
  return all;
}

TEST(SdlLibraryTest, TheMachinesSdlHasEveryFunctionAndIsTheOneLinked) {
  sdl::Library library;
  ASSERT_EQ(sdl::Open(sdl::kSoname, library), "");
  EXPECT_EQ(Found(library), All());
  EXPECT_EQ(library.SDL_InitSubSystem, &::SDL_InitSubSystem);
  EXPECT_EQ(library.SDL_GameControllerGetAxisFromString, &::SDL_GameControllerGetAxisFromString);
  // The loader the game's parts share: loaded once, from any of them.
  ASSERT_TRUE(sdl::Load());
  EXPECT_EQ(sdl::Lib().SDL_PeepEvents, &::SDL_PeepEvents);
}

TEST(SdlLibraryTest, ALibraryThatIsMissingOrLacksAFunctionIsSaidAndLeavesNothingFound) {
  const std::string standIns = TICTACTOE_SDL_STAND_INS;
  const struct {
    std::string file;
    std::string said;
  } cases[] = {
      {standIns + "/no-such-library.so", standIns + "/no-such-library.so: cannot open shared object file"},
      {standIns + "/sdl_lacking_SDL_InitSubSystem.so",
       standIns + "/sdl_lacking_SDL_InitSubSystem.so has no SDL_InitSubSystem"},
      {standIns + "/sdl_lacking_SDL_GameControllerGetAxisFromString.so",
       standIns + "/sdl_lacking_SDL_GameControllerGetAxisFromString.so has no SDL_GameControllerGetAxisFromString"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    sdl::Library library;
    const std::string said = sdl::Open(c.file.c_str(), library);
    EXPECT_TRUE(said.starts_with(c.said)) << said;
    EXPECT_EQ(Found(library), 0);
  }
}

}  // namespace
