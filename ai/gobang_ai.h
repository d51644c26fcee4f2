#pragma once

#include <array>
#include <utility>

#include "core/rules.h"

// White's one-move-lookahead opponent: every empty point is scored by the runs a stone there
// would join, for its own colour (attack) and the player's (defence, weighted 1.1), and the
// first point with the highest total is played.
class GobangAI {
public:
    static constexpr std::array<int, 6> score_map{0, 10, 100, 1000, 10000, 100000};

    // Sum over the four directions of score_map[min(run, 5)] for `color` through (x, y).
    // Never reads the cell (x, y) itself.
    int get_point_score(const Board& board, int x, int y, int color) const;

    // The point to play on `board` (a private copy, left as it was given). Logs the last
    // twelve evaluation texts and the final choice.
    std::pair<int, int> get_best_pos(Board board, int ai_color, int player_color) const;
};
