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
