// The SDL backend on a real X display (Xvfb): the frame that reaches the
// screen, the keys and mouse that come back, and the sound device. Skipped
// when no display is set. Reads the screen back with ImageMagick's `import`
// and drives the keyboard and mouse with xdotool.

#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/sdl/sdl_backend.h"
#include "platform/ui/app.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/keys.h"
#include "platform/ui/screen.h"
#include "tests/support/lanes.h"
#include "tests/support/wait_source_check.h"

// After the game's headers: Xlib's macros would clash with their names.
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

class SdlSmoke : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display (DISPLAY is not set)";
  }

  // SDL's X11 driver now and then refuses to start again in a process that
  // has already started and stopped it (the game starts it once); so a few
  // tries.
  void OpenBackend() {
    for (int attempt = 0; attempt < 5; ++attempt) {
      backend_ = std::make_unique<ui::SdlBackend>(ui::WindowSettings{.title = "Smoke Probe", .icon = {}});
      if (backend_->Ok()) return;
      backend_.reset();
    }
    FAIL() << "no window: " << SDL_GetError();
  }

  void Open() {
    ASSERT_NO_FATAL_FAILURE(OpenBackend());
    app_ = std::make_unique<ui::App>(*backend_);
    probe_ = std::make_unique<ProbeScreen>(*app_, "Probe");
    probe_->Show();
    Settle();
  }

  void TearDown() override {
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

  std::unique_ptr<ui::SdlBackend> backend_;
  std::unique_ptr<ui::App> app_;
  std::unique_ptr<ProbeScreen> probe_;
};

// The real backend's window on the display the whole test run shares.
TEST_LANE(SdlSmoke, lanes::SharedDisplay());

TEST_F(SdlSmoke, PresentedFrameCoversTheWholeDisplayPixelForPixel) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const int w = backend_->DisplayLayoutWidth();
  const int h = backend_->DisplayLayoutHeight();
  ASSERT_GT(w, 200);
  ASSERT_GT(h, 100);

  // Four coloured quarters and one odd pixel, to catch an offset or a swap
  // of colour channels.
  const ui::Canvas frame = backend_->FrameCanvas().canvas;
  ASSERT_EQ(frame.physicalWidth, w);
  ASSERT_EQ(frame.physicalHeight, h);
  frame.FillRect(0, 0, w / 2, h / 2, 0xFFFF0000);
  frame.FillRect(w / 2, 0, w - w / 2, h / 2, 0xFF00FF00);
  frame.FillRect(0, h / 2, w / 2, h - h / 2, 0xFF0000FF);
  frame.FillRect(w / 2, h / 2, w - w / 2, h - h / 2, 0xFFFFFF00);
  frame.PhysicalAt(101, 57) = 0xFF123456;
  const ui::PixelRect whole{0, 0, w, h};
  backend_->Present(std::span<const ui::PixelRect>(&whole, 1));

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

TEST_F(SdlSmoke, KeysFromTheKeyboardArriveAsVirtualKeyCodes) {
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

TEST_F(SdlSmoke, ShiftCtrlAndAltTravelWithTheKeys) {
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

TEST_F(SdlSmoke, MouseArrivesInTwipsAtTheMiddleOfItsPixel) {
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

// SDL events as other keyboards and window systems send them.
TEST_F(SdlSmoke, TranslatesLayoutsNumLockRepeatsAndWindowEvents) {
  ASSERT_NO_FATAL_FAILURE(Open());
  auto pushKey = [](Uint32 type, SDL_Scancode code, SDL_Keycode sym, Uint16 mod, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  };
  using Key = ProbeScreen::Key;
  const struct {
    const char* what;
    SDL_Scancode code;
    SDL_Keycode sym;
    Uint16 mod;
    Key expected;
  } cases[] = {
      {"keypad 7, Num Lock on", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, {103, 0}},
      {"keypad 7, Num Lock off", SDL_SCANCODE_KP_7, SDLK_HOME, KMOD_NONE, {103, 0}},
      {"keypad 0, Num Lock off", SDL_SCANCODE_KP_0, SDLK_INSERT, KMOD_NONE, {96, 0}},
      {"A on a French keyboard (where Q is)", SDL_SCANCODE_Q, SDLK_a, KMOD_NONE, {65, 0}},
      {"top-row 1 on a French keyboard", SDL_SCANCODE_1, SDLK_AMPERSAND, KMOD_LSHIFT, {49, 1}},
      {"a Cyrillic letter", SDL_SCANCODE_F, 0x0430, KMOD_NONE, {70, 0}},
      {"right Ctrl and Alt", SDL_SCANCODE_3, SDLK_3, KMOD_RCTRL | KMOD_RALT, {51, 6}},
      {"F8", SDL_SCANCODE_F8, SDLK_F8, KMOD_NONE, {119, 0}},
  };
  for (const auto& c : cases) {
    pushKey(SDL_KEYDOWN, c.code, c.sym, c.mod);
    pushKey(SDL_KEYUP, c.code, c.sym, c.mod);
  }
  // A key held down: the first press and two repeats.
  for (Uint8 repeat : {0, 1, 1}) pushKey(SDL_KEYDOWN, SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NUM, repeat);
  // Keys without a code: a media key, and the quote that Dvorak puts where Q is.
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_AUDIONEXT, SDLK_AUDIONEXT, KMOD_NONE);
  pushKey(SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_QUOTE, KMOD_NONE);
  backend_->PollInput(*app_);
  app_->Pump();

  ASSERT_EQ(probe_->downs.size(), std::size(cases) + 3);
  ASSERT_EQ(probe_->ups.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(probe_->downs[i], cases[i].expected) << cases[i].what;
    EXPECT_EQ(probe_->ups[i], cases[i].expected) << cases[i].what;
  }
  for (size_t i = std::size(cases); i < probe_->downs.size(); ++i) EXPECT_EQ(probe_->downs[i], (Key{101, 0}));

  // Uncovering the window puts back the frame the backend holds (the X
  // server has painted the background there): nothing is composed again.
  app_->PresentIfDirty();
  ASSERT_FALSE(app_->NeedsRedraw());
  SDL_Event expose{};
  expose.type = SDL_WINDOWEVENT;
  expose.window.event = SDL_WINDOWEVENT_EXPOSED;
  SDL_PushEvent(&expose);
  backend_->PollInput(*app_);
  EXPECT_FALSE(app_->NeedsRedraw());

  // The window manager closing the window ends the program quietly.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  backend_->WaitInput(*app_, -1);
  EXPECT_TRUE(app_->Ended());
}

// SDL wakes its waiting thread with an event sent to the game's window from
// a second X connection; one that reaches the X server after the window has
// gone comes back as BadWindow, also while SDL closes its connections at the
// end. Xlib's own handler would print it and exit; the program carries on.
TEST_F(SdlSmoke, AnEventForAWindowThatHasGoneDoesNotEndTheProgram) {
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
  TearDown();  // SDL's video ends, and with it any handler SDL put up
  sendToAGoneWindow();
  XCloseDisplay(display);
}

TEST_LANE_OF(SdlSmoke, WaitInputReturnsAtTheDeadlineWithoutInput, lanes::Timing());
TEST_F(SdlSmoke, WaitInputReturnsAtTheDeadlineWithoutInput) {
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
TEST_LANE_OF(SdlSmoke, ARequestToEndThatComesBetweenWaitsEndsTheNextOne, lanes::Timing());
TEST_F(SdlSmoke, ARequestToEndThatComesBetweenWaitsEndsTheNextOne) {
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
TEST_F(SdlSmoke, TheSleepWakesForAnotherSourceAndTheTimeItAsksFor) {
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

TEST_F(SdlSmoke, ClipsPlayOnTheAudioDeviceWithNothingQueuedAhead) {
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

TEST_F(SdlSmoke, WithoutASoundCardClipsAreSilent) {
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(OpenAudioDevice(), 0u);
  backend_->PlayWave(SilentWave(1000));
  backend_->SetCursorVisible(false);
  backend_->SetCursorVisible(true);
  EXPECT_TRUE(backend_->Ok());
}

}  // namespace

TEST_F(SdlSmoke, AClipStartedBeforeTheFirstFramePlaysOnceTheFrameIsShown) {
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  ASSERT_NO_FATAL_FAILURE(OpenBackend());
  app_ = std::make_unique<ui::App>(*backend_);
  backend_->PlayWave(SilentWave(11025 * 3));
  EXPECT_EQ(OpenAudioDevice(), 0u) << "the window should not wait for the sound system";
  const ui::Canvas frame = backend_->FrameCanvas().canvas;
  frame.FillRect(frame.Bounds(), 0xFF000000u);
  const ui::PixelRect whole = frame.Bounds();
  backend_->Present(std::span<const ui::PixelRect>(&whole, 1));
  ASSERT_TRUE(backend_->SoundDeviceOpen());
  const SDL_AudioDeviceID device = OpenAudioDevice();
  ASSERT_NE(device, 0u);
  EXPECT_EQ(SDL_GetAudioDeviceStatus(device), SDL_AUDIO_PLAYING);
}

TEST_F(SdlSmoke, TheNextClipFollowsAnAudioDeviceThatWentOrCame) {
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
