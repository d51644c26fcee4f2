// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#pragma once

// The two sides of an A/B match (engine_ladder --ab): the side inside the ladder's process and
// the other build's --serve, which it asks for each move over a pipe. Both sides build their
// search's limits here, from the same fields, and the served side tells a new game from the
// board it is sent, so that neither side searches under other limits nor keeps what the other
// forgets: a match by the clock measures the builds, not the seat.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "engine/sized_board.h"

// One move asked of a side: "NODES SIDE BOARD MS THREADS", BOARD the cells row by row, a digit
// each. An older asking side sends no MS and THREADS (then 0 and 1).
struct AbRequest {
    std::uint64_t nodes = 0;  // > 0: a fixed node limit
    int side = 0;
    int time_ms = 0;          // > 0: the clock a move, with nodes 0
    int threads = 1;
    SizedBoard board;
};

// What one side searches under: the same for the asking side and for the served one.
inline SearchLimits ab_limits(std::uint64_t nodes, int time_ms, int threads) {
    return SearchLimits{.max_depth = 0, .max_nodes = nodes, .time_ms = time_ms,
                        .threads = std::clamp(threads, 1, MAX_SEARCH_THREADS)};
}

inline SearchLimits ab_limits(const AbRequest& request) {
    return ab_limits(request.nodes, request.time_ms, request.threads);
}

// A board's cells row by row, a digit each, as the request and the ladder's slow-move lines
// write it.
inline std::string board_digits(const SizedBoard& board) {
    std::string digits;
    for (int y = 0; y < board.size(); ++y) {
        for (int x = 0; x < board.size(); ++x) {
            digits += static_cast<char>('0' + board.at(x, y));
        }
    }
    return digits;
}

inline std::string format_request(const AbRequest& request) {
    return std::to_string(request.nodes) + " " + std::to_string(request.side) + " " + board_digits(request.board) + " " +
           std::to_string(request.time_ms) + " " + std::to_string(request.threads) + "\n";
}

// The request of a line (without its newline) on a board of `size`: nothing unless it holds a
// side and exactly the board's cells, each empty, black or white.
inline std::optional<AbRequest> parse_request(const std::string& line, int size) {
    unsigned long long nodes = 0;
    AbRequest request;
    int digits_at = 0;
    int digits_end = 0;
    if (std::sscanf(line.c_str(), "%llu %d %n%*[0-9]%n %d %d", &nodes, &request.side, &digits_at, &digits_end,
                    &request.time_ms, &request.threads) < 2 ||
        digits_end - digits_at != size * size) {
        return std::nullopt;
    }
    request.nodes = nodes;
    request.board = SizedBoard(size);
    for (int i = 0; i < size * size; ++i) {
        const int cell = line[static_cast<std::size_t>(digits_at + i)] - '0';
        if (cell != EMPTY && cell != BLACK_STONE && cell != WHITE_STONE) {
            return std::nullopt;
        }
        request.board.at(i % size, i / size) = cell;
    }
    return request;
}

// Whether `board` starts a new game after `last`, the board of the served side's previous move:
// it does unless every stone of `last` is still on it. The asking side forgets its table at
// every game, and so must the served side, also at the second game of an opening, whose first
// board holds the opening's stones alone.
inline bool starts_new_game(const SizedBoard& last, const SizedBoard& board) {
    if (last.size() != board.size()) {
        return true;
    }
    for (int y = 0; y < board.size(); ++y) {
        for (int x = 0; x < board.size(); ++x) {
            if (last.at(x, y) != EMPTY && last.at(x, y) != board.at(x, y)) {
                return true;
            }
        }
    }
    return false;
}
