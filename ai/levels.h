// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "ai/engine.h"
#include "core/translate.h"

// The computer's strengths, weakest first. The first is the one-move evaluator (GobangAI) and
// the default; the others are the search engine within limits that give the same move on the
// same position on any machine, with a wall-clock cap only as a safety net. 大师's second thread
// searches its threes and fours within a node budget of their own beside the tree, so its move
// stays reproducible too.

enum class Level : int { novice = 0, beginner, intermediate, advanced, master };

inline constexpr int LEVEL_COUNT = 5;
inline constexpr Level DEFAULT_LEVEL = Level::novice;

struct LevelEntry {
    Level level;
    std::string_view name;                // what the log calls it; the menu and board translate it
    std::optional<SearchLimits> limits;   // empty: the one-move evaluator
};

inline constexpr std::array<LevelEntry, LEVEL_COUNT> LEVELS{{
    {Level::novice, N_("入门"), std::nullopt},
    {Level::beginner, N_("初级"), SearchLimits{.max_depth = 2, .max_nodes = 8'000, .time_ms = 200, .threads = 1}},
    {Level::intermediate, N_("中级"), SearchLimits{.max_depth = 5, .max_nodes = 30'000, .time_ms = 500, .threads = 1}},
    {Level::advanced, N_("高级"), SearchLimits{.max_depth = 0, .max_nodes = 120'000, .time_ms = 1000, .threads = 1}},
    {Level::master, N_("大师"), SearchLimits{.max_depth = 0, .max_nodes = 1'000'000, .time_ms = 3000, .threads = 2, .threat_depth = 9}},
}};

constexpr const LevelEntry& level_entry(Level level) { return LEVELS[static_cast<int>(level)]; }
