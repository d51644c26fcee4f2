// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
// Self-play ladder: each search level against the level below it, and 高级 against the one-move
// evaluator, from a fixed list of balanced openings near the centre, each played with both
// colours. Prints every game and the scores. Usage: engine_ladder [games per pair] [pair...]
// where a pair is "lower-upper" by level number (0 入门 .. 4 大师); by default all pairs.
// The levels play without their wall-clock cap, so their depth and node limits alone decide,
// as they do on an unloaded machine, and a busy machine cannot change a game.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ai/engine.h"
#include "ai/gobang_ai.h"
#include "ai/levels.h"

namespace {

// Two to four stones around the centre, black first; none gives either side a clear edge.
const std::vector<std::vector<std::pair<int, int>>> OPENINGS{
    {{7, 7}, {8, 8}},          {{7, 7}, {8, 7}},          {{7, 7}, {9, 9}},
    {{7, 7}, {9, 7}},          {{7, 7}, {8, 6}, {6, 8}},  {{7, 7}, {8, 7}, {7, 9}},
    {{7, 7}, {6, 8}, {8, 9}},  {{7, 7}, {7, 8}, {9, 8}},  {{7, 7}, {8, 8}, {6, 9}, {9, 6}},
    {{7, 7}, {7, 6}, {9, 7}, {6, 9}}, {{7, 7}, {9, 8}, {6, 6}, {8, 5}}, {{7, 7}, {6, 7}, {8, 9}, {5, 5}},
};

struct Player {
    Level level;
    SearchEngine engine{std::size_t{32} << 20};
    int slowest_ms = 0;
    long total_ms = 0;
    int moves = 0;
};

std::pair<int, int> choose(Player& player, const Board& board, int side) {
    const LevelEntry& entry = level_entry(player.level);
    if (!entry.limits) {
        const GobangAI ai;
        return ai.choose(board, side, 3 - side).point;
    }
    const std::atomic<bool> stop{false};
    SearchLimits limits = *entry.limits;
    limits.time_ms = 0;
    const SearchResult r = player.engine.search(board, side, limits, stop);
    player.slowest_ms = std::max(player.slowest_ms, r.elapsed_ms);
    player.total_ms += r.elapsed_ms;
    ++player.moves;
    return r.move ? std::pair{r.move->x, r.move->y} : std::pair{-1, -1};
}

// 1: black won, 2: white won, 0: drawn (a full board) or a fault (an illegal move loses).
int play(Player& black, Player& white, const std::vector<std::pair<int, int>>& opening, std::string& record) {
    Board board{};
    int side = BLACK_STONE;
    for (const auto& [x, y] : opening) {
        board[y][x] = side;
        side = 3 - side;
    }
    black.engine.clear();
    white.engine.clear();
    for (int ply = static_cast<int>(opening.size()); ply < BOARD_SIZE * BOARD_SIZE; ++ply) {
        Player& mover = side == BLACK_STONE ? black : white;
        const auto [x, y] = choose(mover, board, side);
        if (!on_board(x, y) || board[y][x] != EMPTY) {
            record += " illegal";
            return 3 - side;
        }
        board[y][x] = side;
        record += " " + std::to_string(x) + "," + std::to_string(y);
        if (is_five(board, x, y, side)) {
            return side;
        }
        side = 3 - side;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int games = argc > 1 ? std::max(2, std::atoi(argv[1])) : 24;
    std::vector<std::pair<int, int>> pairs;
    for (int i = 2; i < argc; ++i) {
        pairs.emplace_back(argv[i][0] - '0', argv[i][2] - '0');
    }
    if (pairs.empty()) {
        pairs = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {0, 3}};
    }
    for (const auto& [low, high] : pairs) {
        Player lower{static_cast<Level>(low)};
        Player upper{static_cast<Level>(high)};
        double upper_points = 0;
        int upper_wins = 0;
        int lower_wins = 0;
        for (int g = 0; g < games; ++g) {
            const auto& opening = OPENINGS[(g / 2) % OPENINGS.size()];
            const bool upper_black = g % 2 == 0;
            std::string record;
            const int winner = upper_black ? play(upper, lower, opening, record)
                                           : play(lower, upper, opening, record);
            const bool upper_won = winner == (upper_black ? BLACK_STONE : WHITE_STONE);
            const bool drawn = winner == 0;
            upper_points += upper_won ? 1.0 : drawn ? 0.5 : 0.0;
            upper_wins += upper_won ? 1 : 0;
            lower_wins += !upper_won && !drawn ? 1 : 0;
            std::printf("%s vs %s game %d (%s black): %s after%s\n",
                        level_entry(upper.level).name.data(), level_entry(lower.level).name.data(),
                        g + 1, upper_black ? "upper" : "lower",
                        drawn ? "draw" : upper_won ? "upper won" : "lower won", record.c_str());
            std::fflush(stdout);
        }
        std::printf("SCORE %s vs %s: %d wins, %d losses, %d draws of %d (%.0f%%); "
                    "upper slowest %d ms, mean %ld ms; lower slowest %d ms\n",
                    level_entry(upper.level).name.data(), level_entry(lower.level).name.data(),
                    upper_wins, lower_wins, games - upper_wins - lower_wins, games,
                    100.0 * upper_points / games, upper.slowest_ms,
                    upper.moves ? upper.total_ms / upper.moves : 0, lower.slowest_ms);
        std::fflush(stdout);
    }
}
