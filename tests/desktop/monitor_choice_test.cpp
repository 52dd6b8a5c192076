// Which monitor the game's window takes: a new window the monitor under the
// pointer, a moved window the monitor holding most of it.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/x11/x11_monitors.h"

namespace {

using ui::x11::Area;
using ui::x11::Monitor;
using ui::x11::ScreenPoint;

// Two 1920 x 1080 side by side, the right one primary; 1600 x 900 left of
// 1920 x 1440, primary right; the same, primary left; mirrored.
const std::vector<Monitor> kEqual = {{{1920, 0, 1920, 1080}, true}, {{0, 0, 1920, 1080}, false}};
// The heights differ, so the strip at x 0 to 1599, y 900 to 1439 belongs to neither monitor; the
// cases for the nearest monitor rely on it.
const std::vector<Monitor> kMixed = {{{1600, 0, 1920, 1440}, true}, {{0, 0, 1600, 900}, false}};
const std::vector<Monitor> kMixedLeftPrimary = {{{0, 0, 1600, 900}, true}, {{1600, 0, 1920, 1440}, false}};
const std::vector<Monitor> kNoPrimary = {{{0, 0, 1600, 900}, false}, {{1600, 0, 1920, 1440}, false}};
// The primary comes second here, so expecting index 0 shows that list order, not the primary flag,
// decides between monitors that share an area.
const std::vector<Monitor> kMirrored = {{{0, 0, 1920, 1080}, false}, {{0, 0, 1920, 1080}, true}};

struct NewWindowCase {
  const char* name;
  const std::vector<Monitor>* monitors;
  std::optional<ScreenPoint> pointer;
  // Index into `monitors`, not a screen position; -1 when the list is empty.
  int chosen;
};

// A pointer outside every monitor still counts: the nearest one is taken before the primary is
// considered. On kMixed, (800, 1300) is about 400 rows below the small monitor but 800 columns
// from the large one, so 1; (1590, 1300) is only 10 columns from the large one, so 0.
TEST(MonitorChoice, ANewWindowTakesTheMonitorUnderThePointerElseThePrimary) {
  const std::vector<Monitor> none;
  const NewWindowCase cases[] = {
      {"equal, pointer right", &kEqual, ScreenPoint{2500, 500}, 0},
      {"equal, pointer left", &kEqual, ScreenPoint{100, 1000}, 1},
      {"equal, pointer on the first column of the right", &kEqual, ScreenPoint{1920, 0}, 0},
      {"equal, pointer on the last column of the left", &kEqual, ScreenPoint{1919, 1079}, 1},
      {"mixed, pointer right", &kMixed, ScreenPoint{3000, 1400}, 0},
      {"mixed, pointer left", &kMixed, ScreenPoint{10, 10}, 1},
      {"mixed, primary left, pointer right", &kMixedLeftPrimary, ScreenPoint{1600, 700}, 1},
      {"mixed, pointer below the small monitor: the nearest", &kMixed, ScreenPoint{800, 1300}, 1},
      {"mixed, pointer below the small monitor, at the large one's edge", &kMixed, ScreenPoint{1590, 1300}, 0},
      {"pointer not read: the primary", &kMixed, std::nullopt, 0},
      {"pointer not read, primary left", &kMixedLeftPrimary, std::nullopt, 0},
      {"pointer not read, no primary: the first", &kNoPrimary, std::nullopt, 0},
      {"mirrored: the first under the pointer", &kMirrored, ScreenPoint{5, 5}, 0},
      {"no monitors", &none, ScreenPoint{5, 5}, -1},
      {"no monitors, no pointer", &none, std::nullopt, -1},
  };
  for (const NewWindowCase& c : cases) {
    EXPECT_EQ(ui::x11::MonitorForNewWindow(*c.monitors, c.pointer), c.chosen) << c.name;
  }
}

struct MovedWindowCase {
  const char* name;
  const std::vector<Monitor>* monitors;
  // Left, top, width and height in the monitors' shared coordinates; it may start at a negative x
  // or span both monitors.
  Area window;
  int holding;
};

// Shares are compared by overlapping area. On kMixed, a 1920 x 1440 window at the origin covers
// 1600 x 900 = 1,440,000 pixels of the small monitor and 320 x 1440 = 460,800 of the large one, so
// 1. With no overlap, distance from the window's middle decides.
TEST(MonitorChoice, AMovedWindowFollowsTheMonitorHoldingMostOfIt) {
  const std::vector<Monitor> none;
  const MovedWindowCase cases[] = {
      {"covering the right one", &kEqual, {1920, 0, 1920, 1080}, 0},
      {"moved to the left one, its old size", &kMixed, {0, 0, 1920, 1440}, 1},
      {"mostly right", &kEqual, {1000, 0, 1920, 1080}, 0},
      {"mostly left", &kEqual, {-100, 0, 1920, 1080}, 1},
      {"half and half: the first", &kEqual, {960, 0, 1920, 1080}, 0},
      {"the small one's size on the large one", &kMixed, {1700, 100, 1600, 900}, 0},
      {"covering both: the larger share", &kMixed, {0, 0, 3520, 1440}, 0},
      {"off every monitor: the nearest to its middle", &kMixed, {0, 1000, 200, 200}, 1},
      {"no monitors", &none, {0, 0, 100, 100}, -1},
  };
  for (const MovedWindowCase& c : cases) {
    EXPECT_EQ(ui::x11::MonitorHolding(*c.monitors, c.window), c.holding) << c.name;
  }
}

}  // namespace
