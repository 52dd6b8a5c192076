#pragma once
// How ctest runs a test, declared beside the test: the labels it carries
// (`ctest -L timing`), the resource it takes turns with, whether it runs
// alone, how long it may take and how early a fresh run starts it. A test
// program lists its tests with their lanes for ctest when it is built
// (lanes_main.cpp); a lane that names no test fails that build, so a renamed
// test cannot lose its lane unseen.
//
//   TEST_LANE(X11Smoke, lanes::SharedDisplay());                 every X11Smoke test
//   TEST_LANE_OF(X11Smoke, WaitInputReturns..., lanes::Timing()); one test

namespace lanes {

struct Lane {
  const char* labels = "";  // extra labels, ";" between them
  const char* shares = "";  // a resource the tests take turns with
  bool alone = false;       // nothing runs beside it
  int timeoutS = 0;         // 0: the program's own
  int cost = 0;             // about its seconds on two cores: higher starts earlier
};

// Times what it sees or hears and holds a band: runs alone, label timing.
constexpr Lane Timing() { return {.labels = "timing", .alone = true}; }
// Opens windows on the display the whole run shares (xvfb-run's).
constexpr Lane SharedDisplay() { return {.shares = "x_display"}; }
// Starts a desktop of its own and plays a long while: started early, and
// given longer before a hang fails it.
constexpr Lane Long(int timeoutS, int cost) { return {.timeoutS = timeoutS, .cost = cost}; }

// Records the lane of `suite`'s test `test` (all its tests when `test` is
// empty). For a parameterised suite `suite` is the fixture's name, without
// the instantiation's prefix.
bool Declare(const char* suite, const char* test, const Lane& lane);

}  // namespace lanes

#define TEST_LANE(suite, ...) \
  [[maybe_unused]] static const bool kLaneOf_##suite = ::lanes::Declare(#suite, "", __VA_ARGS__)
#define TEST_LANE_OF(suite, test, ...) \
  [[maybe_unused]] static const bool kLaneOf_##suite##_##test = ::lanes::Declare(#suite, #test, __VA_ARGS__)
