// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#pragma once

#include <vector>

#include "core/rules.h"

// A board written as a list of stones, for the tables of the evaluator's and the engine's tests
// and benchmarks.

struct Stone {
    int x;
    int y;
    int color;
};

inline Board board_with(const std::vector<Stone>& stones) {
    Board board{};
    for (const Stone& s : stones) {
        board[s.y][s.x] = s.color;
    }
    return board;
}
