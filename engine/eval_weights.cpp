// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#include "engine/eval_weights.h"

PointFeatures point_features(const std::array<int, SHAPE_COUNT>& n) {
    PointFeatures f{};
    for (int s = SHAPE_ONE; s <= SHAPE_FIVE; ++s) {
        f[W_ONE + s - SHAPE_ONE] = n[s];
    }
    const int fours = n[SHAPE_BLOCK4];
    const int threes = n[SHAPE_FLEX3];
    // The same order as the point's threat: only the strongest combination counts.
    if (n[SHAPE_FIVE] > 0) {
        return f;
    }
    if (n[SHAPE_FLEX4] > 0 || fours >= 2) {
        f[W_DOUBLE_FOUR] = fours >= 2 ? 1 : 0;
    } else if (fours == 1 && threes > 0) {
        f[W_FOUR_THREE] = 1;
    } else if (fours == 1) {
        f[W_FOUR_FLEX2] = n[SHAPE_FLEX2];
        f[W_FOUR_BLOCK3] = n[SHAPE_BLOCK3];
    } else if (threes >= 2) {
        f[W_DOUBLE_THREE] = 1;
    } else if (threes == 1) {
        f[W_THREE_BLOCK3] = n[SHAPE_BLOCK3];
        f[W_THREE_FLEX2] = n[SHAPE_FLEX2];
    } else {
        f[W_FLEX2_PAIR] = n[SHAPE_FLEX2] >= 2 ? 1 : 0;
        f[W_FLEX2_BLOCK3] = n[SHAPE_FLEX2] > 0 && n[SHAPE_BLOCK3] > 0 ? 1 : 0;
        f[W_BLOCK3_PAIR] = n[SHAPE_BLOCK3] >= 2 ? 1 : 0;
    }
    return f;
}

PointGrade point_grade(const std::array<int, SHAPE_COUNT>& n) {
    const int fours = n[SHAPE_BLOCK4];
    const int threes = n[SHAPE_FLEX3];
    if (n[SHAPE_FIVE] > 0 || n[SHAPE_FLEX4] > 0 || fours >= 2 || (fours == 1 && threes > 0)) {
        return G_WINNING;
    }
    if (fours == 1) {
        return G_FOUR;
    }
    if (threes >= 2) {
        return G_DOUBLE_THREE;
    }
    if (threes == 1) {
        return G_FLEX3;
    }
    const int twos = n[SHAPE_FLEX2];
    const int closed = n[SHAPE_BLOCK3];
    if (twos + closed >= 2) {
        return G_PAIR;
    }
    return closed > 0 ? G_BLOCK3 : twos > 0 ? G_FLEX2 : G_NONE;
}

EvalFeatures eval_features(const Position& pos, int side) {
    EvalFeatures f{};
    const int other = opponent_of(side);
    for (int p = 0; p < pos.cells(); ++p) {
        if (!pos.empty(p)) {
            continue;
        }
        std::array<PointGrade, 2> grade{};
        for (int role = 0; role < 2; ++role) {
            const int color = role == 0 ? side : other;
            // A point black may not play is nothing to black, as the position counts it.
            if (color == BLACK_STONE && pos.foul(p) != FOUL_NONE) {
                continue;
            }
            std::array<int, SHAPE_COUNT> shapes{};
            for (int d = 0; d < 4; ++d) {
                ++shapes[pos.shape(p, d, color)];
            }
            grade[role] = point_grade(shapes);
        }
        ++f[cross_index(grade[0], grade[1])];
    }
    const auto counts = count_features(pos, side);
    for (int i = 0; i < COUNT_TERMS; ++i) {
        f[E_COUNTS + i] = counts[i];
    }
    return f;
}
