// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#include "engine/search_opponent.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "engine/position.h"
#include "engine/search.h"

namespace {

using Clock = std::chrono::steady_clock;

// Salts that keep the seed's separate decisions on one position independent of each other.
constexpr std::uint64_t CASUAL_ROLL = 0x63617375616C2D72ULL;
constexpr std::uint64_t CASUAL_PICK = 0x63617375616C2D70ULL;
constexpr std::uint64_t MARGIN_PICK = 0x6D617267696E2D70ULL;

std::uint64_t mix(std::uint64_t z) {
    z += 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// The position's own number, so that a choice depends on the seed and the position, not on the
// order the stones came in nor on what was undone before.
std::uint64_t position_key(const SizedBoard& board, int own_colour) {
    std::uint64_t key = 0xCBF29CE484222325ULL ^ static_cast<std::uint64_t>(own_colour);
    for (int y = 0; y < board.size(); ++y) {
        for (int x = 0; x < board.size(); ++x) {
            key = (key ^ static_cast<std::uint64_t>(board.at(x, y))) * 0x100000001B3ULL;
        }
    }
    return key;
}

std::size_t pick(std::uint64_t seed, std::uint64_t key, std::uint64_t salt, std::size_t count) {
    return static_cast<std::size_t>(mix(mix(seed ^ salt) ^ key) % count);
}

// Nothing has to be answered or can be won at once: neither side makes five, the opponent has no
// open three or better to stop, and we have no open four to make. Only here may the move vary.
bool unforced(const Position& pos, int own) {
    const int other = opponent_of(own);
    if (pos.count(own, T_FIVE) > 0 || pos.count(own, T_FLEX4) > 0) {
        return false;
    }
    for (Threat t : {T_THREE3, T_FOUR3, T_FLEX4, T_FIVE}) {
        if (pos.count(other, t) > 0) {
            return false;
        }
    }
    return true;
}

// The empty points next to the stones that look most promising at a glance (what a stone there
// makes for us and takes from the opponent), best first, `best` and the points we may not play
// left out.
std::vector<int> promising_points(const Position& pos, int own, std::size_t count, int best) {
    struct Ranked {
        int point;
        int value;
    };
    std::vector<Ranked> ranked;
    for (int p = 0; p < pos.cells(); ++p) {
        if (p != best && pos.empty(p) && pos.near_stone(p)) {
            ranked.push_back({p, pos.value(p, own) + pos.value(p, opponent_of(own))});
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.value > b.value; });
    std::vector<int> out;
    for (std::size_t i = 0; i < ranked.size() && out.size() < count; ++i) {
        if (pos.allowed(ranked[i].point, own)) {
            out.push_back(ranked[i].point);
        }
    }
    return out;
}

// The shorter search that scores a move by the opponent's best answer to it.
SearchLimits check_limits(const SearchLimits& level) {
    SearchLimits check = level;
    check.max_depth = level.max_depth > 0 ? std::max(1, level.max_depth - 1) : 0;
    check.max_nodes = std::max<std::uint64_t>(level.max_nodes / 10, 1'000);
    check.time_ms = level.time_ms > 0 ? std::max(1, level.time_ms / 10) : 0;
    check.threads = 1;
    check.threat_depth = 0;
    return check;
}

int elapsed_since(Clock::time_point start) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// A move at a glance, as a beginner plays: five when it can, the opponent's five stopped, and
// otherwise one of the most promising points, without looking further. -1 when it sees none.
int casual_point(const Position& pos, int own, const LevelStyle& style, std::uint64_t seed, std::uint64_t key) {
    for (int colour : {own, opponent_of(own)}) {
        if (pos.count(colour, T_FIVE) > 0 && pos.allowed(pos.find(colour, T_FIVE), own)) {
            return pos.find(colour, T_FIVE);
        }
    }
    const std::vector<int> pool = promising_points(pos, own, static_cast<std::size_t>(style.casual_pool), -1);
    return pool.empty() ? -1 : pool[pick(seed, key, CASUAL_PICK, pool.size())];
}

}  // namespace

std::uint64_t draw_game_seed() {
    std::random_device source;
    return (static_cast<std::uint64_t>(source()) << 32) ^ source();
}

SearchOpponent::SearchOpponent(Level level, std::optional<std::uint64_t> seed)
    : SearchOpponent(level_entry(level), seed) {}

SearchOpponent::SearchOpponent(const LevelEntry& entry, std::optional<std::uint64_t> seed)
    : entry_(entry), limits_(*entry_.limits), seed_(seed ? *seed : draw_game_seed()) {}

std::string_view SearchOpponent::name() const {
    return entry_.name;
}

void SearchOpponent::new_game() {
    seed_.store(draw_game_seed());
    clear_pending_.store(true);
}

std::optional<OpponentMove> SearchOpponent::choose(const Board& board, int own_colour, Rule rule,
                                                   const std::atomic<bool>& stop) {
    return choose(SizedBoard(board), own_colour, rule, stop);
}

std::optional<OpponentMove> SearchOpponent::choose(const SizedBoard& board, int own_colour, Rule rule,
                                                   const std::atomic<bool>& stop) {
    const auto start = Clock::now();
    if (clear_pending_.exchange(false)) {
        engine_.clear();
    }
    const std::uint64_t seed = seed_.load();
    const LevelStyle& style = entry_.style;
    Position pos(rule);
    pos.load(board);
    const std::uint64_t key = position_key(board, own_colour);
    if (style.casual_per_mille > 0 && pos.stones() >= 2 &&
        pick(seed, key, CASUAL_ROLL, 1000) < static_cast<std::size_t>(style.casual_per_mille)) {
        if (const int point = casual_point(pos, own_colour, style, seed, key); point >= 0) {
            return OpponentMove{
                .x = pos.x_of(point), .y = pos.y_of(point), .depth = 1, .elapsed_ms = elapsed_since(start)};
        }
    }
    // The level's nodes under this rule, with the clock as drop_clock left it.
    SearchLimits level = limits_;
    level.max_nodes = entry_.limits_under(rule).max_nodes;
    const SearchResult result = engine_.search(board, own_colour, level, stop, rule);
    if (!result.move) {
        return std::nullopt;
    }
    OpponentMove move{.x = result.move->x, .y = result.move->y, .depth = result.depth, .elapsed_ms = result.elapsed_ms};
    if (result.forced_win) {
        move.forced_win = true;
        // The line alternates sides, mover first, so the mover has every other move of it.
        move.moves_to_win = result.win_line.empty() ? 1 : static_cast<int>(result.win_line.size() + 1) / 2;
        return move;
    }

    // The answer to a lone stone stays the search's: every such answer is the same game turned.
    if (stop.load() || pos.stones() < 2 || !unforced(pos, own_colour)) {
        return move;
    }
    const int best = pos.point_at(move.x, move.y);
    int chosen = best;
    if (style.margin > 0 && style.alternatives > 0) {
        // Each move is scored alike, by the opponent's answer to it within the same shorter
        // search, so that the search's own move and the others compare fairly.
        const SearchLimits check = check_limits(level);
        const int other = opponent_of(own_colour);
        // The checks share what the level's clock leaves, so a slow machine still answers in time;
        // nothing left: the search's move stands.
        const auto score_of = [&](int point) -> std::optional<int> {
            SearchLimits limits = check;
            if (level.time_ms > 0) {
                const int left = level.time_ms - elapsed_since(start);
                if (left < 1) {
                    return std::nullopt;
                }
                limits.time_ms = std::min(limits.time_ms, left);
            }
            SizedBoard after = board;
            after.at(pos.x_of(point), pos.y_of(point)) = own_colour;
            const SearchResult reply = engine_.search(after, other, limits, stop, rule);
            return reply.forced_win ? -WIN_SCORE : -reply.score;
        };
        const std::optional<int> best_score = score_of(best);
        if (best_score && *best_score > -PROVEN_SCORE) {
            std::vector<int> kept{best};
            for (int point : promising_points(pos, own_colour, static_cast<std::size_t>(style.alternatives), best)) {
                const std::optional<int> score = stop.load() ? std::nullopt : score_of(point);
                if (!score) {
                    break;
                }
                if (*score >= *best_score - style.margin && *score > -PROVEN_SCORE) {
                    kept.push_back(point);
                }
            }
            if (!stop.load()) {
                chosen = kept[pick(seed, key, MARGIN_PICK, kept.size())];
            }
        }
    }
    move.x = pos.x_of(chosen);
    move.y = pos.y_of(chosen);
    move.elapsed_ms = elapsed_since(start);
    return move;
}

std::unique_ptr<Opponent> make_opponent(Level level) {
    if (!level_entry(level).limits) {
        return std::make_unique<EvaluatorOpponent>();
    }
    return std::make_unique<SearchOpponent>(level);
}
