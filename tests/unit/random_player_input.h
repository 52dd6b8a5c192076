#pragma once
// The random player's hand: from a seed, what it does next on whatever
// screen is in front. It clicks, moves the mouse, presses and holds keys,
// presses a gamepad's buttons, sends input in bursts or late, and lets the
// clock run.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/backend.h"
#include "tests/unit/random_player_program.h"

namespace random_player {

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

// One thing the player does: let the clock run, or send inputs one by one
// (each handled before the next is sent), all queued before one pump, or
// queued and handled late.
struct Action {
  enum class Delivery { Clock, OneByOne, Queued, Late } delivery = Delivery::OneByOne;
  std::int64_t clockMs = 0;  // Clock
  std::vector<ui::InputEvent> inputs;
  std::vector<std::string> on;  // what each mouse input aims at, for the log
  std::int64_t lateMs = 0;      // Late
};

class Player {
 public:
  explicit Player(std::uint64_t seed) : rng_(seed) {}

  // A new program starts: nothing is held any more.
  void NewProgram();
  // Now and then the frame is drawn, as the real loop does after each pump.
  bool PresentNow() { return rng_.Below(1000) == 0; }
  Action Next(Program& program);

 private:
  struct Spot {
    float x, y;
    std::string on;
  };

  std::int64_t LateBy();
  std::int64_t RandomStep();
  void AddAnyInput(Action& a);
  void AddMouse(Action& a, ui::InputEvent::Kind kind, const Spot& spot, int button);
  void AddKey(Action& a, ui::InputEvent::Kind kind, int code, int shift);
  int RandomButton();
  void AddClick(Action& a);
  void AddMove(Action& a);
  void AddPress(Action& a);
  void AddRelease(Action& a);
  void AddKeyTap(Action& a);
  void AddKeyDown(Action& a);
  void AddKeyUp(Action& a);
  void AddHeldKey(Action& a);
  void AddPadPress(Action& a);
  int RandomShift();
  std::pair<int, int> RandomKey();
  Spot AnySpot();
  Spot SpotIn(const ui::Element& e);
  Spot RandomSpot();
  Spot MainScreenSpot(screens::Form111Elements& e, int r);

  ui::App& app() { return program_->app; }
  screens::Forms& forms() { return program_->forms; }

  Rng rng_;
  Program* program_ = nullptr;  // the one being played, during Next
  int heldButtons_ = 0;
  std::vector<int> heldKeys_;
};

}  // namespace random_player
