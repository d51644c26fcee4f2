// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#pragma once

// The board and the referee of the benchmarks' games (the ladder, the A/B matches): any size the
// engine plays, judged by the game's own rule functions, so a five, an overline and a forbidden
// point mean here what they mean in a game. Renju is judged on 15 x 15 alone, as the game and the
// engine play it.

#include <optional>
#include <string>
#include <string_view>

#include "engine/sized_board.h"
#include "game/rule.h"
#include "game/stone.h"

// What a benchmark game is played under.
struct LadderGame {
    Rule rule = Rule::free_style;
    int size = BOARD_SIZE;

    bool is_default() const { return rule == Rule::free_style && size == BOARD_SIZE; }
    std::string text() const {
        return std::string(rule_key(rule)) + " " + std::to_string(size) + "x" + std::to_string(size);
    }
};

// Why `rule` cannot be played on a board of `size`, or nothing when it can.
inline std::optional<std::string> unplayable(Rule rule, int size) {
    if (size < MIN_ENGINE_BOARD || size > MAX_ENGINE_BOARD) {
        return "a board is " + std::to_string(MIN_ENGINE_BOARD) + " to " + std::to_string(MAX_ENGINE_BOARD) +
               " wide, not " + std::to_string(size);
    }
    if (rule == Rule::renju && size != BOARD_SIZE) {
        return "renju is played on 15x15 only, not " + std::to_string(size) + "x" + std::to_string(size);
    }
    return std::nullopt;
}

// The game's own 15 x 15 board holding the same stones (`board` must be 15 x 15).
inline Board game_board(const SizedBoard& board) {
    Board out{};
    for (int y = 0; y < BOARD_SIZE; ++y) {
        for (int x = 0; x < BOARD_SIZE; ++x) {
            out[y][x] = board.at(x, y);
        }
    }
    return out;
}

// The run of `colour` through (x, y) along (dx, dy), (x, y) itself counted without being read.
inline int run_through(const SizedBoard& board, int x, int y, int dx, int dy, int colour) {
    int run = 1;
    for (int sign = -1; sign <= 1; sign += 2) {
        for (int cx = x + sign * dx, cy = y + sign * dy; board.contains(cx, cy) && board.at(cx, cy) == colour;
             cx += sign * dx, cy += sign * dy) {
            ++run;
        }
    }
    return run;
}

// True when a stone of `colour` at (x, y) makes a line that wins under `rule`.
inline bool makes_win(const SizedBoard& board, int x, int y, int colour, Rule rule) {
    for (const auto& [dx, dy] : DIRECTIONS) {
        if (run_wins(run_through(board, x, y, dx, dy, colour), stone_in(colour), rule)) {
            return true;
        }
    }
    return false;
}

// Why black may not play the empty (x, y) under `rule`, or nothing (always nothing for white and
// off renju).
inline std::optional<Forbidden> forbidden_for(const SizedBoard& board, int x, int y, int colour, Rule rule) {
    if (rule != Rule::renju || colour != BLACK_STONE || board.size() != BOARD_SIZE) {
        return std::nullopt;
    }
    return forbidden(game_board(board), Point{x, y}, rule);
}

inline bool may_play(const SizedBoard& board, int x, int y, int colour, Rule rule) {
    return board.contains(x, y) && board.at(x, y) == EMPTY && !forbidden_for(board, x, y, colour, rule);
}

inline bool any_point_to_play(const SizedBoard& board, int colour, Rule rule) {
    for (int y = 0; y < board.size(); ++y) {
        for (int x = 0; x < board.size(); ++x) {
            if (may_play(board, x, y, colour, rule)) {
                return true;
            }
        }
    }
    return false;
}

// What one move does to the game.
enum class Verdict {
    goes_on,
    wins,       // the mover made a line that wins under the rule
    illegal,    // off the board or on a stone: the mover loses
    forbidden,  // black on a forbidden point under renju: black loses
};

// Judges `colour`'s move at (x, y) and, unless it is illegal or forbidden, places it.
inline Verdict play_move(SizedBoard& board, int x, int y, int colour, Rule rule) {
    if (!board.contains(x, y) || board.at(x, y) != EMPTY) {
        return Verdict::illegal;
    }
    if (forbidden_for(board, x, y, colour, rule)) {
        return Verdict::forbidden;
    }
    const bool won = makes_win(board, x, y, colour, rule);
    board.at(x, y) = colour;
    return won ? Verdict::wins : Verdict::goes_on;
}
