// The Wayland backend in the test's own process: the keys it reads from
// keymaps as a compositor sends them, and on weston's headless compositor
// (no seat: no pointer, no keyboard), the frame it hands over, the frames it
// does not send, and its sleep (the sources it wakes for, a request to end).

#include "platform/wayland/wayland_backend.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/keys.h"
#include "platform/ui/screen.h"
#include "platform/wayland/wayland_keys.h"
#include "screens/forms.h"
#include "tests/e2e/e2e_wayland.h"
#include "tests/support/lanes.h"
#include "tests/support/test_game.h"
#include "tests/support/wait_source_check.h"

namespace {

namespace keys = ui::keys;

// --- keys ------------------------------------------------------------------

struct Keymap {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  xkb_keymap* keymap = nullptr;
  xkb_state* state = nullptr;
  // From the rules' names, as a compositor compiles its keyboard's keymap.
  Keymap(const char* layout, const char* variant) {
    const xkb_rule_names names{"evdev", "pc105", layout, variant, ""};
    keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap) state = xkb_state_new(keymap);
  }
  // From a keymap's text, as a virtual keyboard sends its own.
  explicit Keymap(const std::string& text) {
    keymap = xkb_keymap_new_from_string(context, text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap) state = xkb_state_new(keymap);
  }
  ~Keymap() {
    if (state) xkb_state_unref(state);
    if (keymap) xkb_keymap_unref(keymap);
    xkb_context_unref(context);
  }
  Keymap(const Keymap&) = delete;
  Keymap& operator=(const Keymap&) = delete;
  // Presses or releases a key (an evdev code) in the state only.
  void Hold(std::uint32_t evdevCode, bool down) {
    xkb_state_update_key(state, evdevCode + 8, down ? XKB_KEY_DOWN : XKB_KEY_UP);
  }
  void Toggle(std::uint32_t evdevCode) {
    Hold(evdevCode, true);
    Hold(evdevCode, false);
  }
};

// evdev codes, as the compositor reports keys.
constexpr std::uint32_t kEsc = 1, kKey1 = 2, kKeyQ = 16, kKeyA = 30, kKeyF = 33, kTab = 15, kLeftShift = 42,
                        kLeftCtrl = 29, kLeftAlt = 56, kNumLock = 69, kKp7 = 71, kKp5 = 76, kKp0 = 82, kF1 = 59,
                        kF10 = 68, kEnter = 28, kSpace = 57, kLeft = 105, kRightAlt = 100, kMute = 113;

TEST(WaylandKeys, KeysFromTheCompositorsKeymapArriveAsTheGamesCodes) {
  Keymap us("us", "");
  ASSERT_NE(us.state, nullptr) << "no keymap from the rules (xkb-data)";
  const struct {
    const char* what;
    std::uint32_t code;
    int key;
  } named[] = {
      {"Esc", kEsc, keys::kEscape},
      {"Enter", kEnter, keys::kEnter},
      {"Space", kSpace, keys::kSpace},
      {"F1", kF1, keys::kF1},
      {"F10", kF10, keys::kF10},
      {"Left", kLeft, keys::kLeft},
      {"Tab", kTab, keys::kTab},
      {"Shift", kLeftShift, keys::kShift},
      {"Ctrl", kLeftCtrl, keys::kControl},
      {"Alt", kLeftAlt, keys::kAlt},
      {"Num Lock", kNumLock, keys::kNumLock},
      {"keypad 7, Num Lock off", kKp7, keys::kNumpad0 + 7},
      {"keypad 0, Num Lock off", kKp0, keys::kNumpad0},
      {"main-row 1", kKey1, keys::kDigit0 + 1},
      {"A", kKeyA, keys::kA},
      {"a media key", kMute, 0},
  };
  for (const auto& c : named) EXPECT_EQ(ui::wayland_keys::VirtualKey(us.state, c.code), c.key) << c.what;

  // Num Lock on: the keypad's digits, the same cells.
  us.Toggle(kNumLock);
  EXPECT_EQ(xkb_state_key_get_one_sym(us.state, kKp5 + 8), XKB_KEY_KP_5);
  EXPECT_EQ(ui::wayland_keys::VirtualKey(us.state, kKp5), keys::kNumpad0 + 5);
  EXPECT_EQ(ui::wayland_keys::VirtualKey(us.state, kKp7), keys::kNumpad0 + 7);
  us.Toggle(kNumLock);
  EXPECT_EQ(xkb_state_key_get_one_sym(us.state, kKp5 + 8), XKB_KEY_KP_Begin);
  EXPECT_EQ(ui::wayland_keys::VirtualKey(us.state, kKp5), keys::kNumpad0 + 5);

  // Shift with its keys: Shift+1 is still the digit, with the Shift bit;
  // Shift+Tab still Tab; Ctrl and the right Alt give their bits.
  us.Hold(kLeftShift, true);
  EXPECT_EQ(ui::wayland_keys::VirtualKey(us.state, kKey1), keys::kDigit0 + 1);
  EXPECT_EQ(ui::wayland_keys::VirtualKey(us.state, kTab), keys::kTab);
  EXPECT_EQ(ui::wayland_keys::ShiftBits(us.state), keys::kShiftBit);
  us.Hold(kLeftShift, false);
  us.Hold(kLeftCtrl, true);
  us.Hold(kRightAlt, true);
  EXPECT_EQ(ui::wayland_keys::ShiftBits(us.state), keys::kCtrlBit | keys::kAltBit);
  EXPECT_EQ(ui::wayland_keys::VirtualKey(us.state, kF1), keys::kF1) << "Ctrl+Alt+F1 is F1";
  us.Hold(kRightAlt, false);
  us.Hold(kLeftCtrl, false);
  EXPECT_EQ(ui::wayland_keys::ShiftBits(us.state), 0);
}

TEST(WaylandKeys, LettersFollowTheLayoutAndTheOtherCharacterKeysTheirPlace) {
  Keymap french("fr", "");
  ASSERT_NE(french.state, nullptr);
  EXPECT_EQ(ui::wayland_keys::VirtualKey(french.state, kKeyQ), keys::kA) << "A where a French keyboard has it";
  EXPECT_EQ(ui::wayland_keys::VirtualKey(french.state, kKey1), keys::kDigit0 + 1) << "the main row's 1 (&)";
  Keymap russian("ru", "");
  ASSERT_NE(russian.state, nullptr);
  EXPECT_EQ(ui::wayland_keys::VirtualKey(russian.state, kKeyF), keys::kA + ('F' - 'A')) << "a Cyrillic letter";
  Keymap dvorak("us", "dvorak");
  ASSERT_NE(dvorak.state, nullptr);
  EXPECT_EQ(ui::wayland_keys::VirtualKey(dvorak.state, kKeyQ), 0) << "Dvorak's quote where Q is";
  EXPECT_EQ(ui::wayland_keys::VirtualKey(dvorak.state, kKeyA), keys::kA);
}

// A virtual keyboard (wtype, an on-screen keyboard) puts each keysym it
// types at a code of its own, under a name of its own, here at the codes a
// keyboard has Esc, 1, 2 and 3 at: the keysyms decide, and a character that
// is no letter or digit has no place on the keyboard, and is no key at all.
TEST(WaylandKeys, AVirtualKeyboardsOwnCodesGoByTheirKeysyms) {
  const Keymap virtualKeys(R"(xkb_keymap {
    xkb_keycodes "virtual" { minimum = 8; maximum = 12; <K1> = 9; <K2> = 10; <K3> = 11; <K4> = 12; };
    xkb_types "virtual" { include "complete" };
    xkb_compatibility "virtual" { include "complete" };
    xkb_symbols "virtual" {
      key <K1> { [ KP_5 ] }; key <K2> { [ F1 ] }; key <K3> { [ exclam ] }; key <K4> { [ 5 ] };
    };
  };)");
  ASSERT_NE(virtualKeys.state, nullptr);
  EXPECT_EQ(ui::wayland_keys::VirtualKey(virtualKeys.state, 1), keys::kNumpad0 + 5);
  EXPECT_EQ(ui::wayland_keys::VirtualKey(virtualKeys.state, 2), keys::kF1);
  EXPECT_EQ(ui::wayland_keys::VirtualKey(virtualKeys.state, 3), 0) << "! where a keyboard has 2";
  EXPECT_EQ(ui::wayland_keys::VirtualKey(virtualKeys.state, 4), keys::kDigit0 + 5);
  EXPECT_EQ(ui::wayland_keys::ButtonBit(0x110), keys::kLeftButton);
  EXPECT_EQ(ui::wayland_keys::ButtonBit(0x111), keys::kRightButton);
  EXPECT_EQ(ui::wayland_keys::ButtonBit(0x112), keys::kMiddleButton);
  EXPECT_EQ(ui::wayland_keys::ButtonBit(0x113), 0);
}

// --- the backend on weston -----------------------------------------------------

// The process's own variables, set for a test and put back after it.
class Variables {
 public:
  void Set(const std::string& name, const std::string& value) {
    if (!saved_.contains(name)) {
      const char* before = std::getenv(name.c_str());
      saved_[name] = before ? std::optional<std::string>(before) : std::nullopt;
    }
    setenv(name.c_str(), value.c_str(), 1);
  }
  ~Variables() {
    for (const auto& [name, value] : saved_) value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// A screen with no elements that records the keys the App hands it.
struct ProbeElements : ui::ElementSet {};

class ProbeScreen : public ui::Form<ProbeElements> {
 public:
  using Form::Form;
  std::vector<int> downs, ups;
  int Downs(int code) const { return static_cast<int>(std::count(downs.begin(), downs.end(), code)); }
  void Form_KeyDown(int code, int) override { downs.push_back(code); }
  void Form_KeyUp(int code, int) override { ups.push_back(code); }

 protected:
  void Design(ProbeElements&) override {}
};

class WaylandBackendTest : public ::testing::Test {
 protected:
  static constexpr double kPatience = 20;

  // The backend and an App on a compositor of the test's own, weston's
  // unless another is named.
  void SetUp() override { Open(e2e::Compositor::Kind::Weston); }

  void Open(e2e::Compositor::Kind kind) {
    if (!e2e::Compositor::Installed(kind)) GTEST_SKIP() << "needs " << e2e::Compositor::Name(kind);
    compositor_ = std::make_unique<e2e::Compositor>(kind, 1024, 768);
    ASSERT_TRUE(compositor_->Ok()) << e2e::Compositor::Name(kind) << " did not start:\n" << compositor_->Log();
    for (const std::string& entry : compositor_->ClientEnvironment()) {
      const std::size_t is = entry.find('=');
      variables_.Set(entry.substr(0, is), entry.substr(is + 1));
    }
    variables_.Set("SDL_AUDIODRIVER", "dummy");
    backend_ = std::make_unique<ui::WaylandBackend>(ui::WindowSettings{.title = "Wayland Probe", .icon = {}});
    ASSERT_TRUE(backend_->Ok()) << backend_->Problem();
    app_ = std::make_unique<ui::App>(*backend_);
  }

  void TearDown() override {
    probe_.reset();
    forms_.reset();
    app_.reset();
    backend_.reset();
    compositor_.reset();
  }

  // Runs the loop's steps until `done`, at most `seconds`.
  bool RunUntil(const std::function<bool()>& done, double seconds = kPatience) {
    const std::int64_t giveUp = backend_->NowUs() + static_cast<std::int64_t>(seconds * 1e6);
    while (!done() && backend_->NowUs() < giveUp) {
      backend_->PollInput(*app_);
      app_->Pump();
      app_->PresentIfDirty();
      const std::int64_t next = app_->NextDeadlineUs();
      backend_->WaitInput(*app_, next < 0 ? backend_->NowUs() + 50'000 : std::min(next, backend_->NowUs() + 50'000));
    }
    return done();
  }

  Variables variables_;
  std::unique_ptr<e2e::Compositor> compositor_;
  std::unique_ptr<ui::WaylandBackend> backend_;
  std::unique_ptr<ui::App> app_;
  std::unique_ptr<screens::Forms> forms_;
  std::unique_ptr<ProbeScreen> probe_;
};

TEST_LANE(WaylandBackendTest, lanes::Long(300, 20));

// What the window shows, read from the buffer the backend handed over: the
// WAIT screen, pixel for pixel as the game draws it, at the output's size.
TEST_F(WaylandBackendTest, TheBufferHandedOverHoldsTheWaitScreen) {
  EXPECT_EQ(backend_->PhysicalWidth(), 1024);
  EXPECT_EQ(backend_->PhysicalHeight(), 768);
  EXPECT_EQ(backend_->DisplayScale(), 1);
  forms_ = std::make_unique<screens::Forms>(*app_);
  forms_->Start();
  ASSERT_TRUE(RunUntil([&] { return backend_->FramesSent() > 0; })) << "no frame was sent";
  TestGame<> model(1024, 768);
  model.Start();
  const ui::Bitmap expected = model.app.RenderAfresh();
  const std::span<const std::uint32_t> shown = backend_->ShownPixels();
  ASSERT_EQ(shown.size(), expected.pixels.size());
  long differing = 0;
  for (std::size_t i = 0; i < shown.size(); ++i)
    differing += (shown[i] & 0xFFFFFFu) != (expected.pixels[i] & 0xFFFFFFu);
  EXPECT_EQ(differing, 0) << "pixels of the WAIT screen differ from the game's own drawing";

  // Nothing changes on the WAIT screen until its timer: no frame is sent.
  const int sent = backend_->FramesSent();
  const std::int64_t until = backend_->NowUs() + 500'000;
  RunUntil([&] { return backend_->NowUs() >= until; });
  EXPECT_EQ(backend_->FramesSent(), sent) << "frames sent while nothing changed";
  // The main screen after 2.5 s: the next frame.
  ASSERT_TRUE(RunUntil([&] { return backend_->FramesSent() > sent; })) << "the main screen was not sent";
}

// Frames that follow one another within a few refreshes are paced by the
// compositor: ten changes in quick succession go in at most three frames
// (one at once, then as the compositor asks for the next, or lets a buffer
// go), what changed meanwhile in the next one. A frame long after the last
// goes at once.
TEST_F(WaylandBackendTest, FramesInQuickSuccessionWaitForTheCompositor) {
  ASSERT_TRUE(RunUntil([&] { return backend_->FramesSent() > 0 && !app_->NeedsRedraw(); })) << "no first frame";
  const std::int64_t later = backend_->NowUs() + 200'000;
  RunUntil([&] { return backend_->NowUs() >= later; });
  const int before = backend_->FramesSent();
  for (int change = 0; change < 10; ++change) {
    app_->MarkDirty();
    app_->PresentIfDirty();
  }
  const int sent = backend_->FramesSent();
  EXPECT_GE(sent, before + 1) << "the first frame after a pause waited";
  EXPECT_LE(sent, before + 2) << "ten changes in quick succession went without the compositor's word";
  EXPECT_TRUE(app_->NeedsRedraw()) << "the changes that wait were lost";
  ASSERT_TRUE(RunUntil([&] { return !app_->NeedsRedraw(); })) << "the compositor's word let nothing go";
  EXPECT_EQ(backend_->FramesSent(), sent + 1) << "what waited did not go in one frame";
}

// Under sway, keys from a virtual keyboard (wtype, its own keymap at codes
// of its own) arrive with the game's codes, and one held for a second
// repeats at the pace the compositor gives (600 ms, then 25 a second): about
// ten repeats, none after it is let go.
class WaylandBackendUnderSway : public WaylandBackendTest {
 protected:
  void SetUp() override { Open(e2e::Compositor::Kind::Sway); }
};

TEST_LANE(WaylandBackendUnderSway, lanes::Timing());
TEST_F(WaylandBackendUnderSway, KeysArriveAndAHeldKeyRepeats) {
  probe_ = std::make_unique<ProbeScreen>(*app_, "Probe");
  probe_->Show();
  e2e::Program& typing = compositor_->Start({"wtype", "-k", "Shift_L", "-k", "KP_5", "-k", "F1", "-k", "a", "-P",
                                             "Left", "-s", "1000", "-p", "Left", "-k", "Escape"},
                                            "wtype.log");
  ASSERT_TRUE(RunUntil([&] { return !probe_->ups.empty() && probe_->ups.back() == keys::kEscape; }))
      << "the keys did not all arrive: " << probe_->downs.size() << " downs";
  EXPECT_EQ(typing.WaitForExit(kPatience), 0);
  for (const int code : {keys::kNumpad0 + 5, keys::kF1, keys::kA, keys::kEscape}) {
    EXPECT_EQ(probe_->Downs(code), 1) << "key " << code;
  }
  const int repeats = probe_->Downs(keys::kLeft) - 1;
  std::printf("[ measured ] Left held for 1 s: %d repeats\n", repeats);
  EXPECT_GE(repeats, 4);
  EXPECT_LE(repeats, 16);
  EXPECT_EQ(std::count(probe_->ups.begin(), probe_->ups.end(), keys::kLeft), 1);
  // Nothing more once it is up.
  const std::size_t downs = probe_->downs.size();
  const std::int64_t until = backend_->NowUs() + 300'000;
  RunUntil([&] { return backend_->NowUs() >= until; });
  EXPECT_EQ(probe_->downs.size(), downs) << "the key repeats after it was let go";
}

// Another source the sleep wakes for (a gamepad, the accessibility bus),
// watched in the same sleep as the compositor's connection, as on X.
TEST_F(WaylandBackendTest, TheSleepWakesForAnotherSourceAndTheTimeItAsksFor) {
  checks::TheSleepWakesForAnotherSourceAndTheTimeItAsksFor(*backend_, *app_);
}

// A request to end (SIGTERM when the desktop logs out) that comes while the
// game is busy ends it at its next wait, with nothing from the compositor
// to wake it; one that comes while it sleeps ends the sleep.
TEST_LANE_OF(WaylandBackendTest, ARequestToEndEndsTheWaitItComesBeforeOrIn, lanes::Timing());
TEST_F(WaylandBackendTest, ARequestToEndEndsTheWaitItComesBeforeOrIn) {
  ASSERT_EQ(kill(getpid(), SIGTERM), 0);
  std::int64_t start = backend_->NowUs();
  backend_->WaitInput(*app_, start + 60'000'000);
  EXPECT_TRUE(app_->Ended());
  std::printf("[ measured ] a request before the wait ended it %.1f ms after it began\n",
              static_cast<double>(backend_->NowUs() - start) / 1000);
  EXPECT_LT(backend_->NowUs() - start, 20'000'000) << "the wait ran to its deadline";

  app_ = std::make_unique<ui::App>(*backend_);
  // The request comes once the game's thread sleeps in the wait (ppoll, as
  // the kernel shows its thread's system call), at most 20 s on.
  const pid_t self = getpid(), sleeper = static_cast<pid_t>(syscall(SYS_gettid));
  std::thread later([self, sleeper] {
    const std::string call = "/proc/self/task/" + std::to_string(sleeper) + "/syscall";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      std::ifstream in(call);
      long number = -1;
      if (in >> number && number == SYS_ppoll) break;
      std::this_thread::yield();
    }
    kill(self, SIGTERM);
  });
  start = backend_->NowUs();
  backend_->WaitInput(*app_, start + 60'000'000);
  later.join();
  EXPECT_TRUE(app_->Ended());
  std::printf("[ measured ] a request during the wait ended it %.1f ms after it began\n",
              static_cast<double>(backend_->NowUs() - start) / 1000);
  EXPECT_LT(backend_->NowUs() - start, 20'000'000) << "the wait ran to its deadline";
}

}  // namespace
