// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#pragma once

// A scripted beginner, the player the easy levels are measured against: it makes five when it
// can, blocks the opponent's four, then the opponent's open three, and otherwise extends its own
// longest line that still has room for five. Nothing deeper: it never sees a double threat
// coming, its own or the opponent's. It plays as a beginner who looks at the lines does: a line
// is extended towards its open side rather than into a stone, a block is put where it also builds
// its own line, and where points still tie its seed chooses, so games differ. Under any rule and
// board size the ladder plays; it never plays a point black may not take under renju.

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "bench/ladder_game.h"

class ScriptedBeginner {
public:
    explicit ScriptedBeginner(std::uint64_t seed = 1) : state_(seed) {}

    std::pair<int, int> choose(const SizedBoard& board, int own, Rule rule = Rule::free_style) {
        const int other = 3 - own;
        const int size = board.size();
        bool any_stone = false;
        for (int y = 0; y < size && !any_stone; ++y) {
            for (int x = 0; x < size && !any_stone; ++x) {
                any_stone = board.at(x, y) != EMPTY;
            }
        }
        if (!any_stone && may_play(board, size / 2, size / 2, own, rule)) {
            return {size / 2, size / 2};
        }
        // Best first: each rank's points, and among them the best extension of its own lines.
        enum Rank { five, four, three, extend, ranks };
        std::array<std::vector<std::pair<int, int>>, ranks> points;
        std::array<Shape, ranks> best{};
        SizedBoard b = board;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                if (b.at(x, y) != EMPTY || !near_stone(b, x, y) || !may_play(b, x, y, own, rule)) {
                    continue;
                }
                Rank rank = extend;
                if (makes_win(b, x, y, own, rule)) {
                    rank = five;
                } else if (may_play(b, x, y, other, rule) && makes_win(b, x, y, other, rule)) {
                    rank = four;
                } else if (may_play(b, x, y, other, rule) && makes_straight_four(b, x, y, other, rule)) {
                    rank = three;
                }
                const Shape shape = shape_at(b, x, y, own, other);
                if (points[rank].empty() || best[rank] < shape) {
                    best[rank] = shape;
                    points[rank].clear();
                }
                if (!(shape < best[rank])) {
                    points[rank].push_back({x, y});
                }
            }
        }
        for (const auto& list : points) {
            if (!list.empty()) {
                return list[next(list.size())];
            }
        }
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                if (may_play(b, x, y, own, rule)) {
                    return {x, y};
                }
            }
        }
        return {-1, -1};
    }

private:
    // How a stone on a point extends its own lines, compared in this order: the longest run it
    // makes in a line with room for five, how many open ends that run has, how many of its lines
    // hold two or more, and how long a run of the opponent's it cuts.
    struct Shape {
        int longest = 0;
        int open_ends = 0;
        int lines = 0;
        int cuts = 0;
        friend bool operator<(const Shape& a, const Shape& b) {
            return std::array{a.longest, a.open_ends, a.lines, a.cuts} <
                   std::array{b.longest, b.open_ends, b.lines, b.cuts};
        }
    };

    static constexpr std::array<std::pair<int, int>, 4> DIRS{{{1, 0}, {0, 1}, {1, 1}, {1, -1}}};

    static bool near_stone(const SizedBoard& b, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (b.contains(x + dx, y + dy) && b.at(x + dx, y + dy) != EMPTY) {
                    return true;
                }
            }
        }
        return false;
    }

    // The cells of the line through (x, y) along (dx, dy) that a run there could grow into: how
    // many cells in a row, the point included, hold no stone of the opponent.
    static int room(const SizedBoard& b, int x, int y, int dx, int dy, int colour) {
        int cells = 1;
        for (int sign = -1; sign <= 1; sign += 2) {
            for (int cx = x + sign * dx, cy = y + sign * dy;
                 b.contains(cx, cy) && b.at(cx, cy) != 3 - colour && cells < 9; cx += sign * dx, cy += sign * dy) {
                ++cells;
            }
        }
        return cells;
    }

    // The first cell past the end, towards `sign` along (dx, dy), of the run of `colour` through
    // (x, y); it may lie off the board.
    static std::pair<int, int> past_run(const SizedBoard& b, int x, int y, int dx, int dy, int sign, int colour) {
        int cx = x + sign * dx;
        int cy = y + sign * dy;
        while (b.contains(cx, cy) && b.at(cx, cy) == colour) {
            cx += sign * dx;
            cy += sign * dy;
        }
        return {cx, cy};
    }

    // The empty cells just past both ends of the run of `colour` through (x, y).
    static int open_ends(const SizedBoard& b, int x, int y, int dx, int dy, int colour) {
        int open = 0;
        for (int sign = -1; sign <= 1; sign += 2) {
            const auto [cx, cy] = past_run(b, x, y, dx, dy, sign, colour);
            open += b.contains(cx, cy) && b.at(cx, cy) == EMPTY ? 1 : 0;
        }
        return open;
    }

    static Shape shape_at(const SizedBoard& b, int x, int y, int own, int other) {
        Shape shape;
        for (const auto& [dx, dy] : DIRS) {
            const int run = run_through(b, x, y, dx, dy, own);
            shape.cuts = std::max(shape.cuts, run_through(b, x, y, dx, dy, other) - 1);
            if (room(b, x, y, dx, dy, own) < 5) {
                continue;
            }
            shape.lines += run >= 2 ? 1 : 0;
            const int open = open_ends(b, x, y, dx, dy, own);
            if (run > shape.longest || (run == shape.longest && open > shape.open_ends)) {
                shape.longest = run;
                shape.open_ends = open;
            }
        }
        return shape;
    }

    // True when a stone of `colour` at (x, y) makes a straight four: four in a row whose cells
    // past both ends are each a five for `colour` under the rule (an open three's vital point).
    static bool makes_straight_four(SizedBoard& b, int x, int y, int colour, Rule rule) {
        b.at(x, y) = colour;
        bool straight = false;
        for (const auto& [dx, dy] : DIRS) {
            if (run_through(b, x, y, dx, dy, colour) != 4) {
                continue;
            }
            int fives = 0;
            for (int sign = -1; sign <= 1; sign += 2) {
                const auto [cx, cy] = past_run(b, x, y, dx, dy, sign, colour);
                fives += b.contains(cx, cy) && b.at(cx, cy) == EMPTY && may_play(b, cx, cy, colour, rule) &&
                                 makes_win(b, cx, cy, colour, rule)
                             ? 1
                             : 0;
            }
            straight = straight || fives == 2;
        }
        b.at(x, y) = EMPTY;
        return straight;
    }

    std::size_t next(std::size_t n) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::size_t>((state_ >> 33) % n);
    }

    std::uint64_t state_;
};
