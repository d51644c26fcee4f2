// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/engine.h"
#include "engine/levels.h"
#include "engine/opponent.h"

// The search engine at one level behind the opponent seam. It thinks on the game's worker
// thread; its engine is used by that one thread at a time. Its moves vary from game to game by
// the game's seed (see LevelStyle), and depend on the seed and the position alone.
class SearchOpponent final : public Opponent {
public:
    // Without a seed, one is drawn at random, as at every new game.
    explicit SearchOpponent(Level level, std::optional<std::uint64_t> seed = std::nullopt);
    // A level with other limits or another style than LEVELS gives it, for the benchmarks that
    // look for a level's settings. `entry` has limits and outlives the opponent.
    explicit SearchOpponent(const LevelEntry& entry, std::optional<std::uint64_t> seed = std::nullopt);

    std::string_view name() const override;
    bool answers_at_once() const override { return false; }
    // Forgets what the engine learned and draws the next game's seed.
    void new_game() override;
    std::optional<std::uint64_t> game_seed() const override { return seed_.load(); }
    // The seed of the game from now on: a logged game replays with its logged seed.
    void set_seed(std::uint64_t seed) { seed_.store(seed); }
    // Plays within the depth and node limits alone, as on an unloaded machine: for measurements
    // that a busy machine must not change.
    void drop_clock() { limits_.time_ms = 0; }
    using Opponent::choose;
    std::optional<OpponentMove> choose(const Board& board, int own_colour, Rule rule,
                                       const std::atomic<bool>& stop) override;
    // The same on a board of any size the engine plays, for the benchmarks (the game's own board
    // is 15 x 15); a 15 x 15 board gives the same move.
    std::optional<OpponentMove> choose(const SizedBoard& board, int own_colour, Rule rule,
                                       const std::atomic<bool>& stop);

private:
    const LevelEntry& entry_;
    SearchLimits limits_;
    SearchEngine engine_;
    std::atomic<std::uint64_t> seed_;
    // Set by new_game on the game's thread; the engine is cleared by the thread that searches,
    // before its next search, since a stopped search may still be finishing meanwhile.
    std::atomic<bool> clear_pending_{false};
};

// A seed for a new game, from the system's source of randomness.
std::uint64_t draw_game_seed();

// The opponent of a level: the evaluator for 入门, the search engine within the level's limits
// for the others.
std::unique_ptr<Opponent> make_opponent(Level level);
