// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#pragma once

#include <array>

#include "engine/patterns.h"
#include "engine/position.h"

// What an empty point is worth to one colour: a weight for each shape it would make along its
// four lines, and a weight for each combination of shapes on one point that is worth more than
// its parts. A point's value is the sum of its features times these weights; the search's
// evaluation sums the values of every empty point, and adds a weight for each point where a side
// threatens (see evaluate_position). tools/engine_tune.cpp fits the weights by logistic
// regression on positions of self-play games.

enum WeightTerm : int {
    W_ONE,
    W_BLOCK2,
    W_FLEX2,
    W_BLOCK3,
    W_FLEX3,
    W_BLOCK4,
    W_FLEX4,
    W_FIVE,
    W_DOUBLE_FOUR,     // two fours on one point
    W_FOUR_THREE,      // a four with an open three
    W_DOUBLE_THREE,    // two open threes
    W_THREE_BLOCK3,    // an open three, each closed three beside it
    W_THREE_FLEX2,     // an open three, each open two beside it
    W_FLEX2_PAIR,      // no three: two open twos or more
    W_FLEX2_BLOCK3,    // no three: an open two and a closed three
    W_FOUR_FLEX2,      // a four and no three: each open two beside it
    W_FOUR_BLOCK3,     // a four and no three: each closed three beside it (a double four next)
    W_BLOCK3_PAIR,     // no three or four: two closed threes or more (fours for a VCF)
    WEIGHT_TERMS
};

using PointWeights = std::array<int, WEIGHT_TERMS>;
using PointFeatures = std::array<int, WEIGHT_TERMS>;

// The features of a point from how many of its four lines have each shape.
PointFeatures point_features(const std::array<int, SHAPE_COUNT>& shapes);

inline int weighted_value(const PointFeatures& features, const PointWeights& weights) {
    int value = 0;
    for (int i = 0; i < WEIGHT_TERMS; ++i) {
        value += features[i] * weights[i];
    }
    return value;
}

// The weights the engine plays with, and THREAT_WEIGHTS below: engine_tune's fit to 4,000
// self-play games of the hand-set evaluation (10,000, 20,000 or 40,000 nodes a move; 91,257
// quiet positions, a fifth held out), which lowered the held-out log-loss from 0.5692 to
// 0.5308 and, with the tree's deeper look at the opponent's threes (engine/search.cpp), won its
// A/B matches on the clock at 250 ms and 1 s a move. The weights the threat terms gave the
// waiting side's double threes and the mover's fours are below zero: those counts come with
// points already valued, and the fit takes back what the points overstate.
inline constexpr PointWeights POINT_WEIGHTS{1, 3, 9, 16, 60, 65, 600, 6000, 500, 400, 150, 48, 44, 23, 18, 101, 81, 15};

// What the points where a side threatens are worth beyond their values, by who is to move: the
// side to move can make its four or its three at once, the other side only after an answer.
// A weight for each count of points with a four (T_BLOCK4), an open three (T_FLEX3) or two
// open threes (T_THREE3) to make; the points with more are never quiet.
enum ThreatTerm : int {
    TW_MOVER_FOURS,
    TW_MOVER_THREES,
    TW_MOVER_DOUBLE_THREES,
    TW_WAITER_FOURS,
    TW_WAITER_THREES,
    TW_WAITER_DOUBLE_THREES,
    THREAT_TERMS
};
using ThreatWeights = std::array<int, THREAT_TERMS>;

inline constexpr ThreatWeights THREAT_WEIGHTS{-19, 15, 522, 11, -11, -252};

// The count each threat term multiplies in `pos` for `side` to move, the other side's counted
// negative, so that a weight says what the threat is worth to its owner.
inline std::array<int, THREAT_TERMS> threat_counts(const Position& pos, int side) {
    const int other = opponent_of(side);
    return {pos.count(side, T_BLOCK4),   pos.count(side, T_FLEX3),   pos.count(side, T_THREE3),
            -pos.count(other, T_BLOCK4), -pos.count(other, T_FLEX3), -pos.count(other, T_THREE3)};
}

// The side to move's share of its points' values, in percent: its move comes first.
inline constexpr int HAND_MOVER_SHARE = 120;
inline constexpr int MOVER_SHARE = HAND_MOVER_SHARE;

// Besides the weights: a double three of the side to move that the other side cannot meet with
// a four wins unless the search finds otherwise.
inline constexpr int FREE_DOUBLE_THREE = 2000;

// That term of the evaluation for `side` to move in `pos`: FREE_DOUBLE_THREE or 0.
inline int free_double_three(const Position& pos, int side) {
    return pos.count(side, T_THREE3) > 0 && pos.fours(opponent_of(side)) == 0 ? FREE_DOUBLE_THREE : 0;
}

// The static evaluation for `side` to move: its share of its points' values less the other
// side's values, plus the threats' terms. Unclamped.
inline int evaluate_position(const Position& pos, int side, const ThreatWeights& weights = THREAT_WEIGHTS) {
    const int other = opponent_of(side);
    int score = pos.total(side) * MOVER_SHARE / 100 - pos.total(other);
    const auto counts = threat_counts(pos, side);
    for (int i = 0; i < THREAT_TERMS; ++i) {
        score += counts[i] * weights[i];
    }
    return score + free_double_three(pos, side);
}
