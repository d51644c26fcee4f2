// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/patterns.h"
#include "engine/position.h"

// What an empty point is worth to one colour: a weight for each shape it would make along its
// four lines, and a weight for each combination of shapes on one point that is worth more than
// its parts. A point's value is the sum of its features times these weights; the search ranks
// its moves by the values, and its evaluation sums the values of every empty point, counts every
// empty point by the pair of its grades for both sides, and adds terms of how many threats each
// side has (see evaluate_position). tools/engine_tune.cpp fits the weights by logistic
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

// The weights set by hand before any tuning, kept for the tuning tool's comparison.
inline constexpr PointWeights HAND_WEIGHTS{1, 4, 12, 15, 50, 60, 600, 6000, 500, 400, 250, 20, 15, 20, 15, 0, 0, 0};

// The weights the engine plays with, and THREAT_WEIGHTS below as they were: engine_tune's fit to 4,000
// self-play games of the hand-set evaluation (10,000, 20,000 or 40,000 nodes a move; 91,257
// quiet positions, a fifth held out), which lowered the held-out log-loss from 0.5692 to
// 0.5308 and, with the tree's deeper look at the opponent's threes (engine/search.cpp), won its
// A/B matches on the clock at 250 ms and 1 s a move. The weights the threat terms gave the
// waiting side's double threes and the mover's fours are below zero: those counts come with
// points already valued, and the fit takes back what the points overstate.
inline constexpr PointWeights POINT_WEIGHTS{1, 3, 9, 16, 60, 65, 600, 6000, 500, 400, 150, 48, 44, 23, 18, 101, 81, 15};

// How strong a point is for one colour, in the few classes the evaluation pairs up: a point
// counts once more by the grade it has for the side to move and the grade it has for the other
// side, so that a point which is a four of one side and a three of the other (taking it attacks
// and defends at once) is worth what it is, not just the sum of its two values.
enum PointGrade : std::uint8_t {
    G_NONE,          // nothing above a closed two
    G_FLEX2,         // an open two
    G_BLOCK3,        // a closed three
    G_PAIR,          // no three: two open twos, an open two and a closed three, or two closed threes
    G_FLEX3,         // an open three, no four
    G_FOUR,          // a four, no open three (T_BLOCK4)
    G_DOUBLE_THREE,  // two open threes (T_THREE3)
    G_WINNING,       // a four-three, an open four, two fours or a five
    GRADES
};

// The grade of a point from how many of its four lines have each shape.
PointGrade point_grade(const std::array<int, SHAPE_COUNT>& shapes);

// The terms that are not a sum over the points, from how many points of each side make a four
// (T_BLOCK4) and how many make an open three (T_FLEX3 or T_THREE3), each capped at CAPPED: the
// squares say that a side with many threats has more than their sum (a threat sequence), the
// product that fours and threes together do. The other side's are counted negative.
enum CountTerm : int {
    C_MOVER_FOURS_SQUARED,
    C_MOVER_THREES_SQUARED,
    C_MOVER_FOURS_THREES,
    C_WAITER_FOURS_SQUARED,
    C_WAITER_THREES_SQUARED,
    C_WAITER_FOURS_THREES,
    COUNT_TERMS
};
inline constexpr int CAPPED = 6;

// The weights beyond the points' values, as one list: the points by their pair of grades
// (a row for each grade of the side to move, a column for each of the other side's), then the
// count terms.
inline constexpr int E_CROSS = 0;
inline constexpr int E_COUNTS = E_CROSS + GRADES * GRADES;
inline constexpr int EVAL_PARAMS = E_COUNTS + COUNT_TERMS;
using EvalWeights = std::array<int, EVAL_PARAMS>;
using EvalFeatures = std::array<int, EVAL_PARAMS>;

constexpr int cross_index(int mover_grade, int waiter_grade) { return E_CROSS + mover_grade * GRADES + waiter_grade; }

// The evaluation before the grades and the count terms, in their terms: what the fit of 4,000
// games gave the points where a side makes a four (-19 to the side to move, 11 to the other),
// an open three (15, -11) or two (522, -252), beyond their values.
constexpr EvalWeights threat_weights() {
    EvalWeights w{};
    constexpr std::array<int, GRADES> mover{0, 0, 0, 0, 15, -19, 522, 0};
    constexpr std::array<int, GRADES> waiter{0, 0, 0, 0, -11, 11, -252, 0};
    for (int m = 0; m < GRADES; ++m) {
        for (int o = 0; o < GRADES; ++o) {
            w[cross_index(m, o)] = mover[m] - waiter[o];
        }
    }
    return w;
}
inline constexpr EvalWeights THREAT_WEIGHTS = threat_weights();

// The weights the engine plays with: engine_tune's fit, from THREAT_WEIGHTS, to 12,000 self-play
// games of the engine that played with those (10,000, 20,000 or 40,000 nodes a move), on the
// 378,792 positions of them its search would evaluate (a fifth held out), which lowered the
// held-out log-loss from 0.5593 to 0.5284:
//   engine_tune play 250 10000,20000,40000 1 selfplay_I.txt FIRST   for I = 0..5, eight times
//                                           each, FIRST = I * 100000 + 250 * (0..7)
//   engine_tune fit --steps 3000 selfplay_0.txt ... selfplay_5.txt
// both on a build whose EVAL_WEIGHTS are THREAT_WEIGHTS (the fit starts from the weights played).
// A point that is a four of the side to move and the other side's three is worth 115 beyond
// its values (the four is played with tempo and blocks), the other side's winning points count
// for less than their values (the side to move answers first), and a side with several threes
// has more than their sum.
inline constexpr EvalWeights EVAL_WEIGHTS{
    // the pairs of grades, a row for each of the side to move's
    0, -7, 10, 10, 11, 57, 183, 53,
    8, 6, -20, -28, 1, 31, 150, 27,
    -2, 23, -7, 20, 69, 21, 239, -53,
    -18, 37, -29, 11, 55, 4, 237, -2,
    -46, -6, -62, -30, 14, -50, 231, 26,
    14, 17, -17, 4, 115, 64, 251, 24,
    176, 334, 378, 460, 476, 461, 773, 482,
    127, 75, 51, 26, 69, 20, 254, 25,
    // the count terms
    0, 16, 9, 9, 7, 14,
};

// The side to move's share of its points' values, in percent: its move comes first.
inline constexpr int HAND_MOVER_SHARE = 120;
inline constexpr int MOVER_SHARE = HAND_MOVER_SHARE;

// The features of `pos` for `side` to move beyond the points' values, counted over its empty
// points from scratch, the count terms included. Slow; for the tuner and the tests, which check
// the position's running sums against it.
EvalFeatures eval_features(const Position& pos, int side);

inline int dot(const EvalFeatures& features, const EvalWeights& weights) {
    int value = 0;
    for (int i = 0; i < EVAL_PARAMS; ++i) {
        value += features[i] * weights[i];
    }
    return value;
}

// The count terms' features of `pos` for `side` to move.
inline std::array<int, COUNT_TERMS> count_features(const Position& pos, int side) {
    const int other = opponent_of(side);
    const int own4 = std::min(pos.count(side, T_BLOCK4), CAPPED);
    const int own3 = std::min(pos.count(side, T_FLEX3) + pos.count(side, T_THREE3), CAPPED);
    const int their4 = std::min(pos.count(other, T_BLOCK4), CAPPED);
    const int their3 = std::min(pos.count(other, T_FLEX3) + pos.count(other, T_THREE3), CAPPED);
    return {own4 * own4, own3 * own3, own4 * own3, -their4 * their4, -their3 * their3, -their4 * their3};
}

// The points' values for `side` to move: its share of its own less the other side's.
inline int points_value(const Position& pos, int side) {
    return pos.total(side) * MOVER_SHARE / 100 - pos.total(opponent_of(side));
}

// Besides the weights: a double three of the side to move that the other side cannot meet with
// a four wins unless the search finds otherwise.
inline constexpr int FREE_DOUBLE_THREE = 2000;

// That term of the evaluation for `side` to move in `pos`: FREE_DOUBLE_THREE or 0.
inline int free_double_three(const Position& pos, int side) {
    return pos.count(side, T_THREE3) > 0 && pos.fours(opponent_of(side)) == 0 ? FREE_DOUBLE_THREE : 0;
}

// The static evaluation for `side` to move: the points' values, the pairs of grades (summed as
// the position changes), the count terms and free_double_three. Unclamped.
inline int evaluate_position(const Position& pos, int side) {
    const auto counts = count_features(pos, side);
    int score = points_value(pos, side) + pos.cross_total(side);
    for (int i = 0; i < COUNT_TERMS; ++i) {
        score += counts[i] * EVAL_WEIGHTS[E_COUNTS + i];
    }
    return score + free_double_three(pos, side);
}
