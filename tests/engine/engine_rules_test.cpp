// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
// The engine under each rule: its line tables count a five as the rule does (an overline is no
// five under standard, nor for black under renju), its board knows black's forbidden points as
// game/rule.h decides them, and every level plays only what the rule allows, takes its own five,
// stops the opponent's four, and as white wins through a block that black may not play.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/levels.h"
#include "engine/opponent.h"
#include "engine/patterns.h"
#include "engine/position.h"
#include "engine/search_opponent.h"
#include "engine/threats.h"
#include "game/rule.h"
#include "tests/common/board_with.h"

namespace {

constexpr int B = BLACK_STONE;
constexpr int W = WHITE_STONE;

std::string describe(const Board& board) {
    std::string out;
    for (const auto& row : board) {
        for (int cell : row) {
            out += ".XO?"[cell & 3];
        }
        out += '\n';
    }
    return out;
}

std::string rule_text(Rule rule) { return std::string(rule_key(rule)); }

// A wide line as text: five cells each side of the point '+', own stones 'X', the other colour
// 'O', the edge '#', empty '.'.
std::uint32_t wide_key(const std::string& line, int own) {
    std::uint32_t key = 0;
    for (int i = 0; i < 11; ++i) {
        if (i == 5) {
            continue;
        }
        const char c = line[i];
        const std::uint32_t cell = c == 'X' ? own : c == 'O' ? 3 - own : c == '#' ? 3 : 0;
        key |= cell << key_shift(i - 5);
    }
    return key;
}

TEST(EngineRuleShapes, AnOverlineIsAFiveOnlyWhereTheRuleSaysSo) {
    struct Case {
        const char* line;
        Shape free_style, standard, renju_black, renju_white;
    };
    const Case cases[] = {
        {".XXXX+.....", SHAPE_FIVE, SHAPE_FIVE, SHAPE_FIVE, SHAPE_FIVE},
        {"XXXXX+.....", SHAPE_FIVE, SHAPE_NONE, SHAPE_NONE, SHAPE_FIVE},
        {"...XX+XXX..", SHAPE_FIVE, SHAPE_NONE, SHAPE_NONE, SHAPE_FIVE},
        // the far five would be six: one way to five is left
        {"X.XXX+.....", SHAPE_FLEX4, SHAPE_BLOCK4, SHAPE_BLOCK4, SHAPE_FLEX4},
        {"....X+XX.X.", SHAPE_FLEX4, SHAPE_BLOCK4, SHAPE_BLOCK4, SHAPE_FLEX4},
        // every five through the point would be six
        {"X.XXX+.X...", SHAPE_FLEX4, SHAPE_NONE, SHAPE_NONE, SHAPE_FLEX4},
    };
    for (const Case& c : cases) {
        const std::string line = c.line;
        for (int own : {B, W}) {
            SCOPED_TRACE(line + " for " + std::to_string(own));
            const std::uint32_t key = wide_key(line, own);
            EXPECT_EQ(line_shape(own, key & 0xFFFF, Rule::free_style), c.free_style);
            EXPECT_EQ(line_shape(own, key, Rule::standard), c.standard);
            EXPECT_EQ(line_shape(own, key, Rule::renju), own == B ? c.renju_black : c.renju_white);
            // read backwards, the same shape
            std::string reversed(line);
            std::reverse(reversed.begin(), reversed.end());
            EXPECT_EQ(line_shape(own, wide_key(reversed, own), Rule::standard), c.standard) << reversed;
        }
    }
}

// Random boards, dense with black, under renju: for every empty point the board's foul agrees with
// the rule's own judgement (overline and double four exactly, a possible double three at least
// wherever the rule finds one), and allowed() is the rule's answer. No foul under the others.
TEST(EngineRulePosition, BlacksFoulsAreTheRulesForbiddenPoints) {
    std::mt19937 random(20270102);
    std::array<int, 4> seen{};
    int fake_threes = 0;
    for (int game = 0; game < 300; ++game) {
        Board board{};
        const int stones = 20 + static_cast<int>(random() % 60);
        for (int i = 0; i < stones; ++i) {
            const int x = 3 + static_cast<int>(random() % 9);
            const int y = 3 + static_cast<int>(random() % 9);
            board[y][x] = random() % 5 < 3 ? B : W;
        }
        for (const Rule rule : ALL_RULES) {
            Position pos(rule);
            pos.load(board);
            for (int p = 0; p < pos.cells(); ++p) {
                if (!pos.empty(p)) {
                    continue;
                }
                const Point point{p % BOARD_SIZE, p / BOARD_SIZE};
                const std::optional<Forbidden> why = forbidden(board, point, rule);
                const Foul foul = pos.foul(p);
                SCOPED_TRACE(rule_text(rule) + " at " + point_name(point.x, point.y) + "\n" + describe(board));
                ASSERT_EQ(pos.allowed(p, B), !why);
                ASSERT_TRUE(pos.allowed(p, W));
                if (rule != Rule::renju) {
                    ASSERT_EQ(foul, FOUL_NONE);
                    continue;
                }
                ++seen[foul];
                switch (foul) {
                    case FOUL_NONE: ASSERT_FALSE(why); break;
                    case FOUL_OVERLINE: ASSERT_EQ(why, Forbidden::overline); break;
                    case FOUL_DOUBLE_FOUR: ASSERT_EQ(why, Forbidden::double_four); break;
                    case FOUL_DOUBLE_THREE:
                        ASSERT_TRUE(!why || why == Forbidden::double_three);
                        fake_threes += why ? 0 : 1;
                        break;
                }
                if (foul != FOUL_NONE) {
                    ASSERT_EQ(pos.threat(p, B), T_NONE) << "a forbidden point is no threat of black's";
                    ASSERT_EQ(pos.value(p, B), 0);
                }
            }
        }
    }
    // the boards reach every kind, and threes that only look real
    EXPECT_GT(seen[FOUL_OVERLINE], 0);
    EXPECT_GT(seen[FOUL_DOUBLE_FOUR], 0);
    EXPECT_GT(seen[FOUL_DOUBLE_THREE], 0);
    EXPECT_GT(fake_threes, 0);
}

// ---------------------------------------------------------------------------------------------
// The levels

// A level as the game plays it, without its clock and with a fixed seed, so that a loaded machine
// or a sanitizer changes no move.
std::unique_ptr<Opponent> level_opponent(const LevelEntry& entry) {
    if (!entry.limits) {
        return std::make_unique<EvaluatorOpponent>();
    }
    auto opponent = std::make_unique<SearchOpponent>(entry.level, 20270102);
    opponent->drop_clock();
    return opponent;
}

bool legal(const Board& board, EngineMove move, int side, Rule rule) {
    return on_board(move.x, move.y) && board[move.y][move.x] == EMPTY &&
           !(side == B && forbidden(board, Point{move.x, move.y}, rule));
}

// Black's row y = 7 holds 2, 3, 4, 6 and 7: a stone at (5, 7) makes six.
const std::vector<PlacedStone> BLACK_SIX{{2, 7, B}, {3, 7, B}, {4, 7, B}, {6, 7, B}, {7, 7, B}};

std::vector<PlacedStone> with(std::vector<PlacedStone> stones, const std::vector<PlacedStone>& more) {
    stones.insert(stones.end(), more.begin(), more.end());
    return stones;
}

struct RuleCase {
    const char* name;
    std::vector<PlacedStone> stones;
    int side;
    // the good moves under free-style, standard and renju; none: any legal move
    std::vector<EngineMove> good[3];
    // The one-move evaluator blocks a five rather than make one of its own, as it always has.
    bool evaluator_too = true;
};

const std::vector<RuleCase>& rule_cases() {
    static const std::vector<RuleCase> cases{
        {"own four",
         {{3, 3, B}, {4, 3, B}, {5, 3, B}, {6, 3, B}, {2, 3, W}, {9, 9, W}, {11, 4, W}, {12, 12, W}},
         B,
         {{{7, 3}}, {{7, 3}}, {{7, 3}}}},
        {"the opponent's four",
         {{9, 2, W}, {9, 3, W}, {9, 4, W}, {9, 5, W}, {9, 1, B}, {3, 3, B}, {12, 12, B}, {2, 12, B}},
         B,
         {{{9, 6}}, {{9, 6}}, {{9, 6}}}},
        {"black's six against white's four",
         with(BLACK_SIX, {{1, 10, B}, {2, 10, W}, {3, 10, W}, {4, 10, W}, {5, 10, W}, {12, 12, W}, {13, 1, W}}),
         B,
         {{{5, 7}}, {{6, 10}}, {{6, 10}}},
         false},
        {"white's six against black's four",
         {{2, 7, W}, {3, 7, W}, {4, 7, W}, {6, 7, W}, {7, 7, W}, {1, 10, W}, {2, 10, B}, {3, 10, B}, {4, 10, B},
          {5, 10, B}, {12, 12, B}, {13, 1, B}, {1, 13, B}},
         W,
         {{{5, 7}}, {{6, 10}}, {{5, 7}}},
         false},
        // (5, 7) blocks white's four and makes black's six: a win in free-style, a block under
        // standard, and a point black may not play under renju, where nothing saves him
        {"white's four whose block makes black's six",
         with(BLACK_SIX, {{5, 2, B}, {5, 3, W}, {5, 4, W}, {5, 5, W}, {5, 6, W}, {12, 12, W}, {13, 1, W}}),
         B,
         {{{5, 7}}, {{5, 7}}, {}}},
    };
    return cases;
}

TEST(EngineRuleLevels, EveryLevelTakesItsFiveStopsAFourAndPlaysWhatTheRuleAllows) {
    const std::atomic<bool> stop{false};
    for (const LevelEntry& entry : LEVELS) {
        const std::unique_ptr<Opponent> opponent = level_opponent(entry);
        for (const RuleCase& c : rule_cases()) {
            if (!entry.limits && !c.evaluator_too) {
                continue;
            }
            for (const Rule rule : ALL_RULES) {
                SCOPED_TRACE(std::string(c.name) + " at " + std::string(entry.name) + " under " + rule_text(rule));
                const Board board = board_with(c.stones);
                const auto move = opponent->choose(board, c.side, rule, stop);
                ASSERT_TRUE(move);
                const EngineMove played{move->x, move->y};
                EXPECT_TRUE(legal(board, played, c.side, rule)) << "(" << move->x << "," << move->y << ")";
                const auto& good = c.good[static_cast<int>(rule)];
                if (!good.empty()) {
                    EXPECT_TRUE(std::find(good.begin(), good.end(), played) != good.end())
                        << "played (" << move->x << "," << move->y << ")";
                }
            }
        }
    }
}

// White to move makes a four at (5, 8) whose only five, (5, 7), would be black's six: under renju
// black cannot stop it, and every search level sees the win.
TEST(EngineRuleLevels, WhiteWinsByAFourWhoseBlockIsForbidden) {
    const Board board = board_with(
        with(BLACK_SIX, {{5, 3, B}, {5, 4, W}, {5, 5, W}, {5, 6, W}, {12, 12, W}, {13, 1, W}}));
    const std::atomic<bool> stop{false};
    for (const LevelEntry& entry : LEVELS) {
        if (!entry.limits) {
            continue;
        }
        SCOPED_TRACE(std::string(entry.name));
        SearchLimits limits = *entry.limits;
        limits.time_ms = 0;
        SearchEngine engine;
        const SearchResult r = engine.search(board, W, limits, stop, Rule::renju);
        ASSERT_TRUE(r.move);
        EXPECT_EQ(*r.move, (EngineMove{5, 8}));
        EXPECT_TRUE(r.forced_win);
        // under free-style the same stone would let black win at (5, 7): white takes it first
        const SearchResult free_style = engine.search(board, W, limits, stop);
        ASSERT_TRUE(free_style.move);
        EXPECT_EQ(*free_style.move, (EngineMove{5, 7}));
    }
    SearchEngine engine;
    EXPECT_FALSE(engine.find_vcf(board, W, 10'000, stop, Rule::renju).empty());
    EXPECT_TRUE(engine.find_vcf(board, W, 10'000, stop, Rule::free_style).empty());
}

// Renju positions where black's forbidden points decide whether a threat is real: white's four
// whose only block black may not play wins, and black's three or four-three whose open four
// would need a forbidden point threatens nothing. Each is judged by the threat search on its own
// and by every search level.
struct RenjuThreatCase {
    const char* name;
    std::vector<std::string> rows;  // the whole board, 'X' black, 'O' white
    int side;                       // to move
    bool wins;
    EngineMove first;               // the winning move, when it wins
};

TEST(EngineRenjuThreats, ForbiddenPointsDecideWhichThreatsAreReal) {
    const std::vector<RenjuThreatCase> cases{
        // (5, 8) makes a four whose only five, (5, 7), would be black's six.
        {"a four whose only block is forbidden",
         {"...............", "...............", "...............", ".....X.........", ".....O.........",
          ".....O.........", ".....O.....X...", "..XXX.XX.......", "...............", "...............",
          "...............", "...............", "............O..", ".O.............", "...............",},
         W, true, {5, 8}},
        // From a ladder game: black's three at (6, 7) can become an open four only through a
        // forbidden point, so white need not answer it, and the threes and fours that ran
        // through it are no win.
        {"black's three whose open four would be forbidden",
         {"...............", "...............", ".......O.......", ".......XOO..X..", "......OX.XOO...",
          "..........X....", ".....XOXXXO....", ".......OX......", ".......O.......", "...............",
          "...............", "...............", "...............", "...............", "...............",},
         B, false, {}},
        // From a ladder game: (8, 1) is a four and, by its lines, an open three, but that three's
        // open four would be forbidden: a four alone, no win.
        {"black's four-three whose three cannot become an open four",
         {"...............", ".........X.....", ".....OXXO......", ".....OXO..O....", "....XXOXOXX....",
          "..XOOOOXXOO....", "....X.OXOOO.X..", ".....X...X.XO..", ".....OX.XO.....", ".........OX....",
          "...............", "...............", "...............", "...............", "...............",},
         B, false, {}},
    };
    const std::atomic<bool> stop{false};
    for (const RenjuThreatCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Board board = board_from_rows(0, c.rows);
        Position pos(Rule::renju);
        pos.load(board);
        ThreatSearch threats;
        threats.set_budget(300'000, &stop);
        std::vector<int> line;
        const bool won = threats.vct(pos, c.side, 9, line);
        EXPECT_EQ(won, c.wins);
        if (c.wins && won) {
            EXPECT_EQ(line.front(), pos.point_at(c.first.x, c.first.y));
        }
        // 初级 looks two moves ahead and searches no threes, by design.
        for (const LevelEntry& entry : LEVELS) {
            if (!entry.limits || entry.level == Level::beginner) {
                continue;
            }
            SCOPED_TRACE(std::string(entry.name));
            SearchLimits limits = entry.limits_under(Rule::renju);
            limits.time_ms = 0;
            SearchEngine engine;
            const SearchResult r = engine.search(board, c.side, limits, stop, Rule::renju);
            ASSERT_TRUE(r.move);
            EXPECT_EQ(r.forced_win, c.wins);
            if (c.wins) {
                EXPECT_EQ(*r.move, c.first);
            }
        }
    }
}

// Every level plays itself from a few openings under each rule: each move is one the rule lets
// the side play, until a five the rule counts.
TEST(EngineRuleLevels, EveryLevelPlaysOnlyLegalMovesThroughAGame) {
    const std::vector<std::vector<PlacedStone>> openings{
        {{7, 7, B}, {8, 8, W}, {8, 6, B}},
        {{7, 7, B}, {7, 8, W}, {9, 7, B}, {6, 6, W}},
    };
    const std::atomic<bool> stop{false};
    // The stronger levels play a few moves of one opening; 大师, at a million nodes a move, is held
    // to the rule by the cases above.
    const int plies[LEVEL_COUNT]{30, 16, 8, 3, 0};
    for (const LevelEntry& entry : LEVELS) {
        const bool heavy = plies[static_cast<int>(entry.level)] < 10;
        for (const Rule rule : ALL_RULES) {
            const std::unique_ptr<Opponent> opponent = level_opponent(entry);
            for (std::size_t o = heavy ? 1 : 0; o < openings.size(); ++o) {
                const auto& opening = openings[o];
                Board board = board_with(opening);
                int side = opening.size() % 2 == 0 ? B : W;
                for (int ply = 0; ply < plies[static_cast<int>(entry.level)]; ++ply) {
                    const auto move = opponent->choose(board, side, rule, stop);
                    ASSERT_TRUE(move);
                    SCOPED_TRACE(std::string(entry.name) + " under " + rule_text(rule) + " ply " + std::to_string(ply) +
                                 "\n" + describe(board));
                    ASSERT_TRUE(legal(board, EngineMove{move->x, move->y}, side, rule))
                        << "(" << move->x << "," << move->y << ")";
                    board[move->y][move->x] = side;
                    if (wins(board, Point{move->x, move->y}, stone_in(side), rule)) {
                        break;
                    }
                    side = 3 - side;
                }
            }
        }
    }
}

}  // namespace
