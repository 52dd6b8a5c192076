#include "random_player_session.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "game/board.h"
#include "game/opponent.h"
#include "media/resources.h"
#include "platform/app.h"
#include "platform/headless_backend.h"
#include "platform/keys.h"
#include "screens/forms.h"
#include "test_game.h"

namespace random_player {

namespace {

namespace keys = ui::keys;
using Kind = ui::InputEvent::Kind;

constexpr std::array<int, 9> kClipIds{61, 64, 67, 70, 72, 73, 74, 75, 76};
constexpr auto kHangLimit = std::chrono::seconds(60);

// How many of the last events a failure lists; more with
// TICTACTOE_RANDOM_PLAYER_LOG=<count>.
std::size_t LoggedEvents() {
  const char* count = std::getenv("TICTACTOE_RANDOM_PLAYER_LOG");
  return count && std::atoi(count) > 0 ? static_cast<std::size_t>(std::atoi(count)) : 16;
}

std::string Format(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// SplitMix64: the same numbers from a seed on every platform and library.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
  bool Percent(int p) { return Below(100) < p; }
  float Uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() >> 40) / 16777216.0f; }
  template <class T, std::size_t N>
  T Pick(const std::array<T, N>& items) {
    return items[Below(static_cast<int>(N))];
  }

 private:
  std::uint64_t state_;
};

// One run of the program, from the WAIT screen to YES on the exit screen.
using Program = TestGame<PlayerBackend>;

// A screen's elements if it is loaded. Checks must never go through E(),
// which would load a closed screen and so change the game.
template <class Els>
Els* Loaded(ui::Form<Els>& form) {
  return form.IsLoaded() ? static_cast<Els*>(form.Elements()) : nullptr;
}

const std::string& NameOf(const ui::PictureRef& picture) {
  static const std::string none = "no picture";
  return picture ? picture->Name() : none;
}

// The mark pictures of the WAIT screen's store, by role. Each load of that
// screen makes new picture objects, so a role is recognised by name here;
// whether the marks of one game are one load's objects is checked apart.
const std::string kDemoCross = "Form1.Picture1";
const std::string kDemoNought = "Form1.Picture2";
const std::string kTakenTile = "Form1.Picture3";
const std::string kFreeCross = "Form1.Picture4";
const std::string kFreeNought = "Form1.Picture5";
const std::string kRedNought = "Form1.Picture6";
const std::string kRedCross = "Form1.Picture7";

enum class Mark { Free, Cross, Nought };

std::string KeyName(int code) {
  if (code == keys::kEnter) return "Enter";
  if (code == keys::kSpace) return "Space";
  if (code == keys::kEscape) return "Esc";
  if (code == keys::kLeft) return "Left";
  if (code == keys::kRight) return "Right";
  if (code == keys::kUp) return "Up";
  if (code == keys::kDown) return "Down";
  if (code >= keys::kF1 && code <= keys::kF1 + 11) return Format("F%d", code - keys::kF1 + 1);
  if (code >= keys::kNumpad0 && code <= keys::kNumpad0 + 9) return Format("keypad %d", code - keys::kNumpad0);
  if (code >= keys::kDigit0 && code <= keys::kDigit0 + 9) return Format("digit %d", code - keys::kDigit0);
  if (code >= keys::kA && code <= keys::kA + 25) return Format("%c", 'A' + (code - keys::kA));
  return Format("code %d", code);
}

std::string Describe(const ui::InputEvent& e, const std::string& on) {
  static const char* const kinds[] = {"MouseDown", "MouseUp", "MouseMove", "KeyDown", "KeyUp"};
  const char* kind = kinds[static_cast<int>(e.kind)];
  if (e.kind == Kind::KeyDown || e.kind == Kind::KeyUp) {
    return Format("%s %s (%d) shift %d", kind, KeyName(e.key).c_str(), e.key, e.shift);
  }
  return Format("%s button %d shift %d at (%.1f, %.1f) %s", kind, e.button, e.shift, e.x, e.y, on.c_str());
}

// Aborts with the seed and the last events when the player makes no progress
// for a minute: a pump that never returns or a storm of timers would else
// only show as a test that runs out of time.
class Watchdog {
 public:
  explicit Watchdog(std::function<std::string()> describe)
      : describe_(std::move(describe)), thread_([this] { Watch(); }) {}
  ~Watchdog() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  void Progress() { progress_.fetch_add(1, std::memory_order_relaxed); }

 private:
  void Watch() {
    std::unique_lock lock(mutex_);
    std::int64_t seen = -1;
    while (!wake_.wait_for(lock, kHangLimit, [this] { return stop_; })) {
      const std::int64_t now = progress_.load(std::memory_order_relaxed);
      if (now == seen) {
        std::fprintf(stderr, "Random player stuck:\n%s\n", describe_().c_str());
        std::abort();
      }
      seen = now;
    }
  }

  std::function<std::string()> describe_;
  std::atomic<std::int64_t> progress_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;  // last: starts when the rest is ready
};

class Session {
 public:
  Session(std::uint64_t seed, int widthPixels, int heightPixels)
      : seed_(seed), width_(widthPixels), height_(heightPixels), rng_(seed) {}

  Report Run(const Budget& budget) {
    Watchdog watchdog([this] { return Where("no progress for a minute"); });
    NewProgram();
    while (report_.failure.empty() && (report_.events < budget.events || VirtualMs() < budget.virtualMs)) {
      PlayOneAction();
      watchdog.Progress();
    }
    report_.virtualMs = VirtualMs();
    return report_;
  }

 private:
  // Inputs delivered one by one (each handled before the next is sent), all
  // queued before one pump, or queued and handled late.
  struct Action {
    enum class Delivery { OneByOne, Queued, Late } delivery = Delivery::OneByOne;
    std::vector<ui::InputEvent> inputs;
    std::vector<std::string> on;  // what each mouse input aims at, for the log
    std::int64_t lateMs = 0;
  };

  struct Spot {
    float x, y;
    std::string on;
  };

  // A picture that belongs to one load of a screen only: once the screen is
  // closed and the event is over, nothing may hold it any more.
  struct LoadWatch {
    std::uint64_t serial = 0;
    std::weak_ptr<const ui::Picture> picture;
  };

  ui::App& app() { return program_->app; }
  PlayerBackend& backend() { return program_->backend; }
  screens::Forms& forms() { return program_->forms; }
  std::int64_t VirtualMs() const { return pastProgramsMs_ + (program_ ? program_->backend.NowMs() : 0); }

  void NewProgram() {
    if (program_) pastProgramsMs_ += program_->backend.NowMs();
    program_.reset();
    program_ = std::make_unique<Program>(width_, height_);
    program_->Start();
    heldButtons_ = 0;
    heldKeys_.clear();
    lastActive_ = nullptr;
    watches_ = {};
    countedWin_ = countedFull_ = countedTwoPlayer_ = 0;
    Check();
  }

  // --- what the player does -----------------------------------------------

  void PlayOneAction() {
    // Now and then the frame is drawn, as the real loop does after each pump.
    if (rng_.Below(1000) == 0) app().PresentIfDirty();
    const int r = rng_.Below(100);
    if (r >= 74) {
      AdvanceClock(RandomStep());
      return;
    }
    Action action;
    if (r < 28) {
      AddClick(action);
    } else if (r < 36) {
      AddMove(action);
    } else if (r < 39) {
      AddPress(action);
    } else if (r < 42) {
      AddRelease(action);
    } else if (r < 58) {
      AddKeyTap(action);
    } else if (r < 61) {
      AddKeyDown(action);
    } else if (r < 63) {
      AddKeyUp(action);
    } else if (r < 66) {
      AddHeldKey(action);
    } else {
      action.delivery = r < 71 ? Action::Delivery::Queued : Action::Delivery::Late;
      for (int n = rng_.Between(1, 4); n > 0; --n) AddAnyInput(action);
      action.lateMs = LateBy();
    }
    Deliver(action);
  }

  // Late input mostly comes just as one of the running timers is due, where
  // its tick can slip into the yield of the input's handler.
  std::int64_t LateBy() {
    std::vector<const ui::Timer*> timers = Timers();
    std::erase_if(timers, [](const ui::Timer* t) { return !t->scheduled; });
    std::int64_t late = rng_.Percent(60) ? rng_.Between(1, 50) : rng_.Between(51, 600);
    if (!timers.empty() && rng_.Percent(60)) {
      late = timers[rng_.Below(static_cast<int>(timers.size()))]->deadline - backend().NowMs() + rng_.Between(0, 2);
    }
    return late;
  }

  // Mostly short steps, now and then seconds of waiting.
  std::int64_t RandomStep() {
    const int r = rng_.Below(100);
    if (r < 50) return rng_.Between(1, 60);
    if (r < 80) return rng_.Between(61, 700);
    if (r < 96) return rng_.Between(701, 3000);
    return rng_.Between(3001, 30000);
  }

  void AddAnyInput(Action& a) {
    const int r = rng_.Below(8);
    if (r < 3) return AddClick(a);
    if (r < 4) return AddMove(a);
    if (r < 5) return rng_.Percent(50) ? AddPress(a) : AddRelease(a);
    if (r < 7) return AddKeyTap(a);
    return rng_.Percent(50) ? AddKeyDown(a) : AddKeyUp(a);
  }

  void AddMouse(Action& a, Kind kind, const Spot& spot, int button) {
    ui::InputEvent e;
    e.kind = kind;
    e.x = spot.x;
    e.y = spot.y;
    e.button = button;
    e.shift = rng_.Percent(90) ? 0 : rng_.Between(1, 7);
    a.inputs.push_back(e);
    a.on.push_back(spot.on);
  }

  void AddKey(Action& a, Kind kind, int code, int shift) {
    ui::InputEvent e;
    e.kind = kind;
    e.key = code;
    e.shift = shift;
    a.inputs.push_back(e);
    a.on.emplace_back();
  }

  int RandomButton() {
    const int r = rng_.Below(100);
    return r < 80 ? keys::kLeftButton : r < 92 ? keys::kRightButton : keys::kMiddleButton;
  }

  // Press and release on one spot; sometimes the release lands elsewhere.
  void AddClick(Action& a) {
    const Spot spot = RandomSpot();
    const int button = RandomButton();
    AddMouse(a, Kind::MouseDown, spot, button);
    AddMouse(a, Kind::MouseUp, rng_.Percent(90) ? spot : RandomSpot(), button);
  }

  void AddMove(Action& a) { AddMouse(a, Kind::MouseMove, RandomSpot(), heldButtons_); }

  void AddPress(Action& a) {
    const int button = RandomButton();
    heldButtons_ |= button;
    AddMouse(a, Kind::MouseDown, RandomSpot(), button);
  }

  // Releases a held button, or now and then one that is not held.
  void AddRelease(Action& a) {
    int button = RandomButton();
    if (heldButtons_ && rng_.Percent(90)) {
      do button = RandomButton();
      while (!(heldButtons_ & button));
    }
    heldButtons_ &= ~button;
    AddMouse(a, Kind::MouseUp, RandomSpot(), button);
  }

  void AddKeyTap(Action& a) {
    const auto [code, shift] = RandomKey();
    AddKey(a, Kind::KeyDown, code, shift);
    AddKey(a, Kind::KeyUp, code, shift);
  }

  void AddKeyDown(Action& a) {
    const auto [code, shift] = RandomKey();
    if (heldKeys_.size() == 8) heldKeys_.erase(heldKeys_.begin());
    heldKeys_.push_back(code);
    AddKey(a, Kind::KeyDown, code, shift);
  }

  void AddKeyUp(Action& a) {
    int code = RandomKey().first;
    if (!heldKeys_.empty() && rng_.Percent(85)) {
      const auto it = heldKeys_.begin() + rng_.Below(static_cast<int>(heldKeys_.size()));
      code = *it;
      heldKeys_.erase(it);
    }
    AddKey(a, Kind::KeyUp, code, RandomShift());
  }

  // A key held long enough to repeat: several presses, then the release.
  void AddHeldKey(Action& a) {
    const auto [code, shift] = RandomKey();
    for (int n = rng_.Between(2, 10); n > 0; --n) AddKey(a, Kind::KeyDown, code, shift);
    AddKey(a, Kind::KeyUp, code, shift);
  }

  int RandomShift() { return rng_.Percent(85) ? 0 : rng_.Between(1, 7); }

  // Keys that matter on the screen in front come up more often.
  std::pair<int, int> RandomKey() {
    static constexpr std::array<int, 12> kOthers{9, 8, 36, 46, 0, 7, 145, 166, 200, 255, 300, 65535};
    static constexpr std::array<int, 4> kArrows{keys::kLeft, keys::kUp, keys::kRight, keys::kDown};
    ui::Screen* front = app().FrontScreen();
    const int r = rng_.Below(100);
    if (front == &forms().form3) {
      if (r < 30) return {keys::kLeft, RandomShift()};
      if (r < 60) return {keys::kRight, RandomShift()};
      if (r < 78) return {keys::kEnter, RandomShift()};
    } else if (front == &forms().form2) {
      if (r < 20) return {keys::kEscape, RandomShift()};
      if (r < 30) return {keys::kF10, RandomShift()};
    } else if (front == &forms().form111) {
      if (r < 30) return {keys::kNumpad0 + rng_.Between(1, 9), RandomShift()};
      if (r < 34) return {keys::kNumpad0, RandomShift()};
      if (r < 37) return {rng_.Percent(50) ? keys::kEnter : keys::kSpace, RandomShift()};
      if (r < 40) return {rng_.Percent(50) ? keys::kEscape : keys::kF10, RandomShift()};
      if (r < 44) return {keys::kF1, RandomShift()};
      if (r < 57) return {rng_.Between(keys::kF2, keys::kF6), RandomShift()};
      if (r < 60) return {keys::kF8, RandomShift()};
    }
    // Anything: the listed keys, letters, Shift with digits, unmapped codes.
    const int s = rng_.Below(100);
    if (s < 15) {
      const int digit = keys::kDigit0 + rng_.Between(0, 9);
      return {digit, rng_.Percent(75) ? keys::kShiftBit | rng_.Below(2) * keys::kCtrlBit : 0};
    }
    if (s < 22) return {keys::kA, rng_.Percent(70) ? keys::kAltBit | rng_.Below(4) : 0};
    if (s < 37) return {keys::kA + rng_.Between(0, 25), RandomShift()};
    if (s < 52) return {keys::kF1 + rng_.Between(0, 11), RandomShift()};
    if (s < 67) return {keys::kNumpad0 + rng_.Between(0, 9), RandomShift()};
    if (s < 77) return {rng_.Pick(kArrows), RandomShift()};
    if (s < 85) return {rng_.Pick(std::array<int, 3>{keys::kEnter, keys::kSpace, keys::kEscape}), RandomShift()};
    return {rng_.Pick(kOthers), RandomShift()};
  }

  // --- where the mouse goes -------------------------------------------------

  Spot AnySpot() { return {rng_.Uniform(0, app().ScreenWidth()), rng_.Uniform(0, app().ScreenHeight()), "anywhere"}; }

  // A point on the element's rectangle; now and then on its edge or just
  // outside it.
  Spot SpotIn(const ui::Element& e) {
    const float left = e.ScreenLeft(), top = e.ScreenTop(), w = e.Width, h = e.Height;
    float x = rng_.Uniform(left, left + w), y = rng_.Uniform(top, top + h);
    if (rng_.Percent(10)) {
      const int edge = rng_.Below(4);  // just outside, first, last, just past the last twip
      if (rng_.Percent(50)) {
        x = std::array<float, 4>{left - 1, left, left + w - 1, left + w}[edge];
      } else {
        y = std::array<float, 4>{top - 1, top, top + h - 1, top + h}[edge];
      }
    }
    return {x, y, e.OwnerScreen()->Name() + "." + e.Name()};
  }

  Spot RandomSpot() {
    ui::Screen* front = app().FrontScreen();
    const int r = rng_.Below(100);
    if (front == &forms().form111) {
      if (auto* e = Loaded(forms().form111)) return MainScreenSpot(*e, r);
    } else if (front == &forms().form3) {
      if (auto* e = Loaded(forms().form3)) {
        if (r < 35) return SpotIn(e->Picture1);
        if (r < 70) return SpotIn(e->Picture2);
        if (r < 85) return SpotIn(e->Image1);
      }
    } else if (front == &forms().form2) {
      if (auto* e = Loaded(forms().form2); e && r < 50) return SpotIn(e->Image1);
    }
    return AnySpot();
  }

  // The cells above all (the crosses board more often, since crosses move
  // first), then the selectors, the menu row, the title and the mascot.
  Spot MainScreenSpot(screens::Form111Elements& e, int r) {
    if (r < 38) return SpotIn(e.ImgAnnTool(rng_.Between(1, 9)));
    if (r < 55) return SpotIn(e.ImgAnnTool(rng_.Between(10, 18)));
    if (r < 63) {
      ui::Element* selectors[] = {&e.Image19, &e.Image20, &e.Image23, &e.Image2, &e.Image22, &e.Image27};
      return SpotIn(*selectors[rng_.Below(6)]);
    }
    if (r < 75) {
      ui::Element* menu[] = {&e.Image6, &e.Image12, &e.Image9, &e.Label1(0), &e.Label1(1), &e.Label1(2)};
      return SpotIn(*menu[rng_.Below(6)]);
    }
    if (r < 81) return SpotIn(rng_.Percent(70) ? static_cast<ui::Element&>(e.Image5) : e.Image17);
    if (r < 88) return SpotIn(rng_.Percent(70) ? static_cast<ui::Element&>(e.Image15) : e.rboy(0));
    if (r < 91) return SpotIn(e.Picture1);
    return AnySpot();
  }

  // --- delivering and checking ---------------------------------------------

  void AdvanceClock(std::int64_t ms) {
    ++report_.events;
    Log(Format("clock +%lld ms", static_cast<long long>(ms)));
    backend().Advance(ms);
    if (app().Ended()) return Fail("the program ended while no input was handled");
    CheckWork(0, ms);
    Check();
  }

  void Deliver(const Action& a) {
    if (a.delivery == Action::Delivery::OneByOne) {
      for (std::size_t i = 0; i < a.inputs.size() && report_.failure.empty(); ++i) {
        if (!Handle(std::span(a.inputs).subspan(i, 1), std::span(a.on).subspan(i, 1), 0)) return;
      }
      return;
    }
    Handle(a.inputs, a.on, a.delivery == Action::Delivery::Late ? a.lateMs : -1);
  }

  // Queues the inputs and handles them, late by lateMs when that is
  // positive; false when the program ended or a check failed.
  bool Handle(std::span<const ui::InputEvent> inputs, std::span<const std::string> on, std::int64_t lateMs) {
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      ++report_.events;
      const std::string prefix = inputs.size() > 1 ? "queued "
                                 : lateMs > 0      ? Format("late by %lld ms: ", static_cast<long long>(lateMs))
                                                   : "";
      Log(prefix + Describe(inputs[i], on[i]) + " on " + FrontName());
      app().Post(inputs[i]);
    }
    if (inputs.size() > 1) Log(lateMs > 0 ? Format("pump late by %lld ms", static_cast<long long>(lateMs)) : "pump");
    if (lateMs > 0) {
      backend().PumpLate(lateMs);
    } else {
      backend().Pump();
    }
    if (app().Ended()) {
      CheckEnd(inputs);
      if (!report_.failure.empty()) return false;
      ++report_.programs;
      Log("the program ended through YES; a new one starts");
      NewProgram();
      return false;
    }
    CheckWork(inputs.size(), std::max<std::int64_t>(lateMs, 0));
    Check();
    return report_.failure.empty();
  }

  std::string FrontName() {
    ui::Screen* front = app().FrontScreen();
    return front ? front->Name() : "no screen";
  }

  void Log(std::string text) {
    const std::lock_guard lock(logMutex_);
    if (log_.size() == loggedEvents_) log_.pop_front();
    log_.push_back(
        Format("#%lld t=%lld ms: ", static_cast<long long>(report_.events), static_cast<long long>(VirtualMs())) +
        text);
  }

  std::string Where(const std::string& what) {
    const std::lock_guard lock(logMutex_);
    std::string text =
        Format("seed %llu, event %lld, program %d, virtual time %lld ms: ", static_cast<unsigned long long>(seed_),
               static_cast<long long>(report_.events), report_.programs, static_cast<long long>(VirtualMs())) +
        what + "\nlast events:";
    for (const std::string& line : log_) text += "\n  " + line;
    return text;
  }

  void Fail(const std::string& what) {
    if (report_.failure.empty()) report_.failure = Where(what);
  }

  // Only YES ends the program: Enter on the exit screen while YES is chosen
  // (its Timer1 runs). End runs no Unload, so the screen is as it was then.
  void CheckEnd(std::span<const ui::InputEvent> inputs) {
    const bool enter = std::any_of(inputs.begin(), inputs.end(), [](const ui::InputEvent& e) {
      return e.kind == Kind::KeyDown && e.key == keys::kEnter;
    });
    auto* exit = Loaded(forms().form3);
    if (!enter || !exit || app().ActiveScreen() != &forms().form3 || !exit->Timer1.Enabled) {
      Fail("the program ended other than through Enter with YES chosen on the exit screen");
    }
  }

  // A bound on the work of one event: every clip comes from a handler, and
  // the handlers of one input start a few clips at most, timers one per
  // interval (the cheer each second).
  void CheckWork(std::size_t inputs, std::int64_t ms) {
    const std::size_t clips = backend().PendingClips();
    const std::size_t bound = 12 + 8 * inputs + static_cast<std::size_t>(ms / 200);
    if (clips > bound) Fail(Format("%zu clips started in one event (at most %zu expected)", clips, bound));
  }

  void Check() {
    for (auto check : {&Session::CheckClips, &Session::CheckScreens, &Session::CheckCursor, &Session::CheckTimers,
                       &Session::CheckBoard, &Session::CheckChoices, &Session::CheckExitChoice, &Session::CheckFreed}) {
      if (!report_.failure.empty()) return;
      (this->*check)();
    }
  }

  void CheckClips() {
    for (int id : backend().TakeClips()) {
      if (id == 0) return Fail("a clip started that is none of the nine");
      ++report_.clips[id];
    }
  }

  // Some screen of the game is always in front and active.
  void CheckScreens() {
    ui::Screen* front = app().FrontScreen();
    if (!front || !front->IsLoaded()) return Fail("no loaded screen in front");
    if (app().ActiveScreen() != front) return Fail("the screen in front is not the active screen");
    if (front != lastActive_) ++report_.activations[front->Name()];
    lastActive_ = front;
  }

  // The cursor counter is back at its start value whenever the main screen
  // is in front, and below it whenever another screen is.
  void CheckCursor() {
    auto& f = forms();
    const int counter = app().CursorCounter();
    if (backend().CursorVisible() != (counter >= 0)) return Fail("cursor visibility does not follow its counter");
    ui::Screen* active = app().ActiveScreen();
    if (active == &f.form111 && counter != 0) {
      return Fail(Format("cursor counter %d while the main screen is in front", counter));
    }
    if (active != &f.form111 && counter >= 0) {
      return Fail(Format("cursor shown (counter %d) while %s is in front", counter, active->Name().c_str()));
    }
  }

  // The timers of the loaded screens.
  std::vector<const ui::Timer*> Timers() {
    std::vector<const ui::Timer*> timers;
    auto add = [&timers](std::initializer_list<const ui::Timer*> some) {
      for (const ui::Timer* t : some) timers.push_back(t);
    };
    auto& f = forms();
    if (auto* e = Loaded(f.form1)) add({&e->Timer1, &e->Timer2});
    if (auto* e = Loaded(f.form111)) add({&e->Timer1, &e->Timer2, &e->Timer3, &e->Timer4, &e->Timer5});
    if (auto* e = Loaded(f.form3)) add({&e->Timer1, &e->Timer2});
    if (auto* e = Loaded(f.about)) add({&e->Timer1, &e->Timer2});
    return timers;
  }

  // Every running timer is scheduled, on its next tick within one interval;
  // none is overdue once the event has been handled.
  void CheckTimers() {
    const std::int64_t now = backend().NowMs();
    for (const ui::Timer* t : Timers()) {
      const bool running = t->Enabled && t->Interval > 0;
      if (t->scheduled != running || (running && (t->deadline <= now || t->deadline > now + t->Interval))) {
        return Fail(Format("%s.%s: enabled %d, interval %d, scheduled %d, due at %lld ms",
                           t->OwnerScreen()->Name().c_str(), t->Name().c_str(), static_cast<int>(t->Enabled),
                           t->Interval.get(), static_cast<int>(t->scheduled), static_cast<long long>(t->deadline)));
      }
    }
  }

  // The three views of every cell, the turn, the red line and the flags
  // that follow from the marks.
  void CheckBoard() {
    auto* e = Loaded(forms().form111);
    if (!e) return;
    const screens::Form111& main = forms().form111;
    std::array<Mark, 9> marks{};
    int crosses = 0, noughts = 0;
    std::vector<int> red;
    bool redCross = false, redNought = false;
    for (int n = 1; n <= 9; ++n) {
      const ui::Image& xButton = e->ImgAnnTool(n);
      const ui::Image& oButton = e->ImgAnnTool(n + 9);
      const std::string& xMark = NameOf(e->Image1(n + 8).Picture);
      const std::string& oMark = NameOf(e->Image1(n - 1).Picture);
      const ui::PictureRef& demo = e->Command(n).DisabledPicture;
      const std::string& demoName = NameOf(demo);
      const bool blank = demo && demo == e->Command1.Picture.get();
      if (xButton.Visible && oButton.Visible && NameOf(xButton.Picture) == kFreeCross &&
          NameOf(oButton.Picture) == kFreeNought && !e->Image1(n + 8).Picture.get() &&
          !e->Image1(n - 1).Picture.get() && blank) {
        marks[n - 1] = Mark::Free;
      } else if (!xButton.Visible && !oButton.Visible && xMark == kRedCross && oMark == kTakenTile &&
                 (demoName == kDemoCross || demoName == kRedCross)) {
        marks[n - 1] = Mark::Cross;
        ++crosses;
        if (demoName == kRedCross) {
          red.push_back(n);
          redCross = true;
        }
      } else if (!xButton.Visible && !oButton.Visible && oMark == kRedNought && xMark == kTakenTile &&
                 (demoName == kDemoNought || demoName == kRedNought)) {
        marks[n - 1] = Mark::Nought;
        ++noughts;
        if (demoName == kRedNought) {
          red.push_back(n);
          redNought = true;
        }
      } else {
        return Fail(
            Format("cell %d is in no row of the cell-state table: crosses board %s (%s) over %s, noughts "
                   "board %s (%s) over %s, demo %s",
                   n, xButton.Visible ? "up" : "down", NameOf(xButton.Picture).c_str(), xMark.c_str(),
                   oButton.Visible ? "up" : "down", NameOf(oButton.Picture).c_str(), oMark.c_str(),
                   blank ? "blank" : demoName.c_str()));
      }
    }
    const auto board = [&] { return BoardText(marks, red); };
    const bool redLine = red.size() == 3 && !(redCross && redNought) &&
                         std::any_of(game::kLines.begin(), game::kLines.end(),
                                     [&](const game::Line& l) { return std::equal(l.begin(), l.end(), red.begin()); });
    if (!red.empty() && !redLine) return Fail("red cells that are not one line: " + board());
    const int turn = main.TurnState;
    const bool turnAgrees = (turn == 0 && crosses == noughts && !redLine) ||
                            (turn == 1 && crosses == noughts + 1 && !redLine) ||
                            (turn == 2 && redLine && (crosses == noughts || crosses == noughts + 1));
    if (!turnAgrees) return Fail(Format("TurnState %d with the board ", turn) + board());
    if (e->Label2.Visible != (crosses > 0) || main.SelectorLock != (crosses > 0 ? 4 : 3)) {
      return Fail(Format("Label2 %s, SelectorLock %d with the board ", e->Label2.Visible ? "shown" : "hidden",
                         main.SelectorLock) +
                  board());
    }
    if (e->rboy(0).Visible != (turn == 2)) {
      return Fail(
          Format("result panel %s with TurnState %d and the board ", e->rboy(0).Visible ? "shown" : "hidden", turn) +
          board());
    }
    // The mascot stands above the winner's board: the banner is read from its place.
    const float crossesPlace = e->Picture1.Left + e->Picture1.Width + 810.0f;
    const float noughtsPlace = e->Picture1.Left - 1310.0f;
    if (e->Image15.Visible != redLine || (redLine && e->Image15.Left != (redCross ? crossesPlace : noughtsPlace))) {
      return Fail(Format("mascot %s at %.1f (crosses %.1f, noughts %.1f) with the board ",
                         e->Image15.Visible ? "shown" : "hidden", e->Image15.Left.get(), crossesPlace, noughtsPlace) +
                  board());
    }
    CheckMarkIdentity(*e, marks);
    CountGame(main, *e, crosses + noughts, turn == 2);
  }

  // Mode and strength, once the main screen is in front (its Activate sets
  // them up): it shows one of the two displays whole, and the strength word
  // it shows is the strength the computer plays. PlayMode and LevelIndex are
  // not compared: a mode or strength key typed ahead runs inside the clip of
  // the one before, which then finishes its own steps, so they may disagree
  // with what is shown until the screen is activated again.
  void CheckChoices() {
    const screens::Form111& main = forms().form111;
    auto* e = Loaded(forms().form111);
    if (!e || app().ActiveScreen() != &forms().form111) return;
    const bool one = e->Image18.Visible && e->Image20.Visible && e->Image23.Visible && e->Image2.Visible &&
                     e->Image22.Visible && e->Image27.Visible && !e->Image19.Visible && !e->Image21.Visible;
    const bool two = !e->Image18.Visible && !e->Image20.Visible && !e->Image23.Visible && !e->Image2.Visible &&
                     !e->Image22.Visible && !e->Image27.Visible && e->Image19.Visible && e->Image21.Visible;
    if (!one && !two) return Fail("the mode and strength pictures show neither display");
    const ui::PictureRef& word = e->Image27.Picture;
    const std::int32_t shown = word == e->Image24.Picture   ? game::kEasyCode
                               : word == e->Image25.Picture ? game::kNormalCode
                               : word == e->Image26.Picture ? game::kHardCode
                                                            : -1;
    if (shown != main.LevelCode) {
      return Fail(Format("the strength word is %s, but LevelCode is %d", NameOf(word).c_str(), main.LevelCode));
    }
  }

  // The exit screen's choice lives in its timers: exactly one of them runs.
  void CheckExitChoice() {
    auto* e = Loaded(forms().form3);
    if (e && e->Timer1.Enabled == e->Timer2.Enabled) {
      return Fail(Format("exit screen with YES's timer %s and NO's timer %s", e->Timer1.Enabled ? "on" : "off",
                         e->Timer2.Enabled ? "on" : "off"));
    }
  }

  // The line test and the computer recognise a mark by its picture object,
  // so all marks of one role on the board are one object: the store's own
  // while the WAIT screen is loaded.
  void CheckMarkIdentity(screens::Form111Elements& e, const std::array<Mark, 9>& marks) {
    std::map<std::string, const ui::Picture*> objects;  // by role
    auto one = [&](const ui::PictureRef& p) { return objects.emplace(p->Name(), p.get()).first->second == p.get(); };
    for (int n = 1; n <= 9; ++n) {
      if (marks[n - 1] == Mark::Free) continue;
      if (!one(e.Command(n).DisabledPicture) || !one(e.Image1(n + 8).Picture) || !one(e.Image1(n - 1).Picture)) {
        return Fail(Format("cell %d holds a mark of another picture object than the cells before it", n));
      }
    }
    auto* store = Loaded(forms().form1);
    if (!store) return;
    for (const ui::PictureBox* holder :
         {&store->Picture1, &store->Picture2, &store->Picture3, &store->Picture6, &store->Picture7}) {
      const ui::PictureRef& p = holder->Picture;
      const auto it = objects.find(p->Name());
      if (it != objects.end() && it->second != p.get()) {
        return Fail("the board holds a " + p->Name() + " of an earlier load of the WAIT screen");
      }
    }
  }

  static std::string BoardText(const std::array<Mark, 9>& marks, const std::vector<int>& red) {
    std::string text;
    for (int n = 1; n <= 9; ++n) {
      const bool isRed = std::find(red.begin(), red.end(), n) != red.end();
      const Mark m = marks[n - 1];
      text += m == Mark::Free ? '.' : m == Mark::Cross ? (isRed ? 'X' : 'x') : (isRed ? 'O' : 'o');
      if (n % 3 == 0 && n < 9) text += '/';
    }
    return text;
  }

  // Each load of the main screen is one game; it is counted once.
  void CountGame(const screens::Form111& main, screens::Form111Elements& e, int marks, bool won) {
    const std::uint64_t load = main.LoadSerial();
    auto once = [load](std::uint64_t& counted, int& count) {
      if (counted != load) ++count;
      counted = load;
    };
    if (won) once(countedWin_, report_.wins);
    if (!won && marks == 9) once(countedFull_, report_.fullBoards);
    if (marks > 0 && e.Image21.Visible) once(countedTwoPlayer_, report_.twoPlayerGames);
  }

  // Closed screens are freed once the event is over: the picture of each
  // load that no other screen shares must be gone with its elements.
  void CheckFreed() {
    auto& f = forms();
    Watch(0, f.form1, [](screens::Form1Elements& e) { return e.Image1.Picture.get(); });
    Watch(1, f.form111, [](screens::Form111Elements& e) { return e.Image5.Picture.get(); });
    Watch(2, f.form2, [](screens::Form2Elements& e) { return e.Image1.Picture.get(); });
    Watch(3, f.form3, [](screens::Form3Elements& e) { return e.Image1.Picture.get(); });
    Watch(4, f.about, [](screens::AboutElements& e) { return e.Image5.Picture.get(); });
  }

  template <class Els, class Own>
  void Watch(int slot, ui::Form<Els>& form, Own own) {
    LoadWatch& w = watches_[slot];
    if (form.IsLoaded() && form.LoadSerial() == w.serial) return;
    if (!w.picture.expired()) {
      return Fail(form.Name() + " was closed or reloaded, but the elements of its earlier load are still alive");
    }
    w = {};
    if (Els* e = Loaded(form)) w = {form.LoadSerial(), own(*e)};
  }

  const std::uint64_t seed_;
  const int width_, height_;
  Rng rng_;
  std::unique_ptr<Program> program_;
  std::int64_t pastProgramsMs_ = 0;
  int heldButtons_ = 0;
  std::vector<int> heldKeys_;
  ui::Screen* lastActive_ = nullptr;
  std::array<LoadWatch, 5> watches_{};
  std::uint64_t countedWin_ = 0, countedFull_ = 0, countedTwoPlayer_ = 0;
  // Known fault: an exit screen that was left behind the main screen is
  // activated again by the next Esc and lowers the cursor counter twice.
  Report report_;
  std::mutex logMutex_;
  std::deque<std::string> log_;
  const std::size_t loggedEvents_ = LoggedEvents();
};

}  // namespace

void PlayerBackend::PlayWave(std::span<const std::uint8_t> wave) {
  int id = 0;
  for (int candidate : kClipIds) {
    const auto bytes = media::FindResource(candidate, "ATM_SOUND");
    if (std::equal(wave.begin(), wave.end(), bytes.begin(), bytes.end())) id = candidate;
  }
  clips_.push_back(id);
}

std::vector<int> PlayerBackend::TakeClips() { return std::exchange(clips_, {}); }

Report Play(std::uint64_t seed, int widthPixels, int heightPixels, const Budget& budget) {
  Session session(seed, widthPixels, heightPixels);
  return session.Run(budget);
}

std::string Summary(const Report& r) {
  std::string text =
      Format("%lld events, %.1f virtual hours, %d programs, %d wins, %d full boards, %d two-player games",
             static_cast<long long>(r.events), static_cast<double>(r.virtualMs) / 3.6e6, r.programs, r.wins,
             r.fullBoards, r.twoPlayerGames);
  text += "\nscreens activated:";
  for (const auto& [name, count] : r.activations) text += Format(" %s %d", name.c_str(), count);
  text += "\nclips:";
  for (const auto& [id, count] : r.clips) text += Format(" %d x%d", id, count);
  return text;
}

}  // namespace random_player
