#pragma once
// One run of the game as the random player plays it, on a backend that
// notes each clip by its number, and what the player and the checks read
// of it without changing it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "media/resources.h"
#include "platform/ui/headless_backend.h"
#include "tests/support/test_game.h"

namespace random_player {

// The headless backend as the player drives it. Clips are recorded by
// number and not decoded, which would take most of a long run's time.
class PlayerBackend : public ui::HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void PlayWave(std::span<const std::uint8_t> wave) override {
    int id = 0;
    for (int candidate : {61, 64, 67, 70, 72, 73, 74, 75, 76}) {
      const auto bytes = media::FindResource(candidate, "ATM_SOUND");
      if (std::equal(wave.begin(), wave.end(), bytes.begin(), bytes.end())) id = candidate;
    }
    clips_.push_back(id);
  }

  // The clips (61..76) started since the last call; 0 for bytes that are
  // none of the nine.
  std::vector<int> TakeClips() { return std::exchange(clips_, {}); }
  std::size_t PendingClips() const { return clips_.size(); }

 private:
  std::vector<int> clips_;
};

// One run of the program, from the WAIT screen to YES on the exit screen.
using Program = TestGame<PlayerBackend>;

// A screen's elements if it is loaded. The player and the checks never go
// through E(), which would load a closed screen and so change the game.
template <class Els>
Els* Loaded(ui::Form<Els>& form) {
  return form.IsLoaded() ? static_cast<Els*>(form.Elements()) : nullptr;
}

// The timers of the loaded screens.
inline std::vector<const ui::Timer*> Timers(screens::Forms& f) {
  std::vector<const ui::Timer*> timers;
  auto add = [&timers](std::initializer_list<const ui::Timer*> some) {
    for (const ui::Timer* t : some) timers.push_back(t);
  };
  if (auto* e = Loaded(f.form1)) add({&e->Timer1, &e->Timer2});
  if (auto* e = Loaded(f.form111)) add({&e->Timer1, &e->Timer2, &e->Timer3, &e->Timer4, &e->Timer5});
  if (auto* e = Loaded(f.form3)) add({&e->Timer1, &e->Timer2});
  if (auto* e = Loaded(f.about)) add({&e->Timer1, &e->Timer2});
  return timers;
}

}  // namespace random_player
