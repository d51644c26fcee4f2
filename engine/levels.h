// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "engine/engine.h"
#include "game/level.h"
#include "game/rule.h"

// What each of the computer's strengths asks of the engine. The first is the one-move evaluator
// (GobangAI) and the default; the others are the search engine within limits that give the same
// move on the same position on any machine, with a wall-clock cap only as a safety net. 大师's
// second thread searches its threes and fours within a node budget of their own beside the tree,
// so its move stays reproducible too.
//
// A search level varies its play from game to game by the game's seed: where nothing is forced,
// it picks among the moves that a shorter check scores within `margin` of the search's move, so
// a line that won once need not win again, while the same seed on the same position gives the
// same move. 初级 also plays a share of its moves, chosen by the seed, at a glance: a five taken,
// the opponent's five stopped, else one of the points a beginner's eye would go to, without
// looking deeper, so an open three may go unanswered: that is what lets a beginner beat it.

struct LevelStyle {
    int margin = 0;            // how far below the search's move another may score and be played
    int alternatives = 0;      // how many other points are checked for that
    int casual_per_mille = 0;  // of the moves after the first two stones, how many are casual
    int casual_pool = 0;       // the casual move is one of this many most promising points
};

struct LevelEntry {
    Level level;
    std::string_view name;                // what the log calls it; the menu and board translate it
    std::optional<SearchLimits> limits;   // empty: the one-move evaluator
    LevelStyle style{};
    // Under renju, the nodes instead of limits->max_nodes (0: the same). There a node costs more
    // and black's forbidden points change which threats count, so the same nodes leave the
    // levels nearer one another than under the other rules; each level's own steps keep every
    // level clearly above the one below it there too.
    std::uint64_t renju_nodes = 0;

    // What the level asks of the engine under `rule`; a search level only.
    constexpr SearchLimits limits_under(Rule rule) const {
        SearchLimits under = *limits;
        if (rule == Rule::renju && renju_nodes > 0) {
            under.max_nodes = renju_nodes;
        }
        return under;
    }
};

inline constexpr std::array<LevelEntry, LEVEL_COUNT> LEVELS{{
    {Level::novice, level_name(Level::novice), std::nullopt},
    {Level::beginner, level_name(Level::beginner), SearchLimits{.max_depth = 2, .max_nodes = 8'000, .time_ms = 200, .threads = 1},
     LevelStyle{.margin = 120, .alternatives = 4, .casual_per_mille = 300, .casual_pool = 6}},
    {Level::intermediate, level_name(Level::intermediate), SearchLimits{.max_depth = 5, .max_nodes = 20'000, .time_ms = 500, .threads = 1},
     LevelStyle{.margin = 60, .alternatives = 4}, 12'000},
    {Level::advanced, level_name(Level::advanced), SearchLimits{.max_depth = 0, .max_nodes = 80'000, .time_ms = 1000, .threads = 1},
     LevelStyle{.margin = 40, .alternatives = 3}, 60'000},
    {Level::master, level_name(Level::master), SearchLimits{.max_depth = 0, .max_nodes = 1'000'000, .time_ms = 3000, .threads = 2, .threat_depth = 9},
     LevelStyle{.margin = 30, .alternatives = 3}},
}};

constexpr const LevelEntry& level_entry(Level level) { return LEVELS[static_cast<int>(level)]; }
