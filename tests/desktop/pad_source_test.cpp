// The gamepads through SDL's game controllers (platform/pads), in this
// process and without SDL's video: SDL's virtual game controllers, attached
// and pressed through the pipe the game reads its test pads from, as an Xbox
// 360 pad, a DualSense and a Switch Pro pad. Each step sleeps as the game
// does, on the descriptors the source names and until the time it asks for:
// a press ends the sleep, an untouched pad never does. What comes out are
// the presses the App hands on, by the pad's place (a Nintendo pad's south
// button is an Xbox pad's A), with which pad pressed among how many, as pads
// are plugged in, announced twice, pulled out mid-move and plugged in again.

#include "platform/pads/pad_source.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/pad_input.h"

namespace {

namespace pad = ui::pad;

class Recorder : public ui::PadReceiver {
 public:
  void PadPressed(const ui::InputEvent& e) override {
    presses.push_back(std::to_string(e.button) + "@" + std::to_string(e.pad) + "/" + std::to_string(e.pads));
  }
  void PointerMoved() override {}
  std::vector<std::string> presses;
};

std::string P(int button, int pad = 0, int pads = 1) {
  return std::to_string(button) + "@" + std::to_string(pad) + "/" + std::to_string(pads);
}
using Presses = std::vector<std::string>;

class PadSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(script_), 0);
    app_.SetPadReceiver(&recorder_);
    source_ = std::make_unique<ui::PadSource>(backend_, script_[0]);
  }
  void TearDown() override {
    source_.reset();
    if (script_[1] >= 0) close(script_[1]);
  }

  // Writes lines to the pipe, then sleeps once as the game does.
  bool Say(const std::string& lines, int timeoutMs = 1000) {
    const std::string text = lines + "\n";
    EXPECT_EQ(write(script_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    return Sleep(timeoutMs);
  }
  // One sleep on what the source watches, at most `timeoutMs` or until the
  // time it asks for (on the headless clock, which the test moves): true
  // when a descriptor woke it.
  bool Sleep(int timeoutMs) {
    std::vector<pollfd> fds;
    deadlineUs_ = -1;
    source_->Prepare(fds, deadlineUs_);
    const int found = poll(fds.data(), fds.size(), timeoutMs);
    source_->Dispatch(app_, fds);
    app_.Pump();
    return found > 0;
  }
  Presses Taken() {
    Presses taken;
    taken.swap(recorder_.presses);
    return taken;
  }

  ui::HeadlessBackend backend_;
  ui::App& app_ = backend_.app();
  Recorder recorder_;
  int script_[2] = {-1, -1};
  std::unique_ptr<ui::PadSource> source_;
  std::int64_t deadlineUs_ = -1;
};

TEST_F(PadSourceTest, StartsSdlsControllersWithoutItsVideoOnlyOnceAPadMayBeThere) {
  EXPECT_FALSE(source_->Started()) << "nothing looked for before the first frame";
  EXPECT_EQ(SDL_WasInit(SDL_INIT_JOYSTICK), 0u);
  Sleep(0);
  EXPECT_EQ(deadlineUs_, 100'000) << "the pads there at start are looked for 100 ms on";
  backend_.Advance(100);
  Sleep(0);
  Sleep(0);
  EXPECT_EQ(deadlineUs_, -1) << "and only once";
  if (access("/dev/input", F_OK) != 0) {
    EXPECT_FALSE(source_->Started()) << "no device that may be a pad";
    EXPECT_EQ(SDL_WasInit(SDL_INIT_JOYSTICK), 0u);
  }
  Say("attach 045e 028e");
  EXPECT_TRUE(source_->Started());
  EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  EXPECT_EQ(source_->Count(), 1);
}

struct PadKind {
  const char* name;
  const char* vendor;
  const char* product;
  SDL_GameControllerType type;
};

void PrintTo(const PadKind& k, std::ostream* os) { *os << k.name; }

class PadKindTest : public PadSourceTest, public ::testing::WithParamInterface<PadKind> {};

// SDL's face buttons by their place: "a" is the south button on every pad.
TEST_P(PadKindTest, ButtonsSticksAndTriggersByTheirPlace) {
  const PadKind& k = GetParam();
  Say(std::string("attach ") + k.vendor + " " + k.product);
  ASSERT_EQ(source_->Count(), 1);
  EXPECT_EQ(SDL_GameControllerTypeForIndex(0), k.type);
  const struct {
    const char* name;
    int button;
  } buttons[] = {{"a", pad::kSouth},
                 {"b", pad::kEast},
                 {"x", pad::kWest},
                 {"y", pad::kNorth},
                 {"back", pad::kBack},
                 {"start", pad::kStart},
                 {"leftshoulder", pad::kLeftShoulder},
                 {"rightshoulder", pad::kRightShoulder},
                 {"dpup", pad::kUp},
                 {"dpdown", pad::kDown},
                 {"dpleft", pad::kLeft},
                 {"dpright", pad::kRight}};
  for (const auto& b : buttons) {
    EXPECT_TRUE(Say(std::string("press 0 ") + b.name + "\nrelease 0 " + b.name)) << "woken by the press";
    EXPECT_EQ(Taken(), Presses{P(b.button)}) << b.name;
  }
  Say("press 0 guide\nrelease 0 guide\npress 0 leftstick\nrelease 0 leftstick\naxis 0 rightx 32767");
  EXPECT_EQ(Taken(), Presses{}) << "the guide button, a stick's click, the right stick: nothing";
  Say("axis 0 leftx 30000\naxis 0 leftx 0\naxis 0 lefty -30000\naxis 0 lefty 0");
  EXPECT_EQ(Taken(), (Presses{P(pad::kRight), P(pad::kUp)}));
  Say("axis 0 lefttrigger 32767\naxis 0 lefttrigger 0\naxis 0 righttrigger 20000\naxis 0 righttrigger 0");
  EXPECT_EQ(Taken(), (Presses{P(pad::kLeftTrigger), P(pad::kRightTrigger)}));
}

INSTANTIATE_TEST_SUITE_P(Pads, PadKindTest,
                         ::testing::Values(PadKind{"Xbox360", "045e", "028e", SDL_CONTROLLER_TYPE_XBOX360},
                                           PadKind{"DualSense", "054c", "0ce6", SDL_CONTROLLER_TYPE_PS5},
                                           PadKind{"SwitchPro", "057e", "2009",
                                                   SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO}),
                         [](const ::testing::TestParamInfo<PadKind>& info) { return std::string(info.param.name); });

// An untouched pad never ends the sleep; a held direction asks for its
// repeat, and only while it is held.
TEST_F(PadSourceTest, SleepsUntilAPressAndWakesOnlyForTheRepeatOfADirectionHeld) {
  backend_.Advance(100);  // past the look for the pads there at start
  Say("attach 045e 028e");
  EXPECT_FALSE(Sleep(200)) << "woken with nothing pressed";
  EXPECT_EQ(deadlineUs_, -1) << "a time asked for with nothing held";
  Say("press 0 dpdown");
  EXPECT_EQ(Taken(), Presses{P(pad::kDown)});
  Sleep(0);
  EXPECT_EQ(deadlineUs_, backend_.NowUs() + 400'000) << "the repeat, 400 ms on";
  backend_.Advance(400);
  Sleep(0);
  EXPECT_EQ(Taken(), Presses{P(pad::kDown)});
  Sleep(0);
  EXPECT_EQ(deadlineUs_, backend_.NowUs() + 200'000) << "the next, 200 ms on";
  Say("release 0 dpdown");
  Sleep(0);
  EXPECT_EQ(deadlineUs_, -1);
}

TEST_F(PadSourceTest, PadsComeAnnouncedTwiceGoMidMoveAndComeAgain) {
  Say("attach 045e 028e");
  Say("press 0 a\nrelease 0 a");
  EXPECT_EQ(Taken(), Presses{P(pad::kSouth, 0, 1)});

  Say("attach 054c 0ce6");  // plugged in during the game
  ASSERT_EQ(source_->Count(), 2);
  Say("announce 1\nannounce 0");
  EXPECT_EQ(source_->Count(), 2) << "a pad announced again is the same pad";
  Say("press 1 a\nrelease 1 a\npress 0 b\nrelease 0 b");
  EXPECT_EQ(Taken(), (Presses{P(pad::kSouth, 1, 2), P(pad::kEast, 0, 2)}));

  // The first pulled out while it holds a direction, the second holding one.
  Say("press 0 dpright\naxis 1 lefty 30000");
  EXPECT_EQ(Taken(), (Presses{P(pad::kRight, 0, 2), P(pad::kDown, 1, 2)}));
  Say("detach 0");
  EXPECT_EQ(source_->Count(), 1);
  backend_.Advance(400);
  Sleep(0);
  EXPECT_EQ(Taken(), Presses{P(pad::kDown, 0, 1)}) << "only the pad still there repeats, now the first";

  Say("attach 057e 2009");  // plugged in again, as another
  EXPECT_EQ(source_->Count(), 2);
  Say("axis 1 lefty 0\npress 2 start\nrelease 2 start");
  EXPECT_EQ(Taken(), Presses{P(pad::kStart, 1, 2)});
}

TEST_F(PadSourceTest, TheScriptsEndLeavesThePads) {
  Say("attach 045e 028e");
  close(script_[1]);
  script_[1] = -1;
  Sleep(100);
  EXPECT_EQ(source_->Count(), 1);
  EXPECT_FALSE(Sleep(200)) << "nothing left to wake the sleep";
}

}  // namespace
