// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/position.h"
#include "engine/transposition.h"

inline constexpr int WIN_SCORE = 20000;
// Scores beyond this are proven wins or losses, WIN_SCORE minus the plies to the five.
inline constexpr int PROVEN_SCORE = WIN_SCORE - 200;
inline constexpr int MAX_PLY = 64;

// What the threads of one search share: the table, the caller's stop flag, the wall-clock
// safety net, and a halt flag the main thread raises to end its helpers.
struct SearchShared {
    TranspositionTable* table = nullptr;
    const std::atomic<bool>* stop = nullptr;
    std::atomic<bool> halt{false};
    bool timed = false;
    std::chrono::steady_clock::time_point deadline{};
    std::uint64_t max_nodes = 0;  // for the main thread; 0: none
    // When `targeted`, the main thread stops past `target`, or past `late_target` while the
    // search is still changing its mind (a new best move, or a score that fell).
    bool targeted = false;
    std::chrono::steady_clock::time_point target{};
    std::chrono::steady_clock::time_point late_target{};
};

// One thread's iterative-deepening principal variation search from a root position over a
// given list of root moves. Inside the tree, a four of the opponent leaves only its block, an
// open three (or worse) of the opponent leaves only its defences and our fours, and otherwise
// the points near stones ranked by threat, table move, killers and history, fewer at deeper
// plies. Once aborted (stop, halt, nodes or time) the last completed iteration's move stands,
// or a root move that the unfinished iteration proved better.
class Searcher {
public:
    Searcher(SearchShared& shared, const Position& root, int side, std::vector<int> root_moves,
             bool main_thread);

    // Deepens from `first_depth` to `max_depth` (both at least 1).
    void run(int first_depth, int max_depth);

    int best_move() const { return best_move_; }
    int best_score() const { return best_score_; }
    int completed_depth() const { return completed_depth_; }
    const std::vector<int>& principal_variation() const { return pv_line_; }
    std::uint64_t nodes() const { return nodes_; }

private:
    struct Scored {
        int point;
        int key;
    };

    int search(int depth, int alpha, int beta, int ply, int side, bool pv_node);
    int evaluate(int side) const;
    bool four_three_wins(int side);
    bool aborted();
    // Fills `out` with the moves worth trying for `side`, best first; returns whether the
    // position is forcing (an answer to a threat), where the depth is not reduced.
    bool generate(int side, int ply, int table_move, std::vector<Scored>& out) const;
    void remember_cut(int side, int ply, int move, int depth);

    SearchShared& shared_;
    Position pos_;
    int side_;
    bool main_;
    std::vector<int> root_moves_;
    std::vector<int> root_scores_;
    std::uint64_t nodes_ = 0;
    bool aborted_ = false;
    bool unsettled_ = false;  // the last iterations changed the best move or lowered its score
    int score_two_back_ = 0;  // the best score of the iteration before the last completed one
    int best_move_ = -1;
    int best_score_ = 0;
    int completed_depth_ = 0;
    std::vector<int> pv_line_;
    std::array<std::array<int, 2>, MAX_PLY + 1> killers_{};
    std::array<std::array<int, Position::MAX_CELLS>, 2> history_{};
    std::array<std::array<int, MAX_PLY + 1>, MAX_PLY + 1> pv_{};
    std::array<int, MAX_PLY + 1> pv_length_{};
    std::array<std::vector<Scored>, MAX_PLY + 1> move_buffers_;
};

// Candidate moves for `side` at the root: the same choice as inside the tree, all of them.
std::vector<int> root_candidates(const Position& pos, int side);
