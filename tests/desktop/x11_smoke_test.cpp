// The X11 backend on a real X display (Xvfb): the frame that reaches the
// screen, the keys and mouse that come back, the window's news, and the
// sound device. Skipped when no display is set. Reads the screen back with
// ImageMagick's `import` and drives the keyboard and mouse with xdotool; the
// keys of other layouts and keycodes come on a display of the test's own,
// with its keymap set by setxkbmap.

#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/keys.h"
#include "platform/ui/screen.h"
#include "platform/x11/x11_backend.h"
#include "tests/support/e2e_display.h"
#include "tests/support/lanes.h"
#include "tests/support/wait_source_check.h"

// After the game's headers: Xlib's macros would clash with their names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {

bool HaveDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

int Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// The whole X screen as 0xRRGGBB pixels.
struct ScreenShot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

ScreenShot GrabScreen() {
  ScreenShot shot;
  FILE* pipe = popen("import -silent -window root -depth 8 ppm:- 2>/dev/null", "r");
  if (!pipe) return shot;
  int maxValue = 0;
  if (std::fscanf(pipe, "P6 %d %d %d", &shot.width, &shot.height, &maxValue) == 3 && maxValue == 255 &&
      std::fgetc(pipe) != EOF) {
    std::vector<unsigned char> rgb(static_cast<size_t>(shot.width) * shot.height * 3);
    if (std::fread(rgb.data(), 1, rgb.size(), pipe) == rgb.size()) {
      shot.pixels.resize(rgb.size() / 3);
      for (size_t i = 0; i < shot.pixels.size(); ++i) {
        shot.pixels[i] = (rgb[i * 3] << 16) | (rgb[i * 3 + 1] << 8) | rgb[i * 3 + 2];
      }
    }
  }
  pclose(pipe);
  if (shot.pixels.empty()) shot.width = shot.height = 0;
  return shot;
}

// A screen with no elements that records what the App hands it.
struct ProbeElements : ui::ElementSet {};

class ProbeScreen : public ui::Form<ProbeElements> {
 public:
  using Form::Form;
  struct Key {
    int code, shift;
    bool operator==(const Key&) const = default;
    friend void PrintTo(const Key& k, std::ostream* os) { *os << "{key " << k.code << ", shift " << k.shift << "}"; }
  };
  struct Mouse {
    char what;  // 'd'own, 'u'p, 'm'ove
    int button, shift;
    float x, y;
  };
  std::vector<Key> downs, ups;
  std::vector<Mouse> mice;

  void Form_KeyDown(int code, int shift) override { downs.push_back({code, shift}); }
  void Form_KeyUp(int code, int shift) override { ups.push_back({code, shift}); }
  void Form_MouseDown(int button, int shift, float x, float y) override { mice.push_back({'d', button, shift, x, y}); }
  void Form_MouseUp(int button, int shift, float x, float y) override { mice.push_back({'u', button, shift, x, y}); }
  void Form_MouseMove(int button, int shift, float x, float y) override { mice.push_back({'m', button, shift, x, y}); }

 protected:
  void Design(ProbeElements&) override {}
};

// Shift, Ctrl, Alt and Num Lock themselves: xdotool presses them around some
// keys to reach the key asked for.
bool IsModifierKey(const ProbeScreen::Key& k) { return k.code == 16 || k.code == 17 || k.code == 18 || k.code == 144; }

std::vector<ProbeScreen::Key> WithoutModifierKeys(const std::vector<ProbeScreen::Key>& keys) {
  std::vector<ProbeScreen::Key> rest;
  for (const auto& k : keys) {
    if (!IsModifierKey(k)) rest.push_back(k);
  }
  return rest;
}

std::vector<int> Codes(const std::vector<ProbeScreen::Key>& keys) {
  std::vector<int> codes;
  for (const auto& k : keys) codes.push_back(k.code);
  return codes;
}

class X11Smoke : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display (DISPLAY is not set)";
  }

  void OpenBackend() {
    backend_ = std::make_unique<ui::X11Backend>(ui::WindowSettings{.title = "Smoke Probe", .icon = {}});
    ASSERT_TRUE(backend_->Ok()) << "no window: " << backend_->Problem();
  }

  void Open() {
    ASSERT_NO_FATAL_FAILURE(OpenBackend());
    app_ = std::make_unique<ui::App>(*backend_);
    probe_ = std::make_unique<ProbeScreen>(*app_, "Probe");
    probe_->Show();
    Settle();
  }

  void TearDown() override { Close(); }
  void Close() {
    probe_.reset();
    app_.reset();
    backend_.reset();
  }

  // Handles what the backend delivers until `done` or a few seconds have gone.
  bool PumpUntil(const std::function<bool()>& done) {
    const std::int64_t giveUp = backend_->NowMs() + 5000;
    while (!done() && backend_->NowMs() < giveUp) {
      backend_->WaitInput(*app_, backend_->NowUs() + 20'000);
      app_->Pump();
    }
    return done();
  }

  // Lets the window's own start-up events pass and forgets them.
  void Settle() {
    const std::int64_t until = backend_->NowMs() + 200;
    PumpUntil([&] { return backend_->NowMs() >= until; });
    app_->PresentIfDirty();
    probe_->downs.clear();
    probe_->ups.clear();
    probe_->mice.clear();
  }

  std::unique_ptr<ui::X11Backend> backend_;
  std::unique_ptr<ui::App> app_;
  std::unique_ptr<ProbeScreen> probe_;
};

// The real backend's window on the display the whole test run shares.
TEST_LANE(X11Smoke, lanes::SharedDisplay());

// Four coloured quarters and one odd pixel, to catch an offset or a swap of
// colour channels, presented whole and read back from the screen.
void ExpectFrameCoversTheDisplay(ui::X11Backend& backend) {
  const int w = backend.DisplayLayoutWidth();
  const int h = backend.DisplayLayoutHeight();
  ASSERT_GT(w, 200);
  ASSERT_GT(h, 100);

  const ui::Canvas frame = backend.FrameCanvas({0, 0, w, h}).canvas;
  ASSERT_EQ(frame.physicalWidth, w);
  ASSERT_EQ(frame.physicalHeight, h);
  frame.FillRect(0, 0, w / 2, h / 2, 0xFFFF0000);
  frame.FillRect(w / 2, 0, w - w / 2, h / 2, 0xFF00FF00);
  frame.FillRect(0, h / 2, w / 2, h - h / 2, 0xFF0000FF);
  frame.FillRect(w / 2, h / 2, w - w / 2, h - h / 2, 0xFFFFFF00);
  frame.PhysicalAt(101, 57) = 0xFF123456;
  const ui::PixelRect whole{0, 0, w, h};
  backend.Present(std::span<const ui::PixelRect>(&whole, 1));

  const ScreenShot shot = GrabScreen();
  ASSERT_GT(shot.width, 0) << "could not read the screen with ImageMagick's import";
  EXPECT_EQ(shot.width, w);
  EXPECT_EQ(shot.height, h);
  const struct {
    int x, y;
    std::uint32_t rgb;
  } probes[] = {
      {0, 0, 0xFF0000},         {w / 2 - 1, h / 2 - 1, 0xFF0000},
      {w / 2, 0, 0x00FF00},     {w - 1, 0, 0x00FF00},
      {0, h - 1, 0x0000FF},     {w / 2 - 1, h / 2, 0x0000FF},
      {w - 1, h - 1, 0xFFFF00}, {101, 57, 0x123456},
      {100, 57, 0xFF0000},      {101, 58, 0xFF0000},
  };
  for (const auto& p : probes) {
    EXPECT_EQ(shot.At(p.x, p.y), p.rgb) << "at " << p.x << "," << p.y;
  }
}

TEST_F(X11Smoke, PresentedFrameCoversTheWholeDisplayPixelForPixel) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ExpectFrameCoversTheDisplay(*backend_);
}

// The same frame on displays of the test's own with and without MIT-SHM (a
// display across the network has none): through shared memory where the
// server has it, else along the connection, the same pixels.
TEST(X11Frames, TheFrameReachesTheScreenWithAndWithoutSharedMemory) {
  const struct {
    const char* option;
    bool shared;
  } cases[] = {{"+extension", true}, {"-extension", false}};
  const char* before = std::getenv("DISPLAY");
  const std::string shared = before ? before : "";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " MIT-SHM");
    e2e::VirtualDisplay display(640, 480, 24, {c.option, "MIT-SHM"});
    ASSERT_TRUE(display.Ok()) << "Xvfb did not start";
    setenv("DISPLAY", display.Name().c_str(), 1);
    {
      ui::X11Backend backend(ui::WindowSettings{.title = "Frame Probe", .icon = {}});
      ASSERT_TRUE(backend.Ok()) << backend.Problem();
      ExpectFrameCoversTheDisplay(backend);
      EXPECT_EQ(backend.SharedMemory(), c.shared);
    }
    setenv("DISPLAY", shared.c_str(), 1);
  }
}

TEST_F(X11Smoke, KeysFromTheKeyboardArriveAsVirtualKeyCodes) {
  if (Shell("command -v xdotool") != 0) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(Shell("xdotool search --name '^Smoke Probe$'"), 0) << "no window with the title it was given";
  ASSERT_EQ(Shell("xdotool mousemove 300 200"), 0);  // the keyboard follows the pointer without a window manager

  // Keypad keys with Num Lock off (the X server's default); for the digits
  // xdotool switches Num Lock on around each key.
  ASSERT_EQ(Shell("xdotool key Return KP_Enter Escape space Left Up Right Down 0 5 9 a z F1 F10 F12 "
                  "KP_Home KP_Up KP_Prior KP_Begin KP_End KP_Insert KP_7 KP_5 KP_0"),
            0);
  const std::vector<int> expected = {13,  13,  27,  32,  37,  38,  39,  40, 48, 53,  57,  65, 90,
                                     112, 121, 123, 103, 104, 105, 101, 97, 96, 103, 101, 96};
  ASSERT_TRUE(PumpUntil([&] { return WithoutModifierKeys(probe_->ups).size() >= expected.size(); }))
      << "only " << probe_->ups.size() << " key releases arrived";
  EXPECT_EQ(Codes(WithoutModifierKeys(probe_->downs)), expected);
  EXPECT_EQ(Codes(WithoutModifierKeys(probe_->ups)), expected);
}

TEST_F(X11Smoke, ShiftCtrlAndAltTravelWithTheKeys) {
  if (Shell("command -v xdotool") != 0) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(Shell("xdotool mousemove 300 200"), 0);
  ASSERT_EQ(Shell("xdotool keydown shift key 3 keyup shift keydown alt key a keyup alt "
                  "keydown ctrl keydown shift key 8 keyup shift keyup ctrl key 9"),
            0);
  ASSERT_TRUE(PumpUntil([&] { return WithoutModifierKeys(probe_->ups).size() >= 4; }));

  // The game reads Shift+digit and Alt+A on the key's release.
  using Key = ProbeScreen::Key;
  const std::vector<Key> expected = {
      {51, ui::keys::kShiftBit}, {65, ui::keys::kAltBit}, {56, ui::keys::kShiftBit | ui::keys::kCtrlBit}, {57, 0}};
  EXPECT_EQ(WithoutModifierKeys(probe_->ups), expected);
  EXPECT_EQ(WithoutModifierKeys(probe_->downs), expected);
  // The modifier keys themselves come as keys too, as Shift 16, Ctrl 17, Alt 18.
  EXPECT_EQ(probe_->downs.front(), (Key{16, ui::keys::kShiftBit}));
}

TEST_F(X11Smoke, MouseArrivesInTwipsAtTheMiddleOfItsPixel) {
  if (Shell("command -v xdotool") != 0) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(Shell("xdotool mousemove 200 100 click 1 click 3 mousedown 1 mousemove 210 101 mouseup 1"), 0);
  auto count = [&](char what) {
    int n = 0;
    for (const auto& m : probe_->mice) n += m.what == what;
    return n;
  };
  ASSERT_TRUE(PumpUntil([&] { return count('u') >= 3; }));

  std::vector<ProbeScreen::Mouse> downs, ups, dragged;
  for (const auto& m : probe_->mice) {
    if (m.what == 'd') downs.push_back(m);
    if (m.what == 'u') ups.push_back(m);
    if (m.what == 'm' && m.button != 0) dragged.push_back(m);
  }
  ASSERT_EQ(downs.size(), 3u);
  EXPECT_EQ(downs[0].button, ui::keys::kLeftButton);
  EXPECT_EQ(downs[1].button, ui::keys::kRightButton);
  EXPECT_EQ(downs[2].button, ui::keys::kLeftButton);
  EXPECT_FLOAT_EQ(downs[0].x, 200.5f * 15);
  EXPECT_FLOAT_EQ(downs[0].y, 100.5f * 15);
  EXPECT_EQ(ups[1].button, ui::keys::kRightButton);
  ASSERT_FALSE(dragged.empty()) << "no move with the left button held";
  EXPECT_EQ(dragged.back().button, ui::keys::kLeftButton);
  EXPECT_FLOAT_EQ(dragged.back().x, 210.5f * 15);
  EXPECT_FLOAT_EQ(dragged.back().y, 101.5f * 15);
  EXPECT_FLOAT_EQ(ups[2].x, 210.5f * 15);
}

// Keys as other keyboards send them, to a display of the test's own whose
// keymap setxkbmap sets: each key is sent to the window as the server would
// (its keycode, found by the keymap's name for its place, and the modifier
// state), so the backend must read the keymap the way a real keyboard's
// press is read. One keymap has other keycodes for the same places.
class X11Keys : public X11Smoke {
 protected:
  void SetUp() override {
    display_ = std::make_unique<e2e::VirtualDisplay>(640, 480);
    ASSERT_TRUE(display_->Ok()) << "Xvfb did not start";
    const char* before = std::getenv("DISPLAY");
    shared_ = before ? before : "";
    setenv("DISPLAY", display_->Name().c_str(), 1);
    connection_ = XOpenDisplay(nullptr);
    ASSERT_NE(connection_, nullptr);
  }
  void TearDown() override {
    Close();
    if (connection_) XCloseDisplay(connection_);
    setenv("DISPLAY", shared_.c_str(), 1);
  }
  bool SetKeymap(const std::string& arguments) {
    return std::system(("setxkbmap -display " + display_->Name() + " " + arguments + " 2>/dev/null").c_str()) == 0;
  }
  // The keycode of the key the keymap names so; 0 when it has none.
  unsigned KeycodeNamed(const char* name) {
    XkbDescPtr keymap = XkbGetMap(connection_, 0, XkbUseCoreKbd);
    unsigned found = 0;
    if (keymap && XkbGetNames(connection_, XkbKeyNamesMask, keymap) == Success) {
      for (int code = keymap->min_key_code; code <= keymap->max_key_code && !found; ++code) {
        if (std::strncmp(keymap->names->keys[code].name, name, XkbKeyNameLength) == 0) found = code;
      }
    }
    if (keymap) XkbFreeKeyboard(keymap, 0, True);
    return found;
  }
  void Send(int type, unsigned keycode, unsigned state) {
    XEvent e{};
    e.xkey.type = type;
    e.xkey.display = connection_;
    e.xkey.window = backend_->WindowId();
    e.xkey.root = DefaultRootWindow(connection_);
    e.xkey.keycode = keycode;
    e.xkey.state = state;
    e.xkey.same_screen = True;
    XSendEvent(connection_, backend_->WindowId(), False, NoEventMask, &e);
    XFlush(connection_);
  }
  std::unique_ptr<e2e::VirtualDisplay> display_;
  std::string shared_;
  Display* connection_ = nullptr;
};

TEST_F(X11Keys, TranslatesLayoutsKeycodesNumLockAndRepeats) {
  using Key = ProbeScreen::Key;
  constexpr unsigned kNumLock = Mod2Mask;
  const struct {
    const char* what;
    const char* keymap;  // setxkbmap's arguments
    const char* key;     // the keymap's name for the key's place
    unsigned state;
    Key expected;  // {0, 0}: no key for the game
  } cases[] = {
      {"keypad 7, Num Lock on", "-layout us", "KP7", kNumLock, {103, 0}},
      {"keypad 7, Num Lock off", "-layout us", "KP7", 0, {103, 0}},
      {"keypad 0, Num Lock off", "-layout us", "KP0", 0, {96, 0}},
      {"right Ctrl and Alt", "-layout us", "AE03", ControlMask | Mod1Mask, {51, 6}},
      {"a media key", "-layout us", "I171", 0, {0, 0}},
      {"A on a French keyboard (where Q is)", "-layout fr", "AD01", 0, {65, 0}},
      {"top-row 1 on a French keyboard", "-layout fr", "AE01", ShiftMask, {49, 1}},
      {"a Cyrillic letter", "-layout ru", "AC04", 0, {70, 0}},
      {"the quote that Dvorak puts where Q is", "-layout us -variant dvorak", "AD01", 0, {0, 0}},
      {"A where Q is, other keycodes", "-keycodes 'macintosh(old)' -layout fr", "AD01", 0, {65, 0}},
      {"top-row 1, other keycodes", "-keycodes 'macintosh(old)' -layout fr", "AE01", ShiftMask, {49, 1}},
      {"keypad 7, other keycodes", "-keycodes 'macintosh(old)' -layout fr", "KP7", kNumLock, {103, 0}},
  };
  std::string keymap;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (keymap != c.keymap) {
      // A new keymap reaches a window that is open already; the backend is
      // opened again all the same, so that each keymap starts afresh.
      Close();
      ASSERT_TRUE(SetKeymap(c.keymap)) << "setxkbmap " << c.keymap;
      keymap = c.keymap;
      ASSERT_NO_FATAL_FAILURE(Open());
    }
    const unsigned code = KeycodeNamed(c.key);
    ASSERT_NE(code, 0u) << "the keymap has no key " << c.key;
    probe_->downs.clear();
    probe_->ups.clear();
    Send(KeyPress, code, c.state);
    Send(KeyRelease, code, c.state);
    // F8 after it (the function keys by their keysym, in every keymap here)
    // marks the end of what the case sends.
    const unsigned marker = KeycodeNamed("FK08");
    Send(KeyPress, marker, 0);
    Send(KeyRelease, marker, 0);
    ASSERT_TRUE(PumpUntil([&] { return !probe_->ups.empty() && probe_->ups.back() == Key{119, 0}; }));
    probe_->downs.pop_back();
    probe_->ups.pop_back();
    if (c.expected.code == 0) {
      EXPECT_TRUE(probe_->downs.empty() && probe_->ups.empty()) << "a key the game never gets arrived";
      continue;
    }
    ASSERT_EQ(probe_->downs.size(), 1u);
    ASSERT_EQ(probe_->ups.size(), 1u);
    EXPECT_EQ(probe_->downs[0], c.expected);
    EXPECT_EQ(probe_->ups[0], c.expected);
  }
  // A key held down: the first press and two repeats, each a key down.
  probe_->downs.clear();
  for (int i = 0; i < 3; ++i) Send(KeyPress, KeycodeNamed("KP5"), kNumLock);
  ASSERT_TRUE(PumpUntil([&] { return probe_->downs.size() >= 3; }));
  EXPECT_EQ(probe_->downs, (std::vector<Key>(3, Key{101, 0})));
}

// Uncovering the window puts back the frame the backend holds (the X
// server has painted the background there): nothing is composed again.
// The window manager closing the window (WM_DELETE_WINDOW) ends the program
// quietly.
TEST_F(X11Smoke, AnUncoveredWindowIsPutBackAndAClosedOneEnds) {
  ASSERT_NO_FATAL_FAILURE(Open());
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  app_->PresentIfDirty();
  ASSERT_FALSE(app_->NeedsRedraw());
  XEvent expose{};
  expose.xexpose.type = Expose;
  expose.xexpose.window = backend_->WindowId();
  expose.xexpose.width = 100;
  expose.xexpose.height = 100;
  XSendEvent(display, backend_->WindowId(), False, ExposureMask, &expose);
  XSync(display, False);
  backend_->WaitInput(*app_, backend_->NowUs() + 100'000);
  EXPECT_FALSE(app_->NeedsRedraw());

  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = backend_->WindowId();
  close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  XSendEvent(display, backend_->WindowId(), False, NoEventMask, &close);
  XSync(display, False);
  PumpUntil([&] { return app_->Ended(); });
  EXPECT_TRUE(app_->Ended());
  XCloseDisplay(display);
}

// A request about a window that has just gone (another client's, or the
// game's own at its end) comes back as BadWindow. Xlib's own handler would
// print it and exit; the program carries on, also after the backend ended.
TEST_F(X11Smoke, AnEventForAWindowThatHasGoneDoesNotEndTheProgram) {
  ASSERT_NO_FATAL_FAILURE(Open());
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  auto sendToAGoneWindow = [display] {
    const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, gone);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = gone;
    event.xclient.format = 32;
    XSendEvent(display, gone, False, NoEventMask, &event);
    XSync(display, False);  // the error comes back here
  };
  sendToAGoneWindow();
  TearDown();  // the backend ends, and with it its connection
  sendToAGoneWindow();
  XCloseDisplay(display);
}

TEST_LANE_OF(X11Smoke, WaitInputReturnsAtTheDeadlineWithoutInput, lanes::Timing());
TEST_F(X11Smoke, WaitInputReturnsAtTheDeadlineWithoutInput) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // A deadline between two milliseconds is kept to the microsecond, not
  // rounded down to the millisecond below it: one wait reaches it (a stray
  // event from the display may wake one more), where a wait cut short would
  // come back again and again for the rest.
  const std::int64_t deadline = backend_->NowUs() + 30'500;
  int waits = 0;
  while (backend_->NowUs() < deadline && waits < 100) {
    backend_->WaitInput(*app_, deadline);
    ++waits;
  }
  std::printf("[ measured ] %d waits to reach a deadline 30.5 ms away\n", waits);
  EXPECT_LE(waits, 3) << "woken before the deadline";
  backend_->WaitInput(*app_, deadline - 10'000);  // a deadline already past only polls
  EXPECT_TRUE(probe_->downs.empty());
}

// A request to end (SIGTERM when the desktop logs out) that comes while the
// game is busy, not asleep, ends it at its next wait, with nothing coming
// from the display to wake it. The same request while it sleeps is in the
// end-to-end tests.
TEST_LANE_OF(X11Smoke, ARequestToEndThatComesBetweenWaitsEndsTheNextOne, lanes::Timing());
TEST_F(X11Smoke, ARequestToEndThatComesBetweenWaitsEndsTheNextOne) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_FALSE(app_->Ended());
  ASSERT_EQ(kill(getpid(), SIGTERM), 0);
  // A deadline far off: a wait that missed the request runs to it.
  const std::int64_t start = backend_->NowUs();
  backend_->WaitInput(*app_, start + 60'000'000);
  EXPECT_TRUE(app_->Ended());
  const std::int64_t tookUs = backend_->NowUs() - start;
  std::printf("[ measured ] the wait ended %.1f ms after it began\n", static_cast<double>(tookUs) / 1000);
  EXPECT_LT(tookUs, 20'000'000) << "the wait ran to its deadline";
}

// Another source the sleep wakes for (a gamepad, the accessibility bus): a
// pipe. What is written to it ends the wait and is handed to the source; the
// time the source asks for ends the wait too, and the display's own input
// still arrives beside it.
TEST_F(X11Smoke, TheSleepWakesForAnotherSourceAndTheTimeItAsksFor) {
  ASSERT_NO_FATAL_FAILURE(Open());
  checks::TheSleepWakesForAnotherSourceAndTheTimeItAsksFor(*backend_, *app_);
}

// Finds the device the backend opened: the only one SDL reports as open.
SDL_AudioDeviceID OpenAudioDevice() {
  for (SDL_AudioDeviceID id = 1; id < 32; ++id) {
    if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) return id;
  }
  return 0;
}

std::vector<std::uint8_t> SilentWave(int frames) {
  std::vector<std::uint8_t> w;
  w.reserve(44 + frames);
  auto tag = [&](const char* t) { w.insert(w.end(), t, t + 4); };
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) w.push_back((v >> (8 * i)) & 0xff);
  };
  tag("RIFF");
  u32(36 + frames);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u32(0x00010001);  // PCM, mono
  u32(11025);
  u32(11025);
  u32(0x00080001);  // block align 1, 8 bits
  tag("data");
  u32(frames);
  w.insert(w.end(), frames, 128);
  return w;
}

TEST_F(X11Smoke, ClipsPlayOnTheAudioDeviceWithNothingQueuedAhead) {
  // Overrides SDL_AUDIODRIVER too; SDL_Quit clears it again.
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  ASSERT_NO_FATAL_FAILURE(Open());
  const auto longClip = SilentWave(11025 * 3);
  backend_->PlayWave(longClip);  // the first clip opens the device
  ASSERT_TRUE(backend_->SoundDeviceOpen());
  const SDL_AudioDeviceID device = OpenAudioDevice();
  ASSERT_NE(device, 0u) << "the backend opened no audio device";
  EXPECT_EQ(SDL_GetAudioDeviceStatus(device), SDL_AUDIO_PLAYING);
  // The device's thread converts the clip as it plays: nothing decoded
  // waits in SDL's queue.
  EXPECT_EQ(SDL_GetQueuedAudioSize(device), 0u);

  backend_->PlayWave(longClip);
  const std::uint8_t garbage[] = {'R', 'I', 'F', 'F', 1, 2, 3};
  backend_->PlayWave(garbage);  // cuts the old clip and plays nothing
  EXPECT_EQ(OpenAudioDevice(), device);
  EXPECT_EQ(SDL_GetAudioDeviceStatus(device), SDL_AUDIO_PLAYING);
}

TEST_F(X11Smoke, WithoutASoundCardClipsAreSilent) {
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(OpenAudioDevice(), 0u);
  backend_->PlayWave(SilentWave(1000));
  backend_->SetCursorVisible(false);
  backend_->SetCursorVisible(true);
  EXPECT_TRUE(backend_->Ok());
}

}  // namespace

TEST_F(X11Smoke, AClipStartedBeforeTheFirstFramePlaysOnceTheFrameIsShown) {
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  ASSERT_NO_FATAL_FAILURE(OpenBackend());
  app_ = std::make_unique<ui::App>(*backend_);
  backend_->PlayWave(SilentWave(11025 * 3));
  EXPECT_EQ(OpenAudioDevice(), 0u) << "the window should not wait for the sound system";
  const ui::Canvas frame =
      backend_->FrameCanvas({0, 0, backend_->DisplayLayoutWidth(), backend_->DisplayLayoutHeight()}).canvas;
  frame.FillRect(frame.Bounds(), 0xFF000000u);
  const ui::PixelRect whole = frame.Bounds();
  backend_->Present(std::span<const ui::PixelRect>(&whole, 1));
  ASSERT_TRUE(backend_->SoundDeviceOpen());
  const SDL_AudioDeviceID device = OpenAudioDevice();
  ASSERT_NE(device, 0u);
  EXPECT_EQ(SDL_GetAudioDeviceStatus(device), SDL_AUDIO_PLAYING);
}

TEST_F(X11Smoke, TheNextClipFollowsAnAudioDeviceThatWentOrCame) {
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  ASSERT_NO_FATAL_FAILURE(Open());
  backend_->PlayWave(SilentWave(1000));
  ASSERT_TRUE(backend_->SoundDeviceOpen());
  const SDL_AudioDeviceID first = OpenAudioDevice();
  ASSERT_NE(first, 0u);

  // Headphones unplugged: the device is let go, and the next clip opens the
  // new default one.
  SDL_Event removed{};
  removed.type = SDL_AUDIODEVICEREMOVED;
  removed.adevice.which = first;
  SDL_PushEvent(&removed);
  backend_->PollInput(*app_);
  EXPECT_FALSE(backend_->SoundDeviceOpen());
  EXPECT_EQ(OpenAudioDevice(), 0u);
  backend_->PlayWave(SilentWave(1000));
  ASSERT_TRUE(backend_->SoundDeviceOpen());
  const SDL_AudioDeviceID second = OpenAudioDevice();
  ASSERT_NE(second, 0u);

  // A device listed from the start changes nothing; a new one is taken up
  // by the next clip.
  SDL_Event added{};
  added.type = SDL_AUDIODEVICEADDED;
  added.adevice.which = 0;
  SDL_PushEvent(&added);
  backend_->PollInput(*app_);
  EXPECT_TRUE(backend_->SoundDeviceOpen());
  EXPECT_EQ(OpenAudioDevice(), second);
  added.adevice.which = 7;
  SDL_PushEvent(&added);
  backend_->PollInput(*app_);
  EXPECT_FALSE(backend_->SoundDeviceOpen());
  EXPECT_EQ(OpenAudioDevice(), 0u);
  backend_->PlayWave(SilentWave(1000));
  EXPECT_TRUE(backend_->SoundDeviceOpen());
  EXPECT_NE(OpenAudioDevice(), 0u);
}
