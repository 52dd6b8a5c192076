#pragma once
// What must always hold in the game, checked by the random player after
// every event: the screens, the cursor, the timers, the board in its three
// views, the choices, and that closed screens are freed. The checks also
// tally what the run got around to (wins, screens, clips) in the report.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/backend.h"
#include "tests/unit/random_player_program.h"
#include "tests/unit/random_player_report.h"

namespace random_player {

class Checks {
 public:
  explicit Checks(Report& report) : report_(report) {}

  // A new program has started; it is checked at once.
  void NewProgram(Program& program);
  // After an event: `inputs` handled (0 for a clock step) over `ms`.
  void AfterEvent(std::size_t inputs, std::int64_t ms);
  // The program ended while `inputs` were handled.
  void AfterEnd(std::span<const ui::InputEvent> inputs);
  // What the first check that failed found, since the last call; "" when all held.
  std::string TakeFailure();

 private:
  enum class Mark { Free, Cross, Nought };

  // A picture that belongs to one load of a screen only: once the screen is
  // closed and the event is over, nothing may hold it any more.
  struct LoadWatch {
    std::uint64_t serial = 0;
    std::weak_ptr<const ui::Picture> picture;
  };

  ui::App& app() { return program_->app; }
  PlayerBackend& backend() { return program_->backend; }
  screens::Forms& forms() { return program_->forms; }
  void Fail(const std::string& what);

  void CheckEnd(std::span<const ui::InputEvent> inputs);
  void CheckWork(std::size_t inputs, std::int64_t ms);
  void Check();
  void CheckClips();
  void CheckScreens();
  void CheckCursor();
  void CheckTimers();
  void CheckBoard();
  void CheckChoices();
  void CheckExitChoice();
  void CheckMarkIdentity(screens::Form111Elements& e, const std::array<Mark, 9>& marks);
  static std::string BoardText(const std::array<Mark, 9>& marks, const std::vector<int>& red);
  void CountGame(const screens::Form111& main, screens::Form111Elements& e, int marks, bool won);
  void CheckFreed();
  template <class Els, class Own>
  void Watch(int slot, ui::Form<Els>& form, Own own);

  Report& report_;
  Program* program_ = nullptr;
  std::string failure_;
  ui::Screen* lastActive_ = nullptr;
  std::array<LoadWatch, 5> watches_{};
  std::uint64_t countedWin_ = 0, countedFull_ = 0, countedTwoPlayer_ = 0;
};

}  // namespace random_player
