#include "game/opponent.h"

namespace game {

namespace {

struct Pair {
  int first, second, target;
};

// Each line's three pairs, with the cell that completes them. The order
// decides which line is won or blocked when several could be.
// clang-format off
constexpr std::array<Pair, 24> kPairs{{
    {1, 2, 3}, {1, 3, 2}, {1, 4, 7}, {1, 7, 4}, {1, 5, 9}, {1, 9, 5},
    {2, 3, 1}, {2, 5, 8}, {2, 8, 5},
    {3, 6, 9}, {3, 7, 5}, {3, 5, 7}, {3, 9, 6},
    {4, 5, 6}, {4, 6, 5}, {4, 7, 1},
    {5, 6, 4}, {5, 7, 3}, {5, 8, 2}, {5, 9, 1},
    {6, 9, 3},
    {7, 8, 9}, {7, 9, 8},
    {8, 9, 7},
}};
// clang-format on

// A cross on a corner and one on the middle of a far side: take the corner
// that shares a line with both.
constexpr std::array<Pair, 4> kCornerSidePairs{{{1, 8, 7}, {3, 8, 9}, {2, 7, 1}, {2, 9, 3}}};

// Whatever is free, best cell first; 3 only while 7 is free as well.
constexpr std::array<Rule, 9> kFallback{{
    {0, Cell::Free, {0, 0}, 5, 0},
    {0, Cell::Free, {0, 0}, 3, 7},
    {0, Cell::Free, {0, 0}, 1, 0},
    {0, Cell::Free, {0, 0}, 8, 0},
    {0, Cell::Free, {0, 0}, 7, 0},
    {0, Cell::Free, {0, 0}, 9, 0},
    {0, Cell::Free, {0, 0}, 2, 0},
    {0, Cell::Free, {0, 0}, 6, 0},
    {0, Cell::Free, {0, 0}, 4, 0},
}};

constexpr std::array<Rule, kRuleCount> MakeRules() {
  std::array<Rule, kRuleCount> rules{};
  int n = 0;
  for (const Pair& p : kPairs) rules[n++] = {0, Cell::Nought, {p.first, p.second}, p.target, 0};  // win
  for (const Pair& p : kPairs) rules[n++] = {0, Cell::Cross, {p.first, p.second}, p.target, 0};   // block
  for (const Pair& p : kCornerSidePairs) rules[n++] = {kNormalCode, Cell::Cross, {p.first, p.second}, p.target, 0};
  // Hard: a cross on a corner gives the opposite corner, one in the centre gives corner 1.
  rules[n++] = {kHardCode, Cell::Cross, {1, 0}, 9, 0};
  rules[n++] = {kHardCode, Cell::Cross, {3, 0}, 7, 0};
  rules[n++] = {kHardCode, Cell::Cross, {7, 0}, 3, 0};
  rules[n++] = {kHardCode, Cell::Cross, {9, 0}, 1, 0};
  rules[n++] = {kHardCode, Cell::Cross, {5, 0}, 1, 0};
  for (const Pair& p : kCornerSidePairs) rules[n++] = {kHardCode, Cell::Cross, {p.first, p.second}, p.target, 0};
  for (const Rule& r : kFallback) rules[n++] = r;
  return rules;
}

constexpr std::array<Rule, kRuleCount> kRules = MakeRules();

}  // namespace

bool Holds(const Rule& rule, const BoardView& board, std::int32_t levelCode) {
  if (rule.levelCode != 0 && rule.levelCode != levelCode) return false;
  for (int cell : rule.cells) {
    if (cell != 0 && At(board, cell) != rule.mark) return false;
  }
  if (rule.alsoFree != 0 && At(board, rule.alsoFree) != Cell::Free) return false;
  return At(board, rule.target) == Cell::Free;
}

int FirstRuleThatHolds(const BoardView& board, std::int32_t levelCode) {
  for (int i = 0; i < kRuleCount; ++i) {
    if (Holds(kRules[i], board, levelCode)) return i + 1;
  }
  return 0;
}

int ChooseNoughtCell(const BoardView& board, std::int32_t levelCode) {
  const int rule = FirstRuleThatHolds(board, levelCode);
  return rule == 0 ? 0 : kRules[rule - 1].target;
}

}  // namespace game
