// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#include "engine/patterns.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/eval_weights.h"

namespace {

// A line seen by one colour: the point itself in the middle holding its stone, the other cells
// 0 empty, 1 own, 2 blocked (the other colour or the edge). A narrow rule's line has its
// outermost cells blocked, which changes nothing for it: a run through the middle that reaches
// them is at least five long either way.
constexpr int MIDDLE = WIDE_REACH;
constexpr int SPAN = 2 * WIDE_REACH + 1;
using Line = std::array<int, SPAN>;

constexpr int FREE = 0;
constexpr int OWN = 1;
constexpr int BLOCKED = 2;

int run_through_middle(const Line& line) {
    int run = 1;
    for (int i = MIDDLE - 1; i >= 0 && line[i] == OWN; --i) {
        ++run;
    }
    for (int i = MIDDLE + 1; i < SPAN && line[i] == OWN; ++i) {
        ++run;
    }
    return run;
}

int line_index(const Line& line) {
    int index = 0;
    for (int i = SPAN - 1; i >= 0; --i) {
        if (i != MIDDLE) {
            index = index * 3 + line[i];
        }
    }
    return index;
}

constexpr int LINE_STATES = 59049;  // 3^10

// A line as one colour sees it from a key of `reach` cells a side.
Line line_of(std::uint32_t key, int color, int reach) {
    Line line{};
    line.fill(BLOCKED);
    line[MIDDLE] = OWN;
    for (int offset = -reach; offset <= reach; ++offset) {
        if (offset != 0) {
            const int cell = static_cast<int>((key >> key_shift(offset)) & 3);
            line[MIDDLE + offset] = cell == EMPTY ? FREE : cell == color ? OWN : BLOCKED;
        }
    }
    return line;
}

// Shapes for one colour under one rule. A shape is defined by what one more own stone on the
// line makes of it, so shapes are built from the lines with more stones down; `memo` holds the
// shapes found so far (SHAPE_COUNT: not yet).
class ShapeBuilder {
public:
    ShapeBuilder(Stone stone, Rule rule) : stone_(stone), rule_(rule), memo_(LINE_STATES, SHAPE_COUNT) {}

    Shape shape_of(Line& line) {
        const int index = line_index(line);
        if (memo_[index] != SHAPE_COUNT) {
            return memo_[index];
        }
        Shape shape = SHAPE_NONE;
        if (five(line)) {
            shape = SHAPE_FIVE;
        } else {
            int five_points = 0;
            Shape best = SHAPE_NONE;
            for (int i = 0; i < SPAN; ++i) {
                if (line[i] != FREE) {
                    continue;
                }
                line[i] = OWN;
                if (five(line)) {
                    ++five_points;
                } else {
                    best = std::max(best, shape_of(line));
                }
                line[i] = FREE;
            }
            if (five_points >= 2) {
                shape = SHAPE_FLEX4;
            } else if (five_points == 1) {
                shape = SHAPE_BLOCK4;
            } else {
                switch (best) {
                    case SHAPE_FLEX4: shape = SHAPE_FLEX3; break;
                    case SHAPE_BLOCK4: shape = SHAPE_BLOCK3; break;
                    case SHAPE_FLEX3: shape = SHAPE_FLEX2; break;
                    case SHAPE_BLOCK3: shape = SHAPE_BLOCK2; break;
                    case SHAPE_FLEX2:
                    case SHAPE_BLOCK2: shape = SHAPE_ONE; break;
                    default: shape = SHAPE_NONE; break;
                }
            }
        }
        memo_[index] = shape;
        return shape;
    }

private:
    bool five(const Line& line) const { return run_wins(run_through_middle(line), stone_, rule_); }

    Stone stone_;
    Rule rule_;
    std::vector<Shape> memo_;
};

struct RuleTables {
    std::array<std::vector<Shape>, 2> shapes;

    explicit RuleTables(Rule rule) {
        const int reach = line_reach(rule);
        const std::uint32_t keys = std::uint32_t{1} << (4 * reach);
        for (int color = BLACK_STONE; color <= WHITE_STONE; ++color) {
            ShapeBuilder builder(stone_in(color), rule);
            std::vector<Shape>& table = shapes[color - 1];
            table.resize(keys);
            for (std::uint32_t key = 0; key < keys; ++key) {
                Line line = line_of(key, color, reach);
                table[key] = builder.shape_of(line);
            }
        }
    }
};

// Never destroyed: a search thread may still be reading when something below us ends the
// process with exit() and the static destructors run.
const RuleTables& rule_tables(Rule rule) {
    if (rule == Rule::standard) {
        static const RuleTables* const standard = new RuleTables(Rule::standard);
        return *standard;
    }
    if (rule == Rule::renju) {
        static const RuleTables* const renju = new RuleTables(Rule::renju);
        return *renju;
    }
    static const RuleTables* const free_style = new RuleTables(Rule::free_style);
    return *free_style;
}

// A black stone at the middle makes exactly five when the free cell `i` is taken too, and `i`
// is part of it.
bool completes_five(Line& line, int i) {
    line[i] = OWN;
    const int run = run_through_middle(line);
    bool joined = true;
    for (int j = std::min(i, MIDDLE); j <= std::max(i, MIDDLE); ++j) {
        joined = joined && line[j] == OWN;
    }
    line[i] = FREE;
    return joined && run == 5;
}

// The fours through the middle: one for each way to five, except that the two ways of a
// straight four (.XXXX.) are one four; ways with a gap between them (X.XXX.X) are two.
int fours_through_middle(Line& line) {
    int ways = 0;
    int first = -1;
    int last = -1;
    for (int i = MIDDLE - 4; i <= MIDDLE + 4; ++i) {
        if (line[i] == FREE && completes_five(line, i)) {
            ++ways;
            first = first < 0 ? i : first;
            last = i;
        }
    }
    return ways == 2 && last - first == 5 ? 1 : std::min(ways, 2);
}

// Whether one more black stone makes a straight four through the middle: an unbroken run of
// exactly four, both ends free and neither end's five an overline.
bool makes_straight_four(Line& line) {
    for (int i = MIDDLE - 3; i <= MIDDLE + 3; ++i) {
        if (line[i] != FREE) {
            continue;
        }
        line[i] = OWN;
        int first = MIDDLE;
        int last = MIDDLE;
        while (first > 0 && line[first - 1] == OWN) {
            --first;
        }
        while (last < SPAN - 1 && line[last + 1] == OWN) {
            ++last;
        }
        line[i] = FREE;
        if (first <= i && i <= last && last - first + 1 == 4 && line[first - 1] == FREE && line[last + 1] == FREE &&
            line[first - 2] != OWN && line[last + 2] != OWN) {
            return true;
        }
    }
    return false;
}

struct RenjuLines {
    std::vector<std::uint8_t> lines;

    RenjuLines() : lines(std::size_t{1} << (4 * WIDE_REACH)) {
        for (std::uint32_t key = 0; key < lines.size(); ++key) {
            Line line = line_of(key, BLACK_STONE, WIDE_REACH);
            const int run = run_through_middle(line);
            std::uint8_t mark = RenjuLine::FIVE;
            if (run > 5) {
                mark = RenjuLine::OVERLINE;
            } else if (run < 5) {
                const int fours = fours_through_middle(line);
                mark = static_cast<std::uint8_t>(fours);
                if (fours == 0 && makes_straight_four(line)) {
                    mark |= RenjuLine::THREE;
                }
            }
            lines[key] = mark;
        }
    }
};

struct PointTable {
    std::vector<PointClass> points;  // indexed by the four shapes in base SHAPE_COUNT

    PointTable() {
        points.resize(SHAPE_COUNT * SHAPE_COUNT * SHAPE_COUNT * SHAPE_COUNT);
        for (int i = 0; i < static_cast<int>(points.size()); ++i) {
            std::array<int, SHAPE_COUNT> count{};
            int rest = i;
            for (int d = 0; d < 4; ++d) {
                ++count[rest % SHAPE_COUNT];
                rest /= SHAPE_COUNT;
            }
            points[i] = combine(count);
        }
    }

    static PointClass combine(const std::array<int, SHAPE_COUNT>& n) {
        const int value = weighted_value(point_features(n), POINT_WEIGHTS);
        const int fours = n[SHAPE_BLOCK4];
        const int threes = n[SHAPE_FLEX3];
        PointClass point;
        if (n[SHAPE_FIVE] > 0) {
            point.threat = T_FIVE;
        } else if (n[SHAPE_FLEX4] > 0 || fours >= 2) {
            point.threat = T_FLEX4;
        } else if (fours == 1 && threes > 0) {
            point.threat = T_FOUR3;
        } else if (fours == 1) {
            point.threat = T_BLOCK4;
        } else if (threes >= 2) {
            point.threat = T_THREE3;
        } else if (threes == 1) {
            point.threat = T_FLEX3;
        }
        point.value = static_cast<std::int16_t>(std::min(value, 30000));
        return point;
    }
};

const PointTable& point_tables() {
    static const PointTable* const built = new PointTable();
    return *built;
}

}  // namespace

std::uint16_t edge_key(int before, int after) {
    std::uint16_t key = 0;
    for (int offset = before + 1; offset <= NARROW_REACH; ++offset) {
        key |= static_cast<std::uint16_t>(3 << key_shift(-offset));
    }
    for (int offset = after + 1; offset <= NARROW_REACH; ++offset) {
        key |= static_cast<std::uint16_t>(3 << key_shift(offset));
    }
    return key;
}

Shape line_shape(int color, std::uint32_t key, Rule rule) { return shape_table(color, rule)[key]; }

const Shape* shape_table(int color, Rule rule) { return rule_tables(rule).shapes[color - 1].data(); }

const std::uint8_t* renju_line_table() {
    static const RenjuLines* const built = new RenjuLines();
    return built->lines.data();
}

PointClass classify_point(Shape a, Shape b, Shape c, Shape d) {
    return point_tables().points[((a * SHAPE_COUNT + b) * SHAPE_COUNT + c) * SHAPE_COUNT + d];
}

const PointClass* point_table() { return point_tables().points.data(); }
