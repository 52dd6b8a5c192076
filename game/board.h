#pragma once
// The board as the rules see it: cells 1..9 in reading order, what each cell
// holds, and the eight lines with the order in which the lines through a
// cell are tested after a move there.

#include <array>
#include <cstdint>
#include <optional>

namespace game {

enum class Cell : std::uint8_t {
  Free,    // both cell buttons still up
  Cross,   // the demo cell shows the plain cross
  Nought,  // the demo cell shows the plain nought
  Other,   // taken, but neither plain mark (a red mark of a completed line)
};

// What cells 1..9 hold; index cell - 1.
using BoardView = std::array<Cell, 9>;

inline Cell At(const BoardView& board, int cell) { return board[cell - 1]; }

// A line's three cells in ascending order.
using Line = std::array<int, 3>;

// All eight lines in ascending order of their cell triples.
inline constexpr std::array<Line, 8> kLines{
    {{1, 2, 3}, {1, 4, 7}, {1, 5, 9}, {2, 5, 8}, {3, 5, 7}, {3, 6, 9}, {4, 5, 6}, {7, 8, 9}}};

// The lines through one cell, in the order they are tested.
struct CellLines {
  std::array<Line, 4> lines{};
  int count = 0;
  constexpr const Line* begin() const { return lines.data(); }
  constexpr const Line* end() const { return lines.data() + count; }
};

constexpr CellLines LinesThrough(int cell) {
  CellLines result;
  for (const Line& line : kLines) {
    if (line[0] == cell || line[1] == cell || line[2] == cell) result.lines[result.count++] = line;
  }
  return result;
}

// The line that a `mark` just placed in `cell` completes: the first line
// through the cell, in test order, whose three cells all hold `mark`.
constexpr std::optional<Line> CompletedLine(const BoardView& board, int cell, Cell mark) {
  for (const Line& line : LinesThrough(cell)) {
    if (At(board, line[0]) == mark && At(board, line[1]) == mark && At(board, line[2]) == mark) return line;
  }
  return std::nullopt;
}

}  // namespace game
