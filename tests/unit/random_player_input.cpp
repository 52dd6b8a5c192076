#include "tests/unit/random_player_input.h"

#include <algorithm>

#include "platform/ui/keys.h"
#include "platform/ui/pad_input.h"
#include "screens/forms.h"

namespace random_player {

namespace keys = ui::keys;
using Kind = ui::InputEvent::Kind;

void Player::NewProgram() {
  heldButtons_ = 0;
  heldKeys_.clear();
}

Action Player::Next(Program& program) {
  program_ = &program;
  Action action;
  const int r = rng_.Below(100);
  if (r >= 77) {
    action.delivery = Action::Delivery::Clock;
    action.clockMs = RandomStep();
    return action;
  }
  // One input (or a press and its release) out of 100 in these shares.
  static constexpr std::pair<int, void (Player::*)(Action&)> kOne[] = {
      {28, &Player::AddClick},   {36, &Player::AddMove},    {39, &Player::AddPress},
      {42, &Player::AddRelease}, {58, &Player::AddKeyTap},  {61, &Player::AddKeyDown},
      {63, &Player::AddKeyUp},   {66, &Player::AddHeldKey}, {69, &Player::AddPadPress}};
  for (const auto& [below, add] : kOne) {
    if (r < below) {
      (this->*add)(action);
      return action;
    }
  }
  action.delivery = r < 74 ? Action::Delivery::Queued : Action::Delivery::Late;
  for (int n = rng_.Between(1, 4); n > 0; --n) AddAnyInput(action);
  action.lateMs = LateBy();
  return action;
}

// Late input mostly comes just as one of the running timers is due, where
// its tick can slip into the yield of the input's handler.
std::int64_t Player::LateBy() {
  std::vector<const ui::Timer*> timers = Timers(forms());
  std::erase_if(timers, [](const ui::Timer* t) { return !t->Scheduled(); });
  std::int64_t late = rng_.Percent(60) ? rng_.Between(1, 50) : rng_.Between(51, 600);
  if (!timers.empty() && rng_.Percent(60)) {
    // A timer due at 5,250,700 us with the clock at 5,200 ms gives 50 to 52 ms. The division drops
    // the fraction, so 50 falls just before the tick and 51 just after it. The test for an empty
    // list comes first, as there would be no timer to pick.
    late = timers[rng_.Below(static_cast<int>(timers.size()))]->DueUs() / 1000 - program_->backend.NowMs() +
           rng_.Between(0, 2);
  }
  return late;
}

// Mostly short steps, now and then seconds of waiting.
std::int64_t Player::RandomStep() {
  const int r = rng_.Below(100);
  if (r < 50) return rng_.Between(1, 60);
  if (r < 80) return rng_.Between(61, 700);
  if (r < 96) return rng_.Between(701, 3000);
  return rng_.Between(3001, 30000);
}

void Player::AddAnyInput(Action& a) {
  const int r = rng_.Below(9);
  if (r < 3) return AddClick(a);
  if (r < 4) return AddMove(a);
  if (r < 5) return rng_.Percent(50) ? AddPress(a) : AddRelease(a);
  if (r < 7) return AddKeyTap(a);
  if (r < 8) return AddPadPress(a);
  return rng_.Percent(50) ? AddKeyDown(a) : AddKeyUp(a);
}

void Player::AddMouse(Action& a, Kind kind, const Spot& spot, int button) {
  ui::InputEvent e;
  e.kind = kind;
  e.x = spot.x;
  e.y = spot.y;
  e.button = button;
  e.shift = rng_.Percent(90) ? 0 : rng_.Between(1, 7);
  a.inputs.push_back(e);
  // inputs and on grow together, so the same index gives an event and the name of what it was
  // aimed at. AddKey keeps this up with an empty name.
  a.on.push_back(spot.on);
}

void Player::AddKey(Action& a, Kind kind, int code, int shift) {
  ui::InputEvent e;
  e.kind = kind;
  e.key = code;
  e.shift = shift;
  a.inputs.push_back(e);
  a.on.emplace_back();
}

int Player::RandomButton() {
  const int r = rng_.Below(100);
  return r < 80 ? keys::kLeftButton : r < 92 ? keys::kRightButton : keys::kMiddleButton;
}

// Press and release on one spot; sometimes the release lands elsewhere.
void Player::AddClick(Action& a) {
  const Spot spot = RandomSpot();
  const int button = RandomButton();
  AddMouse(a, Kind::MouseDown, spot, button);
  AddMouse(a, Kind::MouseUp, rng_.Percent(90) ? spot : RandomSpot(), button);
}

// A move carries the mask of all held buttons, while a press or release names a single one.
void Player::AddMove(Action& a) { AddMouse(a, Kind::MouseMove, RandomSpot(), heldButtons_); }

void Player::AddPress(Action& a) {
  const int button = RandomButton();
  heldButtons_ |= button;
  AddMouse(a, Kind::MouseDown, RandomSpot(), button);
}

// Releases a held button, or now and then one that is not held.
void Player::AddRelease(Action& a) {
  int button = RandomButton();
  if (heldButtons_ && rng_.Percent(90)) {
    // Redrawing keeps the usual weights among the held buttons. It ends because the mask holds
    // only buttons that RandomButton can return.
    do button = RandomButton();
    while (!(heldButtons_ & button));
  }
  heldButtons_ &= ~button;
  AddMouse(a, Kind::MouseUp, RandomSpot(), button);
}

void Player::AddKeyTap(Action& a) {
  const auto [code, shift] = RandomKey();
  AddKey(a, Kind::KeyDown, code, shift);
  AddKey(a, Kind::KeyUp, code, shift);
}

void Player::AddKeyDown(Action& a) {
  const auto [code, shift] = RandomKey();
  // At most eight keys are remembered. The oldest is forgotten without a release, so it can stay
  // down for the program.
  if (heldKeys_.size() == 8) heldKeys_.erase(heldKeys_.begin());
  heldKeys_.push_back(code);
  AddKey(a, Kind::KeyDown, code, shift);
}

void Player::AddKeyUp(Action& a) {
  int code = RandomKey().first;
  if (!heldKeys_.empty() && rng_.Percent(85)) {
    const auto it = heldKeys_.begin() + rng_.Below(static_cast<int>(heldKeys_.size()));
    // The code is copied out before the erase, which invalidates the iterator.
    code = *it;
    heldKeys_.erase(it);
  }
  AddKey(a, Kind::KeyUp, code, RandomShift());
}

// A key held long enough to repeat: several presses, then the release.
void Player::AddHeldKey(Action& a) {
  // The release is in the same action, so the key never enters heldKeys_.
  const auto [code, shift] = RandomKey();
  for (int n = rng_.Between(2, 10); n > 0; --n) AddKey(a, Kind::KeyDown, code, shift);
  AddKey(a, Kind::KeyUp, code, shift);
}

// A press of any of a pad's buttons, the directions and A more often, from
// one of one or two pads (or, now and then, a third).
void Player::AddPadPress(Action& a) {
  ui::InputEvent e;
  e.kind = Kind::PadPress;
  const int r = rng_.Below(100);
  e.button = r < 40 ? ui::pad::kUp + rng_.Below(4) : r < 60 ? ui::pad::kSouth : rng_.Below(ui::pad::kButtonCount);
  e.pads = rng_.Percent(10) ? 3 : rng_.Between(1, 2);
  e.pad = rng_.Below(e.pads);
  a.inputs.push_back(e);
  a.on.emplace_back();
}

int Player::RandomShift() { return rng_.Percent(85) ? 0 : rng_.Between(1, 7); }

// Keys that matter on the screen in front come up more often.
std::pair<int, int> Player::RandomKey() {
  static constexpr std::array<int, 12> kOthers{9, 8, 36, 46, 0, 7, 145, 166, 200, 255, 300, 65535};
  static constexpr std::array<int, 4> kArrows{keys::kLeft, keys::kUp, keys::kRight, keys::kDown};
  ui::Screen* front = app().FrontScreen();
  // Rolls beyond a screen's own shares fall through to the general draw below: 22 in 100 on form3,
  // 70 on form2, 60 on form111, and all of them elsewhere.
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
    // The product binds before the bar, so this is Shift alone or Shift with Ctrl, evenly; a
    // quarter of the digits come with no modifier.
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

Player::Spot Player::AnySpot() {
  return {rng_.Uniform(0, app().ScreenWidth()), rng_.Uniform(0, app().ScreenHeight()), "anywhere"};
}

// A point on the element's rectangle; now and then on its edge or just
// outside it.
Player::Spot Player::SpotIn(const ui::Element& e) {
  // Visibility is not looked at, so hidden elements are aimed at too, such as the buttons of a
  // taken cell.
  const float left = e.ScreenLeft(), top = e.ScreenTop(), w = e.Width, h = e.Height;
  float x = rng_.Uniform(left, left + w), y = rng_.Uniform(top, top + h);
  if (rng_.Percent(10)) {
    const int edge = rng_.Below(4);  // just outside, first, last, just past the last twip
    if (rng_.Percent(50)) {
      // With left 100 and width 50 the choices are 99, 100, 149 and 150. Only one axis is
      // replaced; the other keeps its place within the element.
      x = std::array<float, 4>{left - 1, left, left + w - 1, left + w}[edge];
    } else {
      y = std::array<float, 4>{top - 1, top, top + h - 1, top + h}[edge];
    }
  }
  return {x, y, e.OwnerScreen()->Name() + "." + e.Name()};
}

Player::Spot Player::RandomSpot() {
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
Player::Spot Player::MainScreenSpot(screens::Form111Elements& e, int r) {
  // Indexes 1 to 9 are the crosses board and 10 to 18 the noughts board, so 12 is cell 3 for
  // noughts.
  if (r < 38) return SpotIn(e.ImgAnnTool(rng_.Between(1, 9)));
  if (r < 55) return SpotIn(e.ImgAnnTool(rng_.Between(10, 18)));
  if (r < 63) {
    // Image19 belongs to one mode display and the other five to the other, so some picks land on a
    // hidden picture.
    ui::Element* selectors[] = {&e.Image19, &e.Image20, &e.Image23, &e.Image2, &e.Image22, &e.Image27};
    return SpotIn(*selectors[rng_.Below(6)]);
  }
  if (r < 75) {
    ui::Element* menu[] = {&e.Image6, &e.Image12, &e.Image9, &e.Label1(0), &e.Label1(1), &e.Label1(2)};
    return SpotIn(*menu[rng_.Below(6)]);
  }
  // The cast makes both arms a reference to the base class, so the chosen element itself is passed
  // on.
  if (r < 81) return SpotIn(rng_.Percent(70) ? static_cast<ui::Element&>(e.Image5) : e.Image17);
  if (r < 88) return SpotIn(rng_.Percent(70) ? static_cast<ui::Element&>(e.Image15) : e.rboy(0));
  if (r < 91) return SpotIn(e.Picture1);
  return AnySpot();
}

}  // namespace random_player
