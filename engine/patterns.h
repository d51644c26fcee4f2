// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#pragma once

#include <cstdint>

#include "game/rule.h"

// Line shapes and point threats, read from tables built once per rule on first use.
//
// A line key describes the cells around a point along one direction, two bits a cell: 0 empty,
// 1 black, 2 white, 3 off the board or unusable. Free-style needs the four cells on each side
// (a 16-bit key); a rule where six in a row is no five needs one more cell on each side to tell a
// five from an overline, so its keys hold five cells a side (20 bits; the inner four keep the
// same bits). line_shape() says what a stone of one colour placed on that point would make
// along that line under a rule; point_threat() and point_value() combine the four directions of
// one point for one colour.

// Ordered weakest first, so a comparison ranks them.
enum Shape : std::uint8_t {
    SHAPE_NONE,
    SHAPE_ONE,     // one stone that could still grow into a two
    SHAPE_BLOCK2,  // a two that can only become a closed three
    SHAPE_FLEX2,   // a two that can become an open three
    SHAPE_BLOCK3,  // a three that can become a four, not an open one
    SHAPE_FLEX3,   // an open three: one more stone makes an open four
    SHAPE_BLOCK4,  // a four with one point left to make five
    SHAPE_FLEX4,   // a four with two points to make five
    SHAPE_FIVE,    // a five, as the rule counts one for this colour
    SHAPE_COUNT
};

// What playing a point does for one colour, all directions together; ordered weakest first.
// T_FLEX4 covers a double four as well, and T_FOUR3 a four with an open three.
enum Threat : std::uint8_t {
    T_NONE,
    T_FLEX3,   // makes an open three
    T_THREE3,  // makes two open threes
    T_BLOCK4,  // makes a four
    T_FOUR3,   // makes a four and an open three
    T_FLEX4,   // makes an open four or two fours
    T_FIVE,    // makes five
    T_COUNT
};

// The cells of a key on each side of the point: four for free-style, five for the other rules.
inline constexpr int NARROW_REACH = 4;
inline constexpr int WIDE_REACH = 5;
inline constexpr int LINE_CELLS = 2 * NARROW_REACH;
inline constexpr int WIDE_LINE_CELLS = 2 * WIDE_REACH;

constexpr int line_reach(Rule rule) { return rule == Rule::free_style ? NARROW_REACH : WIDE_REACH; }

// The bit position of the neighbour at `offset` (-5..-1, 1..5) inside a line key; the outer
// cells of a wide key sit above the 16 bits of a narrow one.
constexpr int key_shift(int offset) {
    return offset == -WIDE_REACH ? 16 : offset == WIDE_REACH ? 18 : 2 * (offset < 0 ? offset + 4 : offset + 3);
}

// The narrow line key with every cell off the board beyond `before` cells on one side and
// `after` on the other (each 0..4).
std::uint16_t edge_key(int before, int after);

// The shape a stone of `color` (1 or 2) on the point makes along the line of `key` under
// `rule` (a key of the rule's reach).
Shape line_shape(int color, std::uint32_t key, Rule rule = Rule::free_style);
// The table behind line_shape for one colour and rule, indexed by the key, for a hot loop.
const Shape* shape_table(int color, Rule rule = Rule::free_style);

// What a black stone's line says towards a forbidden point under renju, from a wide key:
// its fours (0, 1 or 2, a straight four counting once), whether it makes an open three (a
// straight four one stone away, with no four on the line), six or more, or exactly five.
struct RenjuLine {
    static constexpr std::uint8_t FOURS = 3;
    static constexpr std::uint8_t THREE = 4;
    static constexpr std::uint8_t OVERLINE = 8;
    static constexpr std::uint8_t FIVE = 16;
};
// Indexed by the wide key; the lines of a black stone.
const std::uint8_t* renju_line_table();

// Why the four lines of a black stone make its point forbidden under renju. An overline and a
// double four read here are what the rule says; a double three is only possibly one, since
// whether a three is real depends on whether its straight-four point is itself allowed, which
// the lines alone cannot tell (game/rule.h's forbidden() decides it).
enum Foul : std::uint8_t { FOUL_NONE, FOUL_OVERLINE, FOUL_DOUBLE_FOUR, FOUL_DOUBLE_THREE };
// From the RenjuLine marks of the point's four lines; called on every refresh under renju.
inline Foul renju_foul(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    const unsigned any = a | b | c | d;
    if (any == 0 || (any & RenjuLine::FIVE) != 0) {
        return FOUL_NONE;
    }
    if ((any & RenjuLine::OVERLINE) != 0) {
        return FOUL_OVERLINE;
    }
    const unsigned fours = (a & RenjuLine::FOURS) + (b & RenjuLine::FOURS) + (c & RenjuLine::FOURS) + (d & RenjuLine::FOURS);
    if (fours >= 2) {
        return FOUL_DOUBLE_FOUR;
    }
    const unsigned threes = ((a & RenjuLine::THREE) + (b & RenjuLine::THREE) + (c & RenjuLine::THREE) +
                             (d & RenjuLine::THREE)) / RenjuLine::THREE;
    return threes >= 2 ? FOUL_DOUBLE_THREE : FOUL_NONE;
}

// The combined threat and the evaluation weight of a point for one colour, from its four shapes.
struct PointClass {
    Threat threat = T_NONE;
    Foul foul = FOUL_NONE;  // black under renju: why the point may not be played
    std::int16_t value = 0;
};
PointClass classify_point(Shape a, Shape b, Shape c, Shape d);
// The table behind classify_point, indexed ((a * SHAPE_COUNT + b) * SHAPE_COUNT + c) * SHAPE_COUNT + d.
const PointClass* point_table();
