// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/patterns.h"
#include "engine/sized_board.h"
#include "game/rule.h"
#include "game/rules.h"
#include "game/stone.h"

// The other side's colour: the engine's sides are the board's cell values (BLACK_STONE,
// WHITE_STONE), which index its tables, and turn over as the game's stones do.
constexpr int opponent_of(int color) {
    return cell_value(opposite(color == BLACK_STONE ? Stone::black : Stone::white));
}

struct PositionGeometry;

// The board as the search sees it, on any board the engine plays (15 x 15 to 20 x 20); points are
// numbered y * size() + x, so a 15 x 15 board is numbered, ordered and keyed as it always was,
// and the arrays have room for the largest board. Besides the stones it keeps,
// for every point, its line keys and shapes in the four directions and, for an empty point, its
// threat and value for both colours, the per-colour sums of those values and counts of each
// threat, and the Zobrist key. play() and undo() update only the points within the rule's reach
// (four cells, five where six in a row is no five) of the move along its four lines, so undo()
// restores exactly what play() changed.
//
// Everything it says follows its rule: a five is what the rule calls one, and under renju a
// point that black may not play, as its lines show (see Foul), is no threat and has no value
// for black, so it counts towards none of black's threats.
class Position {
public:
    static constexpr int MAX_CELLS = MAX_ENGINE_BOARD * MAX_ENGINE_BOARD;
    static constexpr int BLOCKED = 3;  // a cell no stone may take (a board value out of range)

    // An empty board of `size` (clamped to the sizes the engine plays).
    explicit Position(Rule rule = Rule::free_style, int size = BOARD_SIZE);

    Rule rule() const { return rule_; }

    // Loads `board` and takes its size; a cell that is neither empty, black nor white becomes
    // BLOCKED.
    void load(const Board& board);
    void load(const SizedBoard& board);

    int size() const { return size_; }
    // The number of points, size() * size(); every point is below it.
    int cells() const { return cell_count_; }
    int x_of(int point) const { return point % size_; }
    int y_of(int point) const { return point / size_; }
    int point_at(int x, int y) const { return y * size_ + x; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < size_ && y < size_; }

    void play(int point, int color);
    void undo();

    int cell(int point) const { return cells_[point]; }
    // The stones as the game's board (BLOCKED cells stay 3); on a larger board, its top left.
    Board board() const;
    bool empty(int point) const { return cells_[point] == EMPTY; }
    int stones() const { return stones_; }
    int empties() const { return empties_; }
    std::uint64_t hash() const { return hash_; }
    const std::vector<int>& moves() const { return moves_; }

    Shape shape(int point, int dir, int color) const { return shapes_[point][dir][color - 1]; }
    Threat threat(int point, int color) const { return classes_[point][color - 1].threat; }
    int value(int point, int color) const { return classes_[point][color - 1].value; }
    // How many empty points have exactly `threat` for `color`.
    int count(int color, Threat threat) const { return counts_[color - 1][threat]; }
    // How many empty points would make at least a four for `color`.
    int fours(int color) const {
        return count(color, T_BLOCK4) + count(color, T_FOUR3) + count(color, T_FLEX4) +
               count(color, T_FIVE);
    }
    int total(int color) const { return totals_[color - 1]; }
    // Whether a stone lies within two cells of the point (the box around it).
    bool near_stone(int point) const { return near_[point] > 0; }

    // Why black may not play the empty `point` under renju, as its four lines show; FOUL_NONE
    // under the other rules and for white. A possible double three may still be allowed.
    Foul foul(int point) const { return classes_[point][0].foul; }
    // Whether `color` may play the empty `point`: only black under renju may not, on a
    // forbidden point. A possible double three is decided exactly here (game/rule.h), which
    // reads the whole board, so it belongs where a move is chosen, not in the hot loops; renju
    // is played on the game's 15 x 15 alone, and on a larger board such a point stays refused.
    bool allowed(int point, int color) const {
        return color != BLACK_STONE || foul(point) == FOUL_NONE ||
               (foul(point) == FOUL_DOUBLE_THREE && exactly_allowed(point));
    }
    // The same as far as the lines alone can tell: a possible double three is refused.
    bool plainly_allowed(int point, int color) const { return color != BLACK_STONE || foul(point) == FOUL_NONE; }

    // The first empty point with `threat` for `color`, searching the lines through `around`
    // first (where a new threat appears) and then the whole board; -1 when there is none.
    int find(int color, Threat threat, int around = -1) const;

    // The point `steps` cells from `point` along direction `dir` (0..3), or -1 off the board.
    int step(int point, int dir, int steps) const;

private:
    // Empties the board and sets its size.
    void reset(int size);
    bool exactly_allowed(int point) const;
    void refresh(int point, int dir);
    void classify(int point);
    void account(int point, int sign);
    // Writes `cell` (a colour, BLOCKED or EMPTY) into the line keys of the points on the four
    // lines through `point`, and counts a stone in (+1) or out (-1) of the box around it.
    void mark(int point, int cell, int sign);

    Rule rule_;
    bool renju_;
    int line_cells_;  // the neighbours a key holds: LINE_CELLS, or WIDE_LINE_CELLS
    const Shape* black_shapes_;
    const Shape* white_shapes_;
    const std::uint8_t* renju_lines_;  // under renju; null otherwise
    const PointClass* points_;
    const PositionGeometry* geometry_ = nullptr;
    int size_ = BOARD_SIZE;
    int cell_count_ = BOARD_SIZE * BOARD_SIZE;
    std::array<std::uint8_t, MAX_CELLS> cells_{};
    std::array<std::array<std::uint32_t, 4>, MAX_CELLS> keys_{};
    std::array<std::array<std::array<Shape, 2>, 4>, MAX_CELLS> shapes_{};
    std::array<std::array<std::uint8_t, 4>, MAX_CELLS> black_lines_{};  // renju_lines_ of each key
    std::array<std::array<PointClass, 2>, MAX_CELLS> classes_{};
    std::array<std::uint8_t, MAX_CELLS> near_{};
    std::array<std::array<int, T_COUNT>, 2> counts_{};
    std::array<int, 2> totals_{};
    std::vector<int> moves_;
    std::uint64_t hash_ = 0;
    int stones_ = 0;
    int empties_ = 0;
};

// The Zobrist key of a stone of `color` (1 or 2) on the point (x, y), the same on every machine
// and on every board size.
std::uint64_t zobrist(int x, int y, int color);
