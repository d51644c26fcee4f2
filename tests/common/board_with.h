// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#pragma once

#include <string>
#include <vector>

#include "game/rules.h"

// Boards for the tests and benchmarks: a board written as a list of stones, for the tables of the
// evaluator's and the engine's, and a full board that holds no five.

// One stone of such a list: its point and its colour (1 black, 2 white).
struct PlacedStone {
    int x;
    int y;
    int color;
};

inline Board board_with(const std::vector<PlacedStone>& stones) {
    Board board{};
    for (const PlacedStone& s : stones) {
        board[s.y][s.x] = s.color;
    }
    return board;
}

// A board drawn as rows from row `top` down: 'X' black, 'O' white, anything else empty; the rest
// of the board is empty.
inline Board board_from_rows(int top, const std::vector<std::string>& rows) {
    Board board{};
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t x = 0; x < rows[r].size(); ++x) {
            const char c = rows[r][x];
            board[top + static_cast<int>(r)][x] = c == 'X' ? BLACK_STONE : c == 'O' ? WHITE_STONE : EMPTY;
        }
    }
    return board;
}

// Pairs of columns alternate colours and each row shifts the pattern by two, so no line of any
// direction holds five of one colour.
inline int no_five_colour(int x, int y) {
    return ((x + 2 * (y % 2) + (y / 2) % 2) / 2) % 2 + 1;
}

inline Board full_board_without_five() {
    Board board{};
    for (int y = 0; y < BOARD_SIZE; ++y) {
        for (int x = 0; x < BOARD_SIZE; ++x) {
            board[y][x] = no_five_colour(x, y);
        }
    }
    return board;
}
