// What the pads report turned into presses (platform/ui/pad_input.h): each
// button once a press, the d-pad and the left stick as four directions past
// half their travel with a margin before they let go, a held direction's
// repeats on the App's clock, the triggers, which pad pressed among how many,
// and pads that come twice or go while held. The presses travel through the
// App's queue to its pad receiver, as the game's do.

#include "platform/ui/pad_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/headless_backend.h"

namespace {

namespace pad = ui::pad;
using Axis = ui::pad::Axis;

// The presses the App hands on, as "button@pad/pads".
class Recorder : public ui::PadReceiver {
 public:
  void PadPressed(const ui::InputEvent& e) override {
    presses.push_back(std::to_string(e.button) + "@" + std::to_string(e.pad) + "/" + std::to_string(e.pads));
  }
  void PointerMoved() override { ++moves; }
  std::vector<std::string> presses;
  int moves = 0;
};

std::string P(int button, int pad = 0, int pads = 1) {
  return std::to_string(button) + "@" + std::to_string(pad) + "/" + std::to_string(pads);
}
using Presses = std::vector<std::string>;

class PadInputTest : public ::testing::Test {
 protected:
  PadInputTest() { app.SetPadReceiver(&recorder); }

  // The presses handed on since the last call.
  Presses Taken() {
    backend.Pump();
    Presses taken;
    taken.swap(recorder.presses);
    return taken;
  }
  std::int64_t Now() { return backend.NowUs(); }
  void Button(int id, int button, bool down) { presses.Button(app, id, static_cast<pad::Button>(button), down, Now()); }
  void Stick(int id, Axis axis, int value) { presses.Axis(app, id, axis, value, Now()); }
  // Moves the clock on and posts the repeats due, as the game's sleep does.
  void Wait(std::int64_t ms) {
    backend.Advance(ms);
    presses.Repeat(app, Now());
  }

  ui::HeadlessBackend backend;
  ui::App& app = backend.app();
  Recorder recorder;
  ui::PadPresses presses;
};

TEST_F(PadInputTest, AButtonPressesOnceOnTheWayDown) {
  presses.Added(7);
  Button(7, pad::kSouth, true);
  Button(7, pad::kSouth, true);  // reported again while held: nothing new
  EXPECT_EQ(Taken(), Presses{P(pad::kSouth)});
  Button(7, pad::kSouth, false);
  EXPECT_EQ(Taken(), Presses{});
  for (int b :
       {pad::kEast, pad::kWest, pad::kNorth, pad::kBack, pad::kStart, pad::kLeftShoulder, pad::kRightShoulder}) {
    Button(7, b, true);
    Button(7, b, false);
  }
  EXPECT_EQ(Taken(), (Presses{P(pad::kEast), P(pad::kWest), P(pad::kNorth), P(pad::kBack), P(pad::kStart),
                              P(pad::kLeftShoulder), P(pad::kRightShoulder)}));
  Wait(2000);
  EXPECT_EQ(Taken(), Presses{}) << "only directions repeat";
  EXPECT_EQ(presses.NextDueUs(), -1);
}

TEST_F(PadInputTest, APadNotConnectedPressesNothing) {
  Button(3, pad::kSouth, true);
  Stick(3, Axis::kLeftX, 32767);
  EXPECT_EQ(Taken(), Presses{});
  EXPECT_EQ(presses.NextDueUs(), -1);
}

// The stick's travel along one axis, in order, and the presses it makes.
struct StickCase {
  const char* name;
  Axis axis;
  std::vector<int> values;
  Presses presses;
};

void PrintTo(const StickCase& c, std::ostream* os) { *os << c.name; }

class StickTest : public PadInputTest, public ::testing::WithParamInterface<StickCase> {};

TEST_P(StickTest, PressesPastHalfWayAndLetsGoBelowAThird) {
  const StickCase& c = GetParam();
  presses.Added(1);
  for (int v : c.values) Stick(1, c.axis, v);
  EXPECT_EQ(Taken(), c.presses);
}

INSTANTIATE_TEST_SUITE_P(
    Travel, StickTest,
    ::testing::Values(
        StickCase{"RestingNearTheMiddle", Axis::kLeftX, {0, 3000, -3000, 16000, -16000, 0}, {}},
        StickCase{"RightAtHalfWay", Axis::kLeftX, {8000, 16384, 32767, 20000}, {P(pad::kRight)}},
        StickCase{"LeftAtHalfWay", Axis::kLeftX, {-16383, -16384, -32768}, {P(pad::kLeft)}},
        StickCase{"UpIsNegative", Axis::kLeftY, {-20000}, {P(pad::kUp)}},
        StickCase{"DownIsPositive", Axis::kLeftY, {20000}, {P(pad::kDown)}},
        // Between a third and a half the stick stays as it was: held stays
        // held, let go stays let go.
        StickCase{"FlutterAboveAThirdIsOnePress", Axis::kLeftX, {20000, 12000, 20000, 11500, 30000}, {P(pad::kRight)}},
        StickCase{"BelowAThirdLetsGo", Axis::kLeftX, {20000, 10999, 20000}, {P(pad::kRight), P(pad::kRight)}},
        StickCase{"ThroughTheMiddleToTheOtherSide",
                  Axis::kLeftX,
                  {30000, -30000, 30000},
                  {P(pad::kRight), P(pad::kLeft), P(pad::kRight)}},
        StickCase{"TriggerAtHalfWay",
                  Axis::kLeftTrigger,
                  {10000, 16384, 32767, 12000, 16000, 10000, 20000},
                  {P(pad::kLeftTrigger), P(pad::kLeftTrigger)}},
        StickCase{"RightTrigger", Axis::kRightTrigger, {32767, 0}, {P(pad::kRightTrigger)}}),
    [](const ::testing::TestParamInfo<StickCase>& info) { return std::string(info.param.name); });

TEST_F(PadInputTest, AHeldDirectionRepeatsAfter400MsThenEvery200Ms) {
  presses.Added(1);
  Button(1, pad::kRight, true);
  EXPECT_EQ(Taken(), Presses{P(pad::kRight)});
  EXPECT_EQ(presses.NextDueUs(), Now() + 400'000);
  Wait(399);
  EXPECT_EQ(Taken(), Presses{});
  Wait(1);
  EXPECT_EQ(Taken(), Presses{P(pad::kRight)}) << "at 400 ms";
  EXPECT_EQ(presses.NextDueUs(), Now() + 200'000);
  Wait(200);
  Wait(200);
  EXPECT_EQ(Taken(), (Presses{P(pad::kRight), P(pad::kRight)})) << "at 600 and 800 ms";
  // A sleep that ends late repeats once, then keeps the interval from then.
  Wait(700);
  EXPECT_EQ(Taken(), Presses{P(pad::kRight)});
  EXPECT_EQ(presses.NextDueUs(), Now() + 200'000);
  Button(1, pad::kRight, false);
  EXPECT_EQ(presses.NextDueUs(), -1) << "no deadline once let go";
  Wait(1000);
  EXPECT_EQ(Taken(), Presses{});
}

TEST_F(PadInputTest, TheStickRepeatsAsTheDpadDoesAndTheTwoHoldOneDirection) {
  presses.Added(1);
  Stick(1, Axis::kLeftY, 30000);
  Wait(400);
  EXPECT_EQ(Taken(), (Presses{P(pad::kDown), P(pad::kDown)}));
  Button(1, pad::kDown, true);  // the d-pad too: the same direction, already held
  Stick(1, Axis::kLeftY, 0);    // the stick let go, the d-pad still down
  Wait(200);
  EXPECT_EQ(Taken(), Presses{P(pad::kDown)}) << "still repeating on the d-pad";
  Button(1, pad::kDown, false);
  Wait(1000);
  EXPECT_EQ(Taken(), Presses{});
}

TEST_F(PadInputTest, DirectionsHeldTogetherRepeatEachOnItsOwnTime) {
  presses.Added(1);
  Button(1, pad::kUp, true);
  Wait(100);
  Stick(1, Axis::kLeftX, -30000);
  EXPECT_EQ(Taken(), (Presses{P(pad::kUp), P(pad::kLeft)}));
  Wait(300);
  EXPECT_EQ(Taken(), Presses{P(pad::kUp)}) << "up at 400 ms";
  Wait(100);
  EXPECT_EQ(Taken(), Presses{P(pad::kLeft)}) << "left 400 ms after its own press";
}

TEST_F(PadInputTest, PadsAreCountedInTheOrderTheyCame) {
  presses.Added(10);
  presses.Added(4);   // a lower id that came later is still the second
  presses.Added(10);  // announced twice: one pad
  EXPECT_EQ(presses.Count(), 2);
  Button(4, pad::kSouth, true);
  Button(10, pad::kSouth, true);
  EXPECT_EQ(Taken(), (Presses{P(pad::kSouth, 1, 2), P(pad::kSouth, 0, 2)}));
  presses.Removed(10);
  Button(4, pad::kSouth, false);
  Button(4, pad::kSouth, true);
  EXPECT_EQ(Taken(), Presses{P(pad::kSouth, 0, 1)}) << "the second pad is the first once the first goes";
}

TEST_F(PadInputTest, APadPulledOutWhileHeldStopsRepeating) {
  presses.Added(1);
  presses.Added(2);
  Button(1, pad::kLeft, true);
  Stick(2, Axis::kLeftY, -30000);
  EXPECT_EQ(Taken(), (Presses{P(pad::kLeft, 0, 2), P(pad::kUp, 1, 2)}));
  presses.Removed(1);
  Wait(400);
  EXPECT_EQ(Taken(), Presses{P(pad::kUp, 0, 1)}) << "only the pad still there";
  presses.Removed(2);
  EXPECT_EQ(presses.NextDueUs(), -1);
  presses.Added(1);  // plugged in again: nothing held
  Wait(1000);
  EXPECT_EQ(Taken(), Presses{});
}

// The presses wait their turn in the App's queue with the keys, and hold as
// the keys do while a move's sounds start.
TEST_F(PadInputTest, PressesTakeTheirTurnWithTheKeys) {
  presses.Added(1);
  backend.QueueKey(ui::InputEvent::Kind::KeyDown, 13);
  Button(1, pad::kStart, true);
  {
    const ui::InputHold hold(app);
    app.DoEvents();
    EXPECT_TRUE(recorder.presses.empty()) << "held with the keys";
  }
  EXPECT_EQ(Taken(), Presses{P(pad::kStart)});
  backend.MouseMove(100, 100);
  EXPECT_EQ(recorder.moves, 1) << "the receiver hears of the mouse's moves";
}

}  // namespace
