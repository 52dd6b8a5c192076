// The pure rules: the lines through each cell in test order, the opponent's
// rule list walked pair by pair, and the replies of the three strengths in
// the positions that tell them apart.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "game/board.h"
#include "game/opponent.h"

namespace {

using game::BoardView;
using game::Cell;

BoardView Board(const std::vector<int>& crosses, const std::vector<int>& noughts) {
  BoardView board;
  board.fill(Cell::Free);
  for (int c : crosses) board[c - 1] = Cell::Cross;
  for (int c : noughts) board[c - 1] = Cell::Nought;
  return board;
}

// Every cell taken by something that is neither plain mark, except `free`.
BoardView OnlyFree(const std::vector<int>& free) {
  BoardView board;
  board.fill(Cell::Other);
  for (int c : free) board[c - 1] = Cell::Free;
  return board;
}

TEST(GameLinesTest, LinesThroughEachCellInTestOrder) {
  const std::vector<std::vector<game::Line>> expected = {
      {},
      {{1, 2, 3}, {1, 4, 7}, {1, 5, 9}},
      {{1, 2, 3}, {2, 5, 8}},
      {{1, 2, 3}, {3, 5, 7}, {3, 6, 9}},
      {{1, 4, 7}, {4, 5, 6}},
      {{1, 5, 9}, {2, 5, 8}, {3, 5, 7}, {4, 5, 6}},
      {{3, 6, 9}, {4, 5, 6}},
      {{1, 4, 7}, {3, 5, 7}, {7, 8, 9}},
      {{2, 5, 8}, {7, 8, 9}},
      {{1, 5, 9}, {3, 6, 9}, {7, 8, 9}},
  };
  for (int cell = 1; cell <= 9; ++cell) {
    const auto lines = game::LinesThrough(cell);
    EXPECT_EQ(std::vector<game::Line>(lines.begin(), lines.end()), expected[cell]) << "cell " << cell;
  }
}

// The line a move completes: the first complete line through its cell in
// test order, of the mover's own marks only; red marks count for no side.
TEST(GameLinesTest, CompletedLineIsTheFirstCompleteLineThroughTheCell) {
  struct Case {
    BoardView board;
    int cell;
    Cell mark;
    std::optional<game::Line> line;
  };
  BoardView redRow = Board({5, 9}, {});
  redRow[0] = Cell::Other;
  const Case cases[] = {
      {Board({1, 2, 3}, {}), 3, Cell::Cross, game::Line{1, 2, 3}},
      {Board({1, 2, 3}, {}), 3, Cell::Nought, std::nullopt},
      {Board({}, {3, 5, 7}), 5, Cell::Nought, game::Line{3, 5, 7}},
      {Board({1, 3, 5, 7, 9}, {}), 5, Cell::Cross, game::Line{1, 5, 9}},     // 1-5-9 before 3-5-7
      {Board({1, 2, 4, 5, 6, 7}, {}), 1, Cell::Cross, game::Line{1, 4, 7}},  // 1-2-3 is open
      {Board({1, 2}, {3}), 2, Cell::Cross, std::nullopt},
      {redRow, 9, Cell::Cross, std::nullopt},  // a red mark on 1 is no cross
  };
  for (const Case& c : cases) {
    EXPECT_EQ(game::CompletedLine(c.board, c.cell, c.mark), c.line) << "cell " << c.cell;
  }
}

// Pair N: two noughts there make rule N the first that holds, two crosses
// rule 24 + N; both name the third cell of the pair's line.
TEST(GameRulesTest, WalksThePairTableInOrderForWinsThenBlocks) {
  struct Pair {
    int a, b, target;
  };
  const Pair pairs[24] = {{1, 2, 3}, {1, 3, 2}, {1, 4, 7}, {1, 7, 4}, {1, 5, 9}, {1, 9, 5}, {2, 3, 1}, {2, 5, 8},
                          {2, 8, 5}, {3, 6, 9}, {3, 7, 5}, {3, 5, 7}, {3, 9, 6}, {4, 5, 6}, {4, 6, 5}, {4, 7, 1},
                          {5, 6, 4}, {5, 7, 3}, {5, 8, 2}, {5, 9, 1}, {6, 9, 3}, {7, 8, 9}, {7, 9, 8}, {8, 9, 7}};
  for (int n = 1; n <= 24; ++n) {
    const Pair& p = pairs[n - 1];
    for (int level : {2, 5, 6}) {
      SCOPED_TRACE(testing::Message() << "pair " << n << " level " << level);
      EXPECT_EQ(game::FirstRuleThatHolds(Board({}, {p.a, p.b}), level), n);
      EXPECT_EQ(game::ChooseNoughtCell(Board({}, {p.a, p.b}), level), p.target);
      EXPECT_EQ(game::FirstRuleThatHolds(Board({p.a, p.b}, {}), level), 24 + n);
      EXPECT_EQ(game::ChooseNoughtCell(Board({p.a, p.b}, {}), level), p.target);
    }
  }
}

TEST(GameRulesTest, LevelRulesAreSwitchedOnByTheirCodeOnly) {
  const auto& rules = game::Rules();
  for (int n = 1; n <= game::kRuleCount; ++n) {
    const int expected = n >= 49 && n <= 52 ? 5 : n >= 53 && n <= 61 ? 6 : 0;
    EXPECT_EQ(rules[n - 1].levelCode, expected) << "rule " << n;
  }
  // Crosses on 1 and 8, a nought on 9: rule 49 on Normal, 58 on Hard; any
  // other code, 0 included, plays as Easy.
  const BoardView board = Board({1, 8}, {9});
  EXPECT_EQ(game::FirstRuleThatHolds(board, 5), 49);
  EXPECT_EQ(game::FirstRuleThatHolds(board, 6), 58);
  for (int code : {0, 1, 2, 3, 4, 7}) EXPECT_EQ(game::ChooseNoughtCell(board, code), 5) << "code " << code;
}

TEST(GameRulesTest, FallbackTakesTheFirstFreeCellAndCell3OnlyWith7) {
  struct Case {
    std::vector<int> free;
    int rule, cell;
  };
  const Case cases[] = {
      {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 62, 5},
      {{1, 2, 3, 4, 6, 7, 8, 9}, 63, 3},
      {{1, 2, 3, 4, 6, 8, 9}, 64, 1},
      {{2, 3, 4, 6, 8, 9}, 65, 8},
      {{2, 3, 4, 6, 7, 9}, 63, 3},
      {{2, 4, 6, 7, 9}, 66, 7},
      {{2, 4, 6, 9}, 67, 9},
      {{2, 4, 6}, 68, 2},
      {{4, 6}, 69, 6},
      {{4}, 70, 4},
      {{3}, 0, 0},
      {{}, 0, 0},
  };
  for (const Case& c : cases) {
    for (int level : {2, 5, 6}) {
      EXPECT_EQ(game::FirstRuleThatHolds(OnlyFree(c.free), level), c.rule)
          << "free cells " << testing::PrintToString(c.free) << " level " << level;
      EXPECT_EQ(game::ChooseNoughtCell(OnlyFree(c.free), level), c.cell);
    }
  }
}

// The replies that tell the strengths apart, and the choices between
// several wins or blocks.
TEST(GameRulesTest, RepliesByStrength) {
  struct Case {
    const char* what;
    std::vector<int> crosses, noughts;
    int easy, normal, hard;
  };
  const Case cases[] = {
      {"first cross in corner 1", {1}, {}, 5, 5, 9},
      {"first cross in corner 3", {3}, {}, 5, 5, 7},
      {"first cross in corner 7", {7}, {}, 5, 5, 3},
      {"first cross in corner 9", {9}, {}, 5, 5, 1},
      {"first cross in the centre", {5}, {}, 3, 3, 1},
      {"first cross on 2", {2}, {}, 5, 5, 5},
      {"first cross on 4", {4}, {}, 5, 5, 5},
      {"first cross on 6", {6}, {}, 5, 5, 5},
      {"first cross on 8", {8}, {}, 5, 5, 5},
      {"crosses 1 then 8, Easy and Normal took 5", {1, 8}, {5}, 3, 7, 9},
      {"crosses 1 then 8, Hard took 9", {1, 8}, {9}, 5, 7, 7},
      {"mirror pair 1 and 6 has no level rule", {1, 6}, {5}, 3, 3, 9},
      {"win before block", {1, 2, 9}, {4, 5}, 6, 6, 6},
      {"two wins: the earlier pair", {4, 6, 8, 9}, {1, 3, 5}, 2, 2, 2},
      {"two blocks: the earlier pair", {1, 9, 7}, {5, 3}, 4, 4, 4},
      {"Hard can be beaten: blocks 1-7, leaves 3-5-7", {1, 3, 7}, {9, 2}, 4, 4, 4},
      {"full board", {1, 2, 6, 7, 9}, {3, 4, 5, 8}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const BoardView board = Board(c.crosses, c.noughts);
    EXPECT_EQ(game::ChooseNoughtCell(board, game::kEasyCode), c.easy) << c.what << ", Easy";
    EXPECT_EQ(game::ChooseNoughtCell(board, game::kNormalCode), c.normal) << c.what << ", Normal";
    EXPECT_EQ(game::ChooseNoughtCell(board, game::kHardCode), c.hard) << c.what << ", Hard";
  }
}

// A completed line's red marks count as neither mark.
TEST(GameRulesTest, RedMarksCountAsNeitherMark) {
  BoardView board = Board({}, {});
  board[0] = board[1] = Cell::Other;  // would be pair 1, 2 of either mark
  EXPECT_EQ(game::FirstRuleThatHolds(board, game::kHardCode), 62);
}

}  // namespace
