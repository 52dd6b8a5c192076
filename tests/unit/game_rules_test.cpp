// The pure rules: the lines through each cell in test order, and where the
// computer puts its nought at each strength: wins, blocks, the replies that
// tell the strengths apart, whole games against it, and the free cell it
// takes when nothing else applies.

#include <gtest/gtest.h>

#include <cstdint>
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

const int kStrengths[] = {game::kEasyCode, game::kNormalCode, game::kHardCode};

// Two marks of one side on a line whose third cell is free: with noughts
// the computer completes the line, with crosses it blocks it, at every
// strength.
TEST(GameRulesTest, CompletesOrBlocksEveryLineFromAnyTwoOfItsCells) {
  for (const game::Line& line : game::kLines) {
    for (int free = 0; free < 3; ++free) {
      std::vector<int> two;
      for (int i = 0; i < 3; ++i) {
        if (i != free) two.push_back(line[i]);
      }
      for (int level : kStrengths) {
        SCOPED_TRACE(testing::Message() << "cells " << two[0] << " and " << two[1] << ", level " << level);
        EXPECT_EQ(game::ChooseNoughtCell(Board({}, two), level), line[free]) << "win";
        EXPECT_EQ(game::ChooseNoughtCell(Board(two, {}), level), line[free]) << "block";
      }
    }
  }
}

// Only 5 switches on Normal's replies and 6 Hard's; any other LevelCode,
// 0 before a strength was ever chosen included, plays as Easy.
TEST(GameRulesTest, AnyOtherLevelCodePlaysAsEasy) {
  const std::vector<std::vector<int>> crossesTried = {{1}, {3}, {5}, {1, 8}, {3, 8}, {2, 7}, {2, 9}};
  for (const auto& crosses : crossesTried) {
    const BoardView board = Board(crosses, {});
    const int easy = game::ChooseNoughtCell(board, game::kEasyCode);
    for (int code : {-1, 0, 1, 3, 4, 7, 8}) {
      EXPECT_EQ(game::ChooseNoughtCell(board, code), easy)
          << "code " << code << ", crosses " << testing::PrintToString(crosses);
    }
  }
  // Crosses on 1 and 8 are what sets the three apart.
  const BoardView board = Board({1, 8}, {9});
  EXPECT_EQ(game::ChooseNoughtCell(board, game::kEasyCode), 5);
  EXPECT_EQ(game::ChooseNoughtCell(board, game::kNormalCode), 7);
  EXPECT_EQ(game::ChooseNoughtCell(board, game::kHardCode), 7);
}

TEST(GameRulesTest, FallbackTakesTheFirstFreeCellAndCell3OnlyWith7) {
  struct Case {
    std::vector<int> free;
    int cell;
  };
  const Case cases[] = {
      {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 5},
      {{1, 2, 3, 4, 6, 7, 8, 9}, 3},
      {{1, 2, 3, 4, 6, 8, 9}, 1},
      {{2, 3, 4, 6, 8, 9}, 8},
      {{2, 3, 4, 6, 7, 9}, 3},
      {{2, 4, 6, 7, 9}, 7},
      {{2, 4, 6, 9}, 9},
      {{2, 4, 6}, 2},
      {{4, 6}, 6},
      {{4}, 4},
      {{3}, 0},
      {{}, 0},
  };
  for (const Case& c : cases) {
    for (int level : kStrengths) {
      EXPECT_EQ(game::ChooseNoughtCell(OnlyFree(c.free), level), c.cell)
          << "free cells " << testing::PrintToString(c.free) << " level " << level;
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
      {"crosses 3 then 8", {3, 8}, {5}, 1, 9, 7},
      {"crosses 7 then 2", {7, 2}, {5}, 1, 1, 3},
      {"crosses 9 then 2", {9, 2}, {5}, 3, 3, 1},
      {"mirror pair 1 and 6 has no level rule", {1, 6}, {5}, 3, 3, 9},
      {"win before block", {1, 2, 9}, {4, 5}, 6, 6, 6},
      {"two wins: the earlier pair", {4, 6, 8, 9}, {1, 3, 5}, 2, 2, 2},
      {"wins on 1-4-7 and 1-5-9: the column", {2, 3, 6, 8}, {1, 4, 5}, 7, 7, 7},
      {"wins on 3-6-9 and 3-5-7: the column", {1, 2, 4, 8}, {3, 5, 6}, 9, 9, 9},
      {"two blocks: the earlier pair", {1, 9, 7}, {5, 3}, 4, 4, 4},
      {"blocks of 1-4-7 and 1-5-9: the column", {1, 4, 5}, {2, 3}, 7, 7, 7},
      {"full board", {1, 2, 6, 7, 9}, {3, 4, 5, 8}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const BoardView board = Board(c.crosses, c.noughts);
    EXPECT_EQ(game::ChooseNoughtCell(board, game::kEasyCode), c.easy) << c.what << ", Easy";
    EXPECT_EQ(game::ChooseNoughtCell(board, game::kNormalCode), c.normal) << c.what << ", Normal";
    EXPECT_EQ(game::ChooseNoughtCell(board, game::kHardCode), c.hard) << c.what << ", Hard";
  }
}

// Whole games: the player's crosses in order, each answered by the
// computer on the position it leaves, until a line is complete or the
// board is full.
TEST(GameRulesTest, GamesAgainstEachStrength) {
  enum class Winner { Crosses, Noughts, None };
  struct Case {
    const char* what;
    std::int32_t level;
    std::vector<int> crosses;
    std::vector<int> replies;  // the computer's noughts
    Winner winner;
  };
  const Case cases[] = {
      {"Easy blocks only the earlier of two lines", game::kEasyCode, {1, 9, 7, 8}, {5, 3, 4}, Winner::Crosses},
      {"Normal likewise", game::kNormalCode, {1, 9, 7, 8}, {5, 3, 4}, Winner::Crosses},
      {"Hard can be beaten on 3-5-7", game::kHardCode, {1, 3, 7, 5}, {9, 2, 4}, Winner::Crosses},
      {"Easy after crosses 1 and 8", game::kEasyCode, {1, 8, 7, 9}, {5, 3, 4}, Winner::Crosses},
      {"Normal after crosses 1 and 8 threatens 3-5-7", game::kNormalCode, {1, 8, 6}, {5, 7, 3}, Winner::Noughts},
      {"Hard after crosses 1 and 8, to a full board", game::kHardCode, {1, 8, 5, 3, 4}, {9, 7, 2, 6}, Winner::None},
  };
  for (const Case& c : cases) {
    BoardView board = Board({}, {});
    std::vector<int> replies;
    Winner winner = Winner::None;
    for (int cross : c.crosses) {
      ASSERT_EQ(game::At(board, cross), Cell::Free) << c.what << ": cross " << cross;
      board[cross - 1] = Cell::Cross;
      if (game::CompletedLine(board, cross, Cell::Cross)) {
        winner = Winner::Crosses;
        break;
      }
      const int nought = game::ChooseNoughtCell(board, c.level);
      if (nought == 0) break;
      ASSERT_EQ(game::At(board, nought), Cell::Free) << c.what << ": nought " << nought;
      board[nought - 1] = Cell::Nought;
      replies.push_back(nought);
      if (game::CompletedLine(board, nought, Cell::Nought)) {
        winner = Winner::Noughts;
        break;
      }
    }
    EXPECT_EQ(replies, c.replies) << c.what;
    EXPECT_EQ(winner, c.winner) << c.what;
  }
}

// A completed line's red marks count as neither mark.
TEST(GameRulesTest, RedMarksCountAsNeitherMark) {
  BoardView board = Board({}, {});
  board[0] = board[1] = Cell::Other;  // would be pair 1, 2 of either mark
  for (int level : kStrengths) EXPECT_EQ(game::ChooseNoughtCell(board, level), 5) << "level " << level;
}

}  // namespace
