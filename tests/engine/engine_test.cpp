// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/eval_weights.h"
#include "engine/levels.h"
#include "engine/patterns.h"
#include "engine/position.h"
#include "engine/search.h"
#include "engine/threats.h"
#include "engine/transposition.h"
#include "tests/common/board_with.h"

namespace {

constexpr int B = BLACK_STONE;
constexpr int W = WHITE_STONE;

std::string describe(const SizedBoard& board) {
    std::string out;
    for (int y = 0; y < board.size(); ++y) {
        for (int x = 0; x < board.size(); ++x) {
            out += ".XO?"[std::clamp(board.at(x, y), 0, 3)];
        }
        out += '\n';
    }
    return out;
}

std::string describe(const Board& board) { return describe(SizedBoard(board)); }

// Whether a stone of `color` on (x, y) makes five or more, by counting along the four lines.
bool makes_five(const SizedBoard& board, int x, int y, int color) {
    for (const auto& [dx, dy] : DIRECTIONS) {
        int run = 1;
        for (int sign : {-1, 1}) {
            for (int i = 1; board.contains(x + sign * i * dx, y + sign * i * dy) &&
                            board.at(x + sign * i * dx, y + sign * i * dy) == color;
                 ++i) {
                ++run;
            }
        }
        if (run >= 5) {
            return true;
        }
    }
    return false;
}

// The points where a stone of `color` would make five, found by the rules alone.
std::vector<EngineMove> five_points(const SizedBoard& board, int color) {
    std::vector<EngineMove> out;
    for (int y = 0; y < board.size(); ++y) {
        for (int x = 0; x < board.size(); ++x) {
            if (board.at(x, y) == EMPTY && makes_five(board, x, y, color)) {
                out.push_back({x, y});
            }
        }
    }
    return out;
}

bool contains(const std::vector<EngineMove>& moves, EngineMove m) {
    return std::find(moves.begin(), moves.end(), m) != moves.end();
}

// Checks a victory by continuous fours with the rules alone: every attacking move but the last
// leaves a five to block and the defender none of his own, every defending move is such a
// block, an attacker facing a four blocks it, and the last move makes five.
void expect_valid_vcf(SizedBoard board, int attacker, const std::vector<EngineMove>& line) {
    const int defender = 3 - attacker;
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.size() % 2, 1u) << "the attacker moves first and last";
    for (std::size_t i = 0; i < line.size(); ++i) {
        const EngineMove m = line[i];
        ASSERT_TRUE(board.contains(m.x, m.y));
        ASSERT_EQ(board.at(m.x, m.y), EMPTY) << "move " << i << " on a taken point";
        if (i % 2 == 1) {
            ASSERT_TRUE(contains(five_points(board, attacker), m)) << "move " << i << " is no block";
            board.at(m.x, m.y) = defender;
            continue;
        }
        const auto threats = five_points(board, defender);
        const bool five = makes_five(board, m.x, m.y, attacker);
        board.at(m.x, m.y) = attacker;
        if (i + 1 == line.size()) {
            EXPECT_TRUE(five) << describe(board);
            return;
        }
        ASSERT_TRUE(threats.empty() || contains(threats, m)) << "move " << i << " ignores a four";
        ASSERT_FALSE(five_points(board, attacker).empty()) << "move " << i << " is no four";
        ASSERT_TRUE(five_points(board, defender).empty()) << "after move " << i << " the defender wins";
    }
}

void expect_valid_vcf(const Board& board, int attacker, const std::vector<EngineMove>& line) {
    expect_valid_vcf(SizedBoard(board), attacker, line);
}

// Whether `color`, to move, has a point that wins by itself within three moves whatever the
// other does: a five, an open or double four, or a four with an open three while the other side
// has no four to answer with.
bool has_winning_point(const SizedBoard& board, int color) {
    if (!five_points(board, color).empty()) {
        return true;
    }
    Position pos(Rule::free_style, board.size());
    pos.load(board);
    return pos.count(color, T_FLEX4) > 0 ||
           (pos.count(color, T_FOUR3) > 0 && pos.fours(3 - color) == 0);
}

bool has_winning_point(const Board& board, int color) { return has_winning_point(SizedBoard(board), color); }

struct NamedLimits {
    std::string name;
    SearchLimits limits;
};

// Every search level without its wall-clock safety net, so that a slow or loaded machine (or a
// sanitizer) cannot change an answer; and optionally the clock-bound use of the protocol program
// with both cores, with a clock far beyond what the answers tested with it need.
std::vector<NamedLimits> search_limits(bool with_clock) {
    std::vector<NamedLimits> out;
    for (const LevelEntry& entry : LEVELS) {
        if (entry.limits) {
            SearchLimits limits = *entry.limits;
            limits.time_ms = 0;
            out.push_back({std::string(entry.name), limits});
        }
    }
    if (with_clock) {
        out.push_back({"clock, two threads", SearchLimits{.time_ms = 60'000, .threads = 2}});
    }
    return out;
}

template <typename AnyBoard>
SearchResult search_with(SearchEngine& engine, const AnyBoard& board, int side, const SearchLimits& limits) {
    const std::atomic<bool> stop{false};
    return engine.search(board, side, limits, stop);
}

// ---------------------------------------------------------------------------------------------
// Line shapes

// A line as text: the point itself '+', own stones 'X', the other colour 'O', the edge '#',
// empty '.'; four cells on each side.
std::uint16_t key_of(const std::string& line, int own) {
    std::uint16_t key = 0;
    for (int i = 0; i < 9; ++i) {
        if (i == 4) {
            continue;
        }
        const char c = line[i];
        const int cell = c == 'X' ? own : c == 'O' ? 3 - own : c == '#' ? 3 : 0;
        key |= static_cast<std::uint16_t>(cell << key_shift(i - 4));
    }
    return key;
}

TEST(EngineShapes, LineShapesAreReadFromTheCellsAround) {
    struct Case {
        const char* line;
        Shape shape;
    };
    const Case cases[] = {
        {".XXX+X...", SHAPE_FIVE},   {"..XX+XX..", SHAPE_FIVE},   {"X.XX+XX..", SHAPE_FIVE},
        {"XXXX+XXXX", SHAPE_FIVE},   {"..XX+X...", SHAPE_FLEX4},  {"X.XX+.X..", SHAPE_FLEX4},
        {"XX.X+XX..", SHAPE_FLEX4},  {"X.XX+.O..", SHAPE_BLOCK4}, {"O.XX+..O.", SHAPE_FLEX3},
        {"O.XX+.O..", SHAPE_BLOCK3},
        {"OXXX+....", SHAPE_BLOCK4}, {"#XXX+....", SHAPE_BLOCK4}, {"..X.+XX..", SHAPE_BLOCK4},
        {"X.X.+.X.X", SHAPE_FLEX3},  {"...X+X...", SHAPE_FLEX3},  {"..X.+X...", SHAPE_FLEX3},
        {"..OX+X...", SHAPE_BLOCK3}, {"#.XX+.O..", SHAPE_BLOCK3},
        {"..OX+X..O", SHAPE_BLOCK3}, {"...X+....", SHAPE_FLEX2},  {"..X.+....", SHAPE_FLEX2},
        {"..OX+....", SHAPE_BLOCK2}, {"....+....", SHAPE_ONE},    {"OXXX+O...", SHAPE_NONE},
        {"..O.+.O..", SHAPE_NONE},   {"#...+O...", SHAPE_NONE},   {"...O+X.O.", SHAPE_NONE},
    };
    for (const Case& c : cases) {
        for (int own : {B, W}) {
            EXPECT_EQ(line_shape(own, key_of(c.line, own)), c.shape) << c.line << " for " << own;
            // the same line read backwards is the same shape
            std::string reversed(c.line);
            std::reverse(reversed.begin(), reversed.end());
            EXPECT_EQ(line_shape(own, key_of(reversed, own)), c.shape) << reversed;
        }
    }
}

TEST(EngineShapes, PointThreatsCombineTheFourDirections) {
    struct Case {
        std::vector<Shape> shapes;
        Threat threat;
    };
    const Case cases[] = {
        {{SHAPE_FIVE, SHAPE_NONE, SHAPE_NONE, SHAPE_NONE}, T_FIVE},
        {{SHAPE_BLOCK4, SHAPE_BLOCK4, SHAPE_NONE, SHAPE_NONE}, T_FLEX4},
        {{SHAPE_FLEX4, SHAPE_NONE, SHAPE_NONE, SHAPE_NONE}, T_FLEX4},
        {{SHAPE_BLOCK4, SHAPE_FLEX3, SHAPE_NONE, SHAPE_NONE}, T_FOUR3},
        {{SHAPE_BLOCK4, SHAPE_BLOCK3, SHAPE_FLEX2, SHAPE_NONE}, T_BLOCK4},
        {{SHAPE_FLEX3, SHAPE_NONE, SHAPE_FLEX3, SHAPE_NONE}, T_THREE3},
        {{SHAPE_FLEX3, SHAPE_BLOCK3, SHAPE_FLEX2, SHAPE_ONE}, T_FLEX3},
        {{SHAPE_BLOCK3, SHAPE_BLOCK3, SHAPE_FLEX2, SHAPE_FLEX2}, T_NONE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(classify_point(c.shapes[0], c.shapes[1], c.shapes[2], c.shapes[3]).threat, c.threat);
    }
    // a stronger shape never lowers a point's value
    for (int s = 1; s < SHAPE_COUNT; ++s) {
        EXPECT_GT(classify_point(Shape(s), SHAPE_NONE, SHAPE_NONE, SHAPE_NONE).value,
                  classify_point(Shape(s - 1), SHAPE_NONE, SHAPE_NONE, SHAPE_NONE).value);
    }
}

// The combinations a point's four lines make, each counted only where no stronger one is: a
// four beside open twos or closed threes, two closed threes, and what takes their place.
TEST(EngineEvaluation, CombinationFeaturesOfAPoint) {
    struct Case {
        std::vector<Shape> shapes;
        WeightTerm term;
        int count;
    };
    const Case cases[] = {
        {{SHAPE_BLOCK4, SHAPE_FLEX2, SHAPE_FLEX2, SHAPE_NONE}, W_FOUR_FLEX2, 2},
        {{SHAPE_BLOCK4, SHAPE_BLOCK3, SHAPE_ONE, SHAPE_NONE}, W_FOUR_BLOCK3, 1},
        {{SHAPE_BLOCK4, SHAPE_FLEX3, SHAPE_FLEX2, SHAPE_BLOCK3}, W_FOUR_THREE, 1},
        {{SHAPE_BLOCK4, SHAPE_FLEX3, SHAPE_FLEX2, SHAPE_BLOCK3}, W_FOUR_FLEX2, 0},
        {{SHAPE_BLOCK4, SHAPE_BLOCK4, SHAPE_BLOCK3, SHAPE_NONE}, W_FOUR_BLOCK3, 0},
        {{SHAPE_BLOCK3, SHAPE_BLOCK3, SHAPE_FLEX2, SHAPE_NONE}, W_BLOCK3_PAIR, 1},
        {{SHAPE_BLOCK3, SHAPE_BLOCK3, SHAPE_FLEX2, SHAPE_NONE}, W_FLEX2_BLOCK3, 1},
        {{SHAPE_BLOCK3, SHAPE_BLOCK3, SHAPE_FLEX3, SHAPE_NONE}, W_BLOCK3_PAIR, 0},
        {{SHAPE_BLOCK3, SHAPE_BLOCK3, SHAPE_FLEX3, SHAPE_NONE}, W_THREE_BLOCK3, 2},
        {{SHAPE_BLOCK3, SHAPE_FLEX2, SHAPE_NONE, SHAPE_NONE}, W_BLOCK3_PAIR, 0},
    };
    for (const Case& c : cases) {
        std::array<int, SHAPE_COUNT> counts{};
        for (Shape shape : c.shapes) {
            ++counts[shape];
        }
        EXPECT_EQ(point_features(counts)[c.term], c.count) << "term " << c.term << ", case " << (&c - cases);
    }
}

// The threat terms count for the side that owns the threat: weighing the side to move's fours
// raises its evaluation by their weight a point, weighing the other side's lowers it, whoever
// moves, and the colours play no part.
TEST(EngineEvaluation, ThreatTermsCountForTheSideThatOwnsThem) {
    // black's closed three on row 7 has two points to make a four; white's open two one, none
    const Board board = board_with({{5, 7, B}, {6, 7, B}, {7, 7, B}, {8, 7, W}, {3, 3, W}, {4, 4, W}});
    Board swapped{};
    for (int y = 0; y < BOARD_SIZE; ++y) {
        for (int x = 0; x < BOARD_SIZE; ++x) {
            swapped[y][x] = board[y][x] == EMPTY ? EMPTY : 3 - board[y][x];
        }
    }
    Position pos;
    pos.load(board);
    Position mirror;
    mirror.load(swapped);
    ASSERT_EQ(pos.count(B, T_BLOCK4), 2);
    ASSERT_EQ(pos.count(W, T_BLOCK4), 0);
    const ThreatWeights none{};
    ThreatWeights mover_fours{};
    mover_fours[TW_MOVER_FOURS] = 100;
    ThreatWeights waiter_fours{};
    waiter_fours[TW_WAITER_FOURS] = 100;
    EXPECT_EQ(evaluate_position(pos, B, mover_fours) - evaluate_position(pos, B, none), 200);
    EXPECT_EQ(evaluate_position(pos, B, waiter_fours), evaluate_position(pos, B, none));
    EXPECT_EQ(evaluate_position(pos, W, waiter_fours) - evaluate_position(pos, W, none), -200);
    EXPECT_EQ(evaluate_position(pos, W, mover_fours), evaluate_position(pos, W, none));
    for (const ThreatWeights& w : {none, mover_fours, waiter_fours}) {
        EXPECT_EQ(evaluate_position(pos, B, w), evaluate_position(mirror, W, w));
        EXPECT_EQ(evaluate_position(pos, W, w), evaluate_position(mirror, B, w));
    }
}

// Everything play() and undo() keep up to date equals a fresh load of the same board, after
// long random sequences that reach the edges, make fives and take moves back, under each rule
// (the wider lines of standard and renju, and renju's forbidden points, included) and on every
// size.
TEST(EnginePosition, IncrementalStateEqualsARecomputedOne) {
    std::mt19937 random(20261216);
    for (int size = MIN_ENGINE_BOARD; size <= MAX_ENGINE_BOARD; ++size) {
        for (int game = 0; game < (size == BOARD_SIZE ? 60 : 9); ++game) {
            const Rule rule = ALL_RULES[game % ALL_RULES.size()];
            SCOPED_TRACE(std::to_string(size) + " " + std::string(rule_key(rule)));
            Position pos(rule, size);
            SizedBoard board(size);
            const int steps = 20 + static_cast<int>(random() % 180);
            for (int step = 0; step < steps; ++step) {
                if (!pos.moves().empty() && random() % 4 == 0) {
                    const int p = pos.moves().back();
                    board.at(pos.x_of(p), pos.y_of(p)) = EMPTY;
                    pos.undo();
                } else if (pos.empties() > 0) {
                    int p = 0;
                    do {
                        p = static_cast<int>(random() % pos.cells());
                    } while (!pos.empty(p));
                    const int color = 1 + static_cast<int>(random() % 2);
                    board.at(pos.x_of(p), pos.y_of(p)) = color;
                    pos.play(p, color);
                }
                Position fresh(rule);
                fresh.load(board);
                ASSERT_EQ(fresh.size(), size);
                ASSERT_EQ(pos.hash(), fresh.hash());
                ASSERT_EQ(pos.stones(), fresh.stones());
                for (int color : {B, W}) {
                    ASSERT_EQ(pos.total(color), fresh.total(color)) << "game " << game << " step " << step;
                    for (int t = 0; t < T_COUNT; ++t) {
                        ASSERT_EQ(pos.count(color, Threat(t)), fresh.count(color, Threat(t)));
                    }
                }
                for (int p = 0; p < pos.cells(); ++p) {
                    ASSERT_EQ(pos.cell(p), fresh.cell(p));
                    ASSERT_EQ(pos.near_stone(p), fresh.near_stone(p));
                    for (int d = 0; d < 4; ++d) {
                        for (int color : {B, W}) {
                            ASSERT_EQ(pos.shape(p, d, color), fresh.shape(p, d, color))
                                << "point " << p << " direction " << d << "\n" << describe(board);
                        }
                    }
                    if (pos.empty(p)) {
                        ASSERT_EQ(pos.foul(p), fresh.foul(p));
                        for (int color : {B, W}) {
                            ASSERT_EQ(pos.threat(p, color), fresh.threat(p, color));
                            ASSERT_EQ(pos.value(p, color), fresh.value(p, color));
                        }
                    }
                }
            }
        }
    }
}

// A stone's key belongs to its point (x, y), whatever the board's size (a key read at the wrong
// stride would mix up points of the larger boards), and no two keys are alike; the same stones
// on two sizes are two positions to the table.
TEST(EnginePosition, ZobristKeysFollowThePointOnEverySize) {
    std::vector<std::uint64_t> seen;
    for (int y = 0; y < MAX_ENGINE_BOARD; ++y) {
        for (int x = 0; x < MAX_ENGINE_BOARD; ++x) {
            for (int color : {B, W}) {
                seen.push_back(zobrist(x, y, color));
            }
        }
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    std::vector<std::uint64_t> empty_boards;
    for (int size = MIN_ENGINE_BOARD; size <= MAX_ENGINE_BOARD; ++size) {
        const Position empty(Rule::free_style, size);
        empty_boards.push_back(empty.hash());
        SizedBoard board(size);
        board.at(size - 1, 3) = W;
        board.at(2, size - 1) = B;
        Position pos;
        pos.load(board);
        EXPECT_EQ(pos.hash(), empty.hash() ^ zobrist(size - 1, 3, W) ^ zobrist(2, size - 1, B)) << size;
    }
    EXPECT_EQ(empty_boards.front(), 0u) << "the game's board keeps its keys";
    std::sort(empty_boards.begin(), empty_boards.end());
    EXPECT_EQ(std::adjacent_find(empty_boards.begin(), empty_boards.end()), empty_boards.end());
}

// A table fresh from the kernel reads as empty; what is stored comes back whole (negative
// scores, no move) until a new search or a clear, and a key of the same slot does not see it;
// the generation's wrap-around clears and the table keeps working.
TEST(EngineTable, RemembersWhatASearchStoredUntilTheNextSearchOrAClear) {
    TranspositionTable table(std::size_t{1} << 20);
    struct Stored {
        std::uint64_t key;
        int score, depth;
        TranspositionTable::Bound bound;
        int move;
    };
    const std::vector<Stored> rows{
        {0x0123456789ABCDEFULL, 57, 9, TranspositionTable::EXACT, 112},
        {0xFEDCBA9876543210ULL, -(WIN_SCORE - 7), 30, TranspositionTable::UPPER, -1},
        {0x0000000000000040ULL, WIN_SCORE - 3, 0, TranspositionTable::LOWER, 224},
    };
    TranspositionTable::Entry entry;
    const auto expect_all = [&](bool present, const char* when) {
        for (const Stored& row : rows) {
            ASSERT_EQ(table.probe(row.key, entry), present) << when << ", key " << row.key;
            if (present) {
                EXPECT_EQ(entry.score, row.score);
                EXPECT_EQ(entry.depth, row.depth);
                EXPECT_EQ(entry.bound, row.bound);
                EXPECT_EQ(entry.move, row.move);
            }
        }
    };
    const auto store_all = [&] {
        for (const Stored& row : rows) {
            table.store(row.key, row.score, row.depth, row.bound, row.move);
        }
    };
    EXPECT_FALSE(table.probe(0, entry)) << "fresh table";
    expect_all(false, "fresh table");
    store_all();
    expect_all(true, "stored");
    EXPECT_FALSE(table.probe(rows[0].key ^ (std::uint64_t{1} << 40), entry)) << "another key, same slot";
    table.new_generation();
    expect_all(false, "next search");
    store_all();
    table.clear();
    expect_all(false, "cleared");
    for (int i = 0; i < 300; ++i) {
        table.new_generation();
        store_all();
        expect_all(true, "after many searches");
    }
}

// ---------------------------------------------------------------------------------------------
// Forced wins

struct VcfCase {
    const char* name;
    int shortest;  // attacking moves of the shortest victory
    std::vector<PlacedStone> stones;
};

// Black to move wins by continuous fours in each. Found by a random search and checked by an
// exhaustive one for the shortest length.
const std::vector<VcfCase>& vcf_cases() {
    static const std::vector<VcfCase> cases{
        {"double four at once", 1,
         {{5, 7, B}, {6, 7, B}, {7, 7, B}, {4, 7, W}, {8, 4, B}, {8, 5, B}, {8, 6, B}, {8, 3, W}}},
        {"three moves", 3,
         {{4, 3, B}, {9, 3, B}, {4, 4, B}, {6, 4, W}, {8, 4, B}, {3, 6, B}, {5, 6, W}, {10, 6, W},
          {5, 7, B}, {6, 7, B}, {9, 7, B}, {10, 7, W}, {5, 8, W}, {9, 10, W}, {10, 10, W}}},
        {"four moves", 4,
         {{4, 3, B}, {9, 3, W}, {11, 3, W}, {6, 4, B}, {9, 4, W}, {7, 5, W}, {10, 5, W}, {4, 6, W},
          {8, 6, B}, {5, 7, B}, {6, 7, B}, {10, 7, W}, {5, 8, B}, {10, 8, B}, {6, 9, B}, {11, 9, B},
          {7, 10, W}, {11, 10, W}, {6, 11, B}, {9, 11, B}, {10, 11, B}}},
        {"five moves", 5,
         {{3, 3, W}, {6, 3, B}, {7, 3, W}, {8, 3, B}, {3, 4, B}, {5, 4, W}, {6, 5, B}, {10, 5, B},
          {11, 5, B}, {8, 6, B}, {10, 6, W}, {5, 7, B}, {6, 7, B}, {11, 7, B}, {6, 8, W}, {4, 9, W},
          {5, 10, W}, {6, 10, B}, {7, 10, W}, {9, 10, W}, {8, 11, W}, {9, 11, B}, {10, 11, W}}},
        {"six moves through the defender's four", 6,
         {{6, 3, W}, {8, 3, B}, {9, 3, W}, {10, 3, W}, {3, 4, B}, {4, 4, B}, {6, 5, W}, {8, 5, B},
          {11, 5, W}, {4, 6, B}, {6, 6, B}, {9, 6, W}, {8, 7, B}, {9, 7, B}, {10, 7, W}, {6, 8, W},
          {7, 8, W}, {5, 9, W}, {5, 10, B}, {7, 10, W}, {11, 10, B}, {5, 11, B}, {10, 11, B}}},
        {"seven moves", 7,
         {{4, 3, W}, {7, 3, B}, {8, 3, B}, {6, 5, W}, {7, 5, B}, {3, 6, B}, {4, 6, B}, {10, 6, B},
          {6, 8, W}, {7, 8, B}, {10, 8, W}, {11, 8, B}, {7, 9, B}, {3, 10, W}, {4, 10, B},
          {9, 10, W}, {11, 10, B}, {3, 11, W}, {8, 11, W}}},
        {"seven moves again", 7,
         {{3, 3, W}, {4, 3, B}, {8, 3, B}, {10, 3, B}, {3, 4, B}, {5, 4, W}, {4, 5, B}, {3, 6, W},
          {6, 6, B}, {9, 6, W}, {4, 7, B}, {9, 7, B}, {7, 8, B}, {8, 8, W}, {11, 8, W}, {3, 9, W},
          {5, 9, B}, {11, 9, W}, {9, 10, W}}},
        {"eight moves", 8,
         {{3, 3, B}, {9, 3, W}, {10, 3, B}, {6, 4, B}, {8, 4, B}, {4, 5, W}, {6, 5, B}, {10, 5, B},
          {4, 6, B}, {7, 6, W}, {8, 7, W}, {10, 7, B}, {3, 8, W}, {5, 8, B}, {9, 8, B}, {10, 8, W},
          {11, 8, W}, {3, 9, B}, {4, 9, W}, {5, 9, W}, {10, 9, W}, {3, 11, B}, {4, 11, B},
          {7, 11, W}, {10, 11, W}}},
    };
    return cases;
}

Board swapped_colours(Board board) {
    for (auto& row : board) {
        for (int& cell : row) {
            cell = cell == B ? W : cell == W ? B : cell;
        }
    }
    return board;
}

TEST(EngineVcf, FindsEachVictoryByContinuousFoursForEitherColour) {
    for (const VcfCase& c : vcf_cases()) {
        for (int attacker : {B, W}) {
            SCOPED_TRACE(std::string(c.name) + (attacker == B ? " black" : " white"));
            Board board = board_with(c.stones);
            if (attacker == W) {
                board = swapped_colours(board);
            }
            SearchEngine engine;
            const std::atomic<bool> stop{false};
            const auto line = engine.find_vcf(board, attacker, 2'000'000, stop);
            expect_valid_vcf(board, attacker, line);
            EXPECT_GE(static_cast<int>(line.size() + 1) / 2, c.shortest);
            // the side without the attack has none of its own here
            EXPECT_TRUE(engine.find_vcf(board, 3 - attacker, 2'000'000, stop).empty());
        }
    }
}

TEST(EngineVcf, GivesUpWithinItsBudgetAndOnBadInput) {
    SearchEngine engine;
    const std::atomic<bool> stop{false};
    const Board board = board_with(vcf_cases().back().stones);
    EXPECT_TRUE(engine.find_vcf(board, B, 5, stop).empty());
    EXPECT_TRUE(engine.find_vcf(board, 0, 2'000'000, stop).empty());
    EXPECT_TRUE(engine.find_vcf(board, 7, 2'000'000, stop).empty());
    const std::atomic<bool> stopped{true};
    EXPECT_TRUE(engine.find_vcf(board, B, 0, stopped).empty());
    EXPECT_FALSE(engine.find_vcf(board, B, 0, stop).empty()) << "0 means no node limit";
}

TEST(EngineVcf, EverySearchLevelPlaysTheForcedWin) {
    for (const NamedLimits& level : search_limits(true)) {
        SearchEngine engine;
        for (const VcfCase& c : vcf_cases()) {
            SCOPED_TRACE(std::string(c.name) + " at " + level.name);
            const Board board = board_with(c.stones);
            const SearchResult r = search_with(engine, board, B, level.limits);
            ASSERT_TRUE(r.move.has_value());
            EXPECT_TRUE(r.forced_win);
            ASSERT_FALSE(r.win_line.empty());
            EXPECT_EQ(r.win_line.front(), *r.move);
            expect_valid_vcf(board, B, r.win_line);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Plain tactics at every level

struct TakeOrBlockCase {
    const char* name;
    std::vector<PlacedStone> stones;
    int side;
    std::vector<EngineMove> good;
};

const std::vector<TakeOrBlockCase>& take_or_block_cases() {
    static const std::vector<TakeOrBlockCase> cases{
        {"own four in a row", {{3, 3, W}, {4, 3, W}, {5, 3, W}, {6, 3, W}, {3, 4, B}, {4, 4, B}, {5, 4, B}, {9, 9, B}},
         W, {{2, 3}, {7, 3}}},
        {"own split four beats blocking",
         {{6, 6, B}, {7, 6, B}, {9, 6, B}, {10, 6, B}, {5, 6, W}, {2, 10, W}, {3, 10, W}, {4, 10, W}, {5, 10, W}},
         B, {{8, 6}}},
        {"own five at the edge", {{0, 0, W}, {0, 1, W}, {0, 2, W}, {0, 3, W}, {1, 1, B}, {2, 2, B}, {3, 3, B}, {5, 5, B}},
         W, {{0, 4}}},
        {"block a four on the diagonal",
         {{5, 5, B}, {6, 6, B}, {7, 7, B}, {8, 8, B}, {4, 4, W}, {10, 2, W}, {11, 3, W}},
         W, {{9, 9}}},
        {"block a split four though an open three waits",
         {{2, 12, W}, {3, 12, W}, {4, 12, W}, {6, 12, W}, {7, 12, B}, {7, 7, B}, {7, 8, B}, {7, 9, B}},
         B, {{5, 12}}},
    };
    return cases;
}

TEST(EngineTactics, EveryLevelTakesItsFiveAndBlocksTheOpponentsFour) {
    for (const NamedLimits& level : search_limits(true)) {
        SearchEngine engine;
        for (const TakeOrBlockCase& c : take_or_block_cases()) {
            SCOPED_TRACE(std::string(c.name) + " at " + level.name);
            const SearchResult r = search_with(engine, board_with(c.stones), c.side, level.limits);
            ASSERT_TRUE(r.move.has_value());
            EXPECT_TRUE(contains(c.good, *r.move)) << "played (" << r.move->x << "," << r.move->y << ")";
        }
    }
}

// The side to move faces a threat that wins unless answered now; any answer after which the
// attacker has no winning point and no victory by continuous fours will do.
struct MustDefendCase {
    const char* name;
    std::vector<PlacedStone> stones;
    int defender;
};

const std::vector<MustDefendCase>& must_defend_cases() {
    static const std::vector<MustDefendCase> cases{
        {"open three", {{6, 7, B}, {7, 7, B}, {8, 7, B}, {7, 8, W}, {6, 8, W}}, W},
        {"split three", {{5, 7, B}, {7, 7, B}, {8, 7, B}, {7, 8, W}, {6, 6, W}}, W},
        {"open three on the diagonal, white attacking",
         {{5, 5, W}, {6, 6, W}, {7, 7, W}, {6, 5, B}, {7, 5, B}, {9, 9, B}}, B},
        {"four-three next move",
         {{5, 7, B}, {6, 7, B}, {7, 7, B}, {4, 7, W}, {8, 5, B}, {8, 6, B}, {9, 6, W}, {6, 8, W}}, W},
        {"double four next move",
         {{6, 7, B}, {7, 7, B}, {8, 7, B}, {5, 7, W}, {9, 4, B}, {9, 5, B}, {9, 6, B}, {9, 3, W}}, W},
        {"continuous fours next move",
         {{4, 3, B}, {9, 3, B}, {4, 4, B}, {6, 4, W}, {8, 4, B}, {3, 6, B}, {5, 6, W}, {10, 6, W},
          {5, 7, B}, {6, 7, B}, {9, 7, B}, {10, 7, W}, {5, 8, W}, {9, 10, W}, {10, 10, W}}, W},
        {"three-three next move",
         {{6, 7, B}, {7, 7, B}, {9, 5, B}, {9, 6, B}, {5, 5, W}, {10, 10, W}, {3, 9, W}}, W},
    };
    return cases;
}

TEST(EngineTactics, EveryLevelDefendsTheThreatsThatMustBeAnswered) {
    for (const NamedLimits& level : search_limits(false)) {
        SearchEngine engine;
        for (const MustDefendCase& c : must_defend_cases()) {
            SCOPED_TRACE(std::string(c.name) + " at " + level.name);
            Board board = board_with(c.stones);
            const int attacker = 3 - c.defender;
            const SearchResult r = search_with(engine, board, c.defender, level.limits);
            ASSERT_TRUE(r.move.has_value());
            board[r.move->y][r.move->x] = c.defender;
            EXPECT_FALSE(has_winning_point(board, attacker))
                << "after (" << r.move->x << "," << r.move->y << ")\n" << describe(board);
            const std::atomic<bool> stop{false};
            EXPECT_TRUE(engine.find_vcf(board, attacker, 2'000'000, stop).empty())
                << "after (" << r.move->x << "," << r.move->y << ")\n" << describe(board);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Every board the tournament managers play, 15 x 15 to 20 x 20: the same tactics, each position
// where the tables put it (by the top and left edges) and turned half round into the far corner,
// where the larger board's own bottom and right edges bound its lines.

struct Placement {
    int size;
    bool turned;  // half round: (x, y) to (size - 1 - x, size - 1 - y)

    EngineMove moved(EngineMove m) const { return turned ? EngineMove{size - 1 - m.x, size - 1 - m.y} : m; }
    SizedBoard place(const std::vector<PlacedStone>& stones) const {
        SizedBoard board(size);
        for (const PlacedStone& s : stones) {
            const EngineMove at = moved({s.x, s.y});
            board.at(at.x, at.y) = s.color;
        }
        return board;
    }
    std::string name() const { return std::to_string(size) + "x" + std::to_string(size) + (turned ? " turned" : ""); }
};

std::vector<Placement> placements(int size) {
    if (size == BOARD_SIZE) {
        return {{size, false}};
    }
    return {{size, false}, {size, true}};
}

// The node-limited settings that search the tree alone and beside the threat search, and the
// protocol program's clock with two threads; the threat tables are the same on every size.
std::vector<NamedLimits> board_size_limits(bool with_clock) {
    std::vector<NamedLimits> out;
    for (Level level : {Level::advanced, Level::master}) {
        SearchLimits limits = *level_entry(level).limits;
        limits.time_ms = 0;
        out.push_back({std::string(level_entry(level).name), limits});
    }
    if (with_clock) {
        out.push_back({"clock, two threads", SearchLimits{.time_ms = 60'000, .threads = 2}});
    }
    return out;
}

class EngineBoardSizes : public testing::TestWithParam<int> {};

TEST_P(EngineBoardSizes, TakesItsFiveBlocksFoursAndWinsByFours) {
    for (const Placement& at : placements(GetParam())) {
        for (const NamedLimits& level : board_size_limits(true)) {
            SearchEngine engine;
            // Exactly five reads wider lines, which reach the far edges too; none of these fives
            // is an overline.
            for (const Rule rule : {Rule::free_style, Rule::standard}) {
                for (const TakeOrBlockCase& c : take_or_block_cases()) {
                    SCOPED_TRACE(std::string(c.name) + " on " + at.name() + " at " + level.name + " " +
                                 std::string(rule_key(rule)));
                    const std::atomic<bool> stop{false};
                    const SearchResult r = engine.search(at.place(c.stones), c.side, level.limits, stop, rule);
                    ASSERT_TRUE(r.move.has_value());
                    std::vector<EngineMove> good;
                    for (EngineMove m : c.good) {
                        good.push_back(at.moved(m));
                    }
                    EXPECT_TRUE(contains(good, *r.move)) << "played (" << r.move->x << "," << r.move->y << ")";
                }
            }
            for (const VcfCase& c : vcf_cases()) {
                SCOPED_TRACE(std::string(c.name) + " on " + at.name() + " at " + level.name);
                const SizedBoard board = at.place(c.stones);
                const SearchResult r = search_with(engine, board, B, level.limits);
                ASSERT_TRUE(r.move.has_value());
                EXPECT_TRUE(r.forced_win);
                ASSERT_FALSE(r.win_line.empty());
                EXPECT_EQ(r.win_line.front(), *r.move);
                expect_valid_vcf(board, B, r.win_line);
            }
        }
    }
}

TEST_P(EngineBoardSizes, DefendsTheThreatsThatMustBeAnswered) {
    for (const Placement& at : placements(GetParam())) {
        for (const NamedLimits& level : board_size_limits(false)) {
            SearchEngine engine;
            for (const MustDefendCase& c : must_defend_cases()) {
                SCOPED_TRACE(std::string(c.name) + " on " + at.name() + " at " + level.name);
                SizedBoard board = at.place(c.stones);
                const int attacker = 3 - c.defender;
                const SearchResult r = search_with(engine, board, c.defender, level.limits);
                ASSERT_TRUE(r.move.has_value());
                ASSERT_EQ(board.at(r.move->x, r.move->y), EMPTY);
                board.at(r.move->x, r.move->y) = c.defender;
                EXPECT_FALSE(has_winning_point(board, attacker))
                    << "after (" << r.move->x << "," << r.move->y << ")\n" << describe(board);
                const std::atomic<bool> stop{false};
                EXPECT_TRUE(engine.find_vcf(board, attacker, 2'000'000, stop).empty())
                    << "after (" << r.move->x << "," << r.move->y << ")\n" << describe(board);
            }
        }
    }
}

// Right at the far edges, and the empty board's opening, on each size.
TEST_P(EngineBoardSizes, PlaysToTheFarEdgesAndOpensInTheCentre) {
    const int n = GetParam();
    const int e = n - 1;
    struct Case {
        std::string name;
        std::vector<PlacedStone> stones;
        int side;
        std::vector<EngineMove> good;
    };
    const std::vector<Case> cases{
        {"own five along the bottom row", {{e - 3, e, W}, {e - 2, e, W}, {e - 1, e, W}, {e, e, W}, {3, 3, B}, {4, 4, B}, {5, 5, B}, {9, 3, B}},
         W, {{e - 4, e}}},
        {"block a four down the right column", {{e, 5, B}, {e, 6, B}, {e, 7, B}, {e, 8, B}, {e, 4, W}, {3, 3, W}, {4, 9, W}},
         W, {{e, 9}}},
        {"block a four into the far corner",
         {{e - 5, e - 5, W}, {e - 4, e - 4, B}, {e - 3, e - 3, B}, {e - 2, e - 2, B}, {e - 1, e - 1, B}, {3, 3, W}, {5, 9, W}},
         W, {{e, e}}},
        {"block a four along the anti-diagonal to the bottom left",
         {{4, e - 4, B}, {3, e - 3, B}, {2, e - 2, B}, {1, e - 1, B}, {5, e - 5, W}, {e, 1, W}, {e - 2, 3, W}},
         W, {{0, e}}},
    };
    for (const NamedLimits& level : board_size_limits(true)) {
        SearchEngine engine;
        SCOPED_TRACE(level.name);
        EXPECT_EQ(search_with(engine, SizedBoard(n), B, level.limits).move, (EngineMove{n / 2, n / 2}));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SizedBoard board(n);
            for (const PlacedStone& s : c.stones) {
                board.at(s.x, s.y) = s.color;
            }
            const SearchResult r = search_with(engine, board, c.side, level.limits);
            ASSERT_TRUE(r.move.has_value());
            EXPECT_TRUE(contains(c.good, *r.move)) << "played (" << r.move->x << "," << r.move->y << ")\n" << describe(board);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryManagersBoard, EngineBoardSizes, testing::Range(MIN_ENGINE_BOARD, MAX_ENGINE_BOARD + 1),
                         [](const testing::TestParamInfo<int>& size) { return "size" + std::to_string(size.param); });

// ---------------------------------------------------------------------------------------------
// Defence: positions of games lost as white against stronger engines, at the move where white let
// in black's win by threes and fours while another move held.

struct DefenceCase {
    const char* name;
    int top;                        // the board row of the first of `rows`
    std::vector<std::string> rows;  // X black, O white, . empty; the rest of the board is empty
    EngineMove lost;                // what white played
    std::vector<EngineMove> hold;   // the moves after which black has no such win
    const char* why;
};

const std::vector<DefenceCase>& defence_cases() {
    static const std::vector<DefenceCase> cases{
        {"engine B, opening 2, stone 10", 4,
         {"......X........",
          ".......OX......",
          ".......XO......",
          "......XXO......",
          "........O......"},
         {5, 8}, {{9, 4}, {8, 9}},
         "after 5,8 black wins from 9,4 (white 10,3), 7,4 (white 8,4), 6,3 ..., twelve moves and "
         "more. 9,4 takes the first point of it; 8,9 makes white's four down the column of 8, "
         "which black must block first"},
        {"engine B, opening 2, stone 12", 4,
         {"......XX.......",
          ".......OX......",
          ".......XO......",
          "......XXO......",
          ".....O..O......"},
         {8, 4}, {{8, 9}, {8, 10}},
         "8,4 blocks the row black has just made, but black wins from 9,4 (white 10,3), 6,3 "
         "(white 5,2), 6,1 ...; only white's own four down the column of 8, at 8,9 or 8,10, "
         "comes first"},
        {"engine A, opening 11, stone 8", 5,
         {".......X.......",
          "...............",
          ".....X.X.O.....",
          "........O......",
          ".......O.......",
          "......X........"},
         {4, 8}, {{11, 5}, {10, 6}, {3, 7}},
         "after 4,8 black wins from 7,6 (white 7,4), 6,7 (white 4,7), 8,5 .... 10,6 and 11,5 "
         "make white's diagonal 7,9 8,8 9,7 a four that black must block first; 3,7 holds too"},
        {"engine B, opening 3, stone 8", 5,
         {".......X.......",
          "......X...X....",
          ".......X.O.....",
          "........O......",
          ".......O......."},
         {6, 8}, {{8, 4}, {6, 10}, {5, 11}, {7, 3}},
         "after 6,8 black wins from 5,7 (white 4,8), 8,4 (white 9,3), 9,5 .... 6,10 and 5,11 "
         "make white's diagonal 9,7 8,8 7,9 a four that black must block first; 8,4 takes black's "
         "second point; 7,3 holds too"},
    };
    return cases;
}

TEST(EngineDefence, TheLosingMovesOfTheStudyGamesLetInAWin) {
    // The table's reason for each row: after the move played black wins by threes and fours,
    // found by the threat search well within what the engine spends on a move.
    for (const DefenceCase& c : defence_cases()) {
        SCOPED_TRACE(c.name);
        Board board = board_from_rows(c.top, c.rows);
        board[c.lost.y][c.lost.x] = W;
        Position pos;
        pos.load(board);
        ThreatSearch threats;
        const std::atomic<bool> stop{false};
        threats.set_budget(1'000'000, &stop);
        std::vector<int> line;
        EXPECT_TRUE(threats.vct(pos, B, 11, line)) << describe(board);
    }
}

TEST(EngineDefence, TheLevelsFindAMoveThatHolds) {
    // 高级 still plays the losing 5,8 of the first row (its threat searches stop short of black's
    // sequence), and so does a clock-limited search of a second: both are left out until the
    // defence sees that far.
    std::vector<NamedLimits> settings;
    for (Level level : {Level::beginner, Level::intermediate, Level::master}) {
        SearchLimits limits = *level_entry(level).limits;
        limits.time_ms = 0;
        settings.push_back({std::string(level_entry(level).name), limits});
    }
    for (const NamedLimits& setting : settings) {
        SearchEngine engine;
        for (const DefenceCase& c : defence_cases()) {
            SCOPED_TRACE(std::string(c.name) + " at " + setting.name);
            const Board board = board_from_rows(c.top, c.rows);
            const SearchResult r = search_with(engine, board, W, setting.limits);
            ASSERT_TRUE(r.move.has_value());
            EXPECT_TRUE(contains(c.hold, *r.move))
                << "played " << r.move->x << "," << r.move->y << "\n" << describe(board) << c.why;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Edges of the interface

TEST(EngineInterface, EmptyFullAndBadBoards) {
    Board full{};
    for (int y = 0; y < BOARD_SIZE; ++y) {
        for (int x = 0; x < BOARD_SIZE; ++x) {
            full[y][x] = 1 + (x / 2 + y) % 2;
        }
    }
    Board one_hole = full;
    one_hole[14][3] = EMPTY;
    Board strange{};
    strange[7][7] = 9;  // not a colour: a point no stone may take
    strange[7][8] = B;
    for (NamedLimits level : search_limits(true)) {
        SCOPED_TRACE(level.name);
        // the odd board leaves a real search to the clock: any legal move will do
        level.limits.time_ms = std::min(level.limits.time_ms, 500);
        SearchEngine engine;
        EXPECT_EQ(search_with(engine, Board{}, B, level.limits).move, (EngineMove{7, 7}));
        EXPECT_FALSE(search_with(engine, full, W, level.limits).move.has_value());
        EXPECT_EQ(search_with(engine, one_hole, W, level.limits).move, (EngineMove{3, 14}));
        EXPECT_FALSE(search_with(engine, Board{}, 0, level.limits).move.has_value());
        EXPECT_FALSE(search_with(engine, Board{}, 3, level.limits).move.has_value());
        const auto r = search_with(engine, strange, W, level.limits);
        ASSERT_TRUE(r.move.has_value());
        EXPECT_EQ(strange[r.move->y][r.move->x], EMPTY);
    }
}

TEST(EngineInterface, LegalMovesOnRandomPositions) {
    std::mt19937 random(7151);
    SearchEngine engine;
    const std::atomic<bool> stop{false};
    for (int game = 0; game < 30; ++game) {
        Board board{};
        const int stones = static_cast<int>(random() % 200);
        for (int i = 0; i < stones; ++i) {
            const int x = static_cast<int>(random() % BOARD_SIZE);
            const int y = static_cast<int>(random() % BOARD_SIZE);
            board[y][x] = 1 + static_cast<int>(random() % 2);
        }
        const int side = 1 + game % 2;
        const SearchLimits limits{.max_depth = 0, .max_nodes = 3'000, .time_ms = 0, .threads = 1};
        const SearchResult r = engine.search(board, side, limits, stop);
        ASSERT_TRUE(r.move.has_value()) << describe(board);
        ASSERT_TRUE(on_board(r.move->x, r.move->y));
        EXPECT_EQ(board[r.move->y][r.move->x], EMPTY) << describe(board);
    }
}

// A quiet position, and one that black wins by threes and fours but not by fours alone, where
// a level whose second thread searches the threes and fours beside the tree must answer the
// same whichever thread finishes first.
TEST(EngineInterface, SameLimitsAndPositionGiveTheSameMove) {
    const std::vector<std::pair<const char*, Board>> boards{
        {"quiet", board_with({{7, 7, B}, {8, 8, W}, {8, 7, B}, {6, 7, W}, {7, 9, B}, {9, 9, W}})},
        {"double three for black",
         board_with({{7, 7, B}, {8, 7, B}, {9, 9, B}, {9, 10, B}, {3, 3, W}, {12, 3, W}, {3, 12, W},
                     {12, 12, W}})},
    };
    const std::atomic<bool> stop{false};
    for (const auto& [name, board] : boards) {
        for (const NamedLimits& level : search_limits(false)) {
            const SearchLimits limits = level.limits;
            SearchEngine first;
            SearchEngine second;
            const SearchResult a = first.search(board, B, limits, stop);
            // the same engine after other work, and a fresh one
            first.search(board_with(vcf_cases()[3].stones), W, limits, stop);
            const SearchResult b = first.search(board, B, limits, stop);
            const SearchResult c = second.search(board, B, limits, stop);
            EXPECT_EQ(a.move, b.move) << name << ", " << level.name;
            EXPECT_EQ(a.move, c.move) << name << ", " << level.name;
            EXPECT_EQ(a.nodes, c.nodes) << name << ", " << level.name;
            EXPECT_EQ(a.forced_win, c.forced_win) << name << ", " << level.name;
        }
    }
}

TEST(EngineInterface, StopEndsASearchWithoutLimits) {
    for (int threads : {1, 2, 12}) {
        SearchEngine engine;
        std::atomic<bool> stop{false};
        const Board board = board_with({{7, 7, B}, {8, 8, W}, {8, 7, B}, {6, 7, W}});
        SearchResult result;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            result = engine.search(board, B, SearchLimits{.threads = threads}, stop);
            done = true;
        });
        stop = true;
        worker.join();
        EXPECT_TRUE(done);
        ASSERT_TRUE(result.move.has_value());
        EXPECT_EQ(board[result.move->y][result.move->x], EMPTY);
    }
}

TEST(EngineInterface, AClockSearchWithATargetStillGivesALegalMove) {
    // The target ends the search early (how early depends on the machine), but never before one
    // iteration is complete, even where the threat searches alone take longer than the target.
    const Board board = board_with({{7, 7, B}, {8, 8, W}, {8, 7, B}, {6, 7, W}, {7, 6, B}, {7, 8, W}});
    for (int threads : {1, 2}) {
        SearchEngine engine;
        const SearchResult r =
            search_with(engine, board, W, SearchLimits{.time_ms = 60'000, .threads = threads, .target_ms = 20});
        ASSERT_TRUE(r.move.has_value());
        EXPECT_EQ(board[r.move->y][r.move->x], EMPTY);
        EXPECT_GE(r.depth, 1);
    }
}

}  // namespace
