#pragma once
// The computer's noughts: a fixed list of 70 rules tested in order against
// the board, the first that holds naming the cell for the nought. The three
// strengths differ only in which level rules LevelCode switches on.

#include <array>
#include <cstdint>

#include "game/board.h"

namespace game {

// LevelCode values: Easy, Normal, Hard. Any other value plays as Easy.
inline constexpr std::int32_t kEasyCode = 2;
inline constexpr std::int32_t kNormalCode = 5;
inline constexpr std::int32_t kHardCode = 6;

// LevelCode for LevelIndex 0 (Easy), 1 (Normal) or 2 (Hard).
constexpr std::int32_t LevelCodeOf(std::int32_t levelIndex) {
  return levelIndex == 1 ? kNormalCode : levelIndex == 2 ? kHardCode : kEasyCode;
}

struct Rule {
  std::int32_t levelCode;    // 0: every strength; otherwise LevelCode must equal it
  Cell mark;                 // what each of `cells` must hold
  std::array<int, 2> cells;  // 0 = no cell
  int target;                // must be free; the nought goes here
  int alsoFree;              // a second cell that must be free too (0 = none)
};

inline constexpr int kRuleCount = 70;

bool Holds(const Rule& rule, const BoardView& board, std::int32_t levelCode);

// Number (1..70) of the first rule that holds, or 0 when none does.
int FirstRuleThatHolds(const BoardView& board, std::int32_t levelCode);

// The cell the computer puts its nought on, or 0 when no rule holds.
int ChooseNoughtCell(const BoardView& board, std::int32_t levelCode);

}  // namespace game
