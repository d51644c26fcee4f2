// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
// The measuring tools' own players and referee (bench/): the referee of the ladder and of the A/B
// matches judges a move as the game's rule does on every board size, the scripted beginner
// plays as it is described, under every rule: it blocks what it must and extends towards room,
// and the two sides of an A/B match search under the same limits and forget the same games.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "bench/ab_match.h"
#include "bench/ladder_game.h"
#include "bench/scripted_beginner.h"
#include "tests/common/board_with.h"

namespace {

constexpr int B = BLACK_STONE;
constexpr int W = WHITE_STONE;

SizedBoard sized_with(int size, const std::vector<PlacedStone>& stones) {
    SizedBoard board(size);
    for (const PlacedStone& s : stones) {
        board.at(s.x, s.y) = s.color;
    }
    return board;
}

// Row 7 holds . X X X _ X X . with the move at _: a six, an overline.
std::vector<PlacedStone> six_around(int colour) {
    return {{2, 7, colour}, {3, 7, colour}, {4, 7, colour}, {6, 7, colour}, {7, 7, colour}};
}

}  // namespace

TEST(LadderReferee, JudgesAMoveAsTheRuleDoesOnEveryBoardSize) {
    struct Case {
        const char* name;
        Rule rule;
        int size;
        std::vector<PlacedStone> stones;
        int x, y, colour;
        Verdict verdict;
    };
    const std::vector<Case> cases{
        {"a black six is five in free-style", Rule::free_style, 15, six_around(B), 5, 7, B, Verdict::wins},
        {"a six wins nothing under exactly five", Rule::standard, 15, six_around(W), 5, 7, W, Verdict::goes_on},
        {"exactly five wins under exactly five", Rule::standard, 15,
         {{3, 7, W}, {4, 7, W}, {6, 7, W}, {7, 7, W}}, 5, 7, W, Verdict::wins},
        {"a black six loses under renju", Rule::renju, 15, six_around(B), 5, 7, B, Verdict::forbidden},
        {"a white six wins under renju", Rule::renju, 15, six_around(W), 5, 7, W, Verdict::wins},
        {"black's double three loses under renju", Rule::renju, 15,
         {{5, 7, B}, {6, 7, B}, {7, 5, B}, {7, 6, B}}, 7, 7, B, Verdict::forbidden},
        {"the same point is white's to play", Rule::renju, 15,
         {{5, 7, W}, {6, 7, W}, {7, 5, W}, {7, 6, W}}, 7, 7, W, Verdict::goes_on},
        {"five at the far corner of 20x20", Rule::free_style, 20,
         {{15, 19, B}, {16, 19, B}, {17, 19, B}, {18, 19, B}}, 19, 19, B, Verdict::wins},
        {"off a 20x20 board", Rule::standard, 20, {}, 20, 0, B, Verdict::illegal},
        {"on a stone", Rule::free_style, 16, {{3, 3, W}}, 3, 3, B, Verdict::illegal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SizedBoard board = sized_with(c.size, c.stones);
        const SizedBoard before = board;
        EXPECT_EQ(play_move(board, c.x, c.y, c.colour, c.rule), c.verdict);
        const bool placed = c.verdict == Verdict::wins || c.verdict == Verdict::goes_on;
        SizedBoard expected = before;
        if (placed) {
            expected.at(c.x, c.y) = c.colour;
        }
        EXPECT_TRUE(board == expected) << (placed ? "the stone must be placed" : "nothing may change");
    }
}

TEST(LadderReferee, NoPointLeftForBlackUnderRenjuIsADraw) {
    // Black's one empty point is an overline: white has won nothing and black may play nothing.
    SizedBoard board(full_board_without_five());
    for (int x = 2; x <= 7; ++x) {
        board.at(x, 7) = B;
    }
    board.at(5, 7) = EMPTY;
    board.at(1, 7) = W;
    board.at(8, 7) = W;
    EXPECT_TRUE(any_point_to_play(board, B, Rule::free_style));
    EXPECT_FALSE(any_point_to_play(board, B, Rule::renju));
}

TEST(ScriptedBeginner, BlocksWhatItMustAndExtendsTowardsRoomUnderEveryRule) {
    struct Case {
        const char* name;
        Rule rule;
        int size;
        int own;
        std::vector<PlacedStone> stones;
        std::vector<std::pair<int, int>> good;  // one of these, whatever the seed
        std::vector<std::pair<int, int>> bad;   // never these
    };
    // Black's open three on row 12 beside white's stones that make six at (5, 7), nothing more.
    std::vector<PlacedStone> six_and_three = six_around(W);
    six_and_three.insert(six_and_three.end(), {{7, 12, B}, {8, 12, B}, {9, 12, B}, {0, 0, B}, {14, 0, B}});
    const std::vector<Case> cases{
        {"a split four", Rule::free_style, 15, B,
         {{6, 6, W}, {7, 6, W}, {9, 6, W}, {10, 6, W}, {5, 6, B}, {2, 12, B}, {3, 12, B}}, {{8, 6}}, {}},
        {"a four at the far edge of 20x20", Rule::standard, 20, B,
         {{16, 19, W}, {17, 19, W}, {18, 19, W}, {19, 19, W}, {3, 3, B}, {4, 4, B}, {5, 5, B}}, {{15, 19}}, {}},
        {"an open three", Rule::free_style, 15, B,
         {{6, 7, W}, {7, 7, W}, {8, 7, W}, {7, 8, B}, {8, 8, B}}, {{5, 7}, {9, 7}}, {}},
        {"a split three at its gap", Rule::renju, 15, W,
         {{5, 7, B}, {6, 7, B}, {8, 7, B}, {6, 8, W}, {8, 8, W}}, {{7, 7}}, {}},
        {"its open three to an open four, not its closed three to a dead one", Rule::free_style, 15, B,
         {{5, 3, B}, {6, 3, B}, {7, 3, B}, {4, 10, W}, {5, 10, B}, {6, 10, B}, {7, 10, B}, {12, 0, W},
          {0, 14, W}, {14, 14, W}, {0, 0, W}, {14, 6, W}},
         {{4, 3}, {8, 3}}, {}},
        {"a six is a four to stop in free-style", Rule::free_style, 15, B, six_and_three, {{5, 7}}, {}},
        {"but no four under exactly five", Rule::standard, 15, B, six_and_three, {{6, 12}, {10, 12}}, {}},
        {"two threes at once where black may", Rule::free_style, 15, B,
         {{5, 7, B}, {6, 7, B}, {7, 5, B}, {7, 6, B}, {6, 6, W}, {14, 14, W}, {0, 14, W}, {14, 0, W}},
         {{7, 7}}, {}},
        {"never where black may not", Rule::renju, 15, B,
         {{5, 7, B}, {6, 7, B}, {7, 5, B}, {7, 6, B}, {6, 6, W}, {14, 14, W}, {0, 14, W}, {14, 0, W}},
         {}, {{7, 7}}},
        {"the first stone in the middle of 18x18", Rule::free_style, 18, B, {}, {{9, 9}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SizedBoard board = sized_with(c.size, c.stones);
        for (std::uint64_t seed = 1; seed <= 12; ++seed) {
            ScriptedBeginner beginner(seed);
            const std::pair<int, int> p = beginner.choose(board, c.own, c.rule);
            ASSERT_TRUE(may_play(board, p.first, p.second, c.own, c.rule))
                << "seed " << seed << " played (" << p.first << "," << p.second << ")";
            if (!c.good.empty()) {
                EXPECT_NE(std::find(c.good.begin(), c.good.end(), p), c.good.end())
                    << "seed " << seed << " played (" << p.first << "," << p.second << ")";
            }
            EXPECT_EQ(std::find(c.bad.begin(), c.bad.end(), p), c.bad.end()) << "seed " << seed;
        }
    }
}

TEST(AbMatch, TheServedSideSearchesUnderTheAskingSidesLimits) {
    struct Case {
        const char* name;
        std::uint64_t nodes;
        int time_ms;
        int threads;  // as asked
        int size;
        int threads_searched;
    };
    const std::vector<Case> cases{
        {"fixed nodes", 20'000, 0, 1, 15, 1},
        {"the clock, one thread", 0, 100, 1, 15, 1},
        {"the clock, two threads, on 20x20", 0, 250, 2, 20, 2},
        {"no thread is one", 0, 250, 0, 17, 1},
        {"too many threads are the most a search starts", 0, 1000, 100'000, 15, MAX_SEARCH_THREADS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AbRequest asked{.nodes = c.nodes, .side = W, .time_ms = c.time_ms, .threads = c.threads,
                              .board = sized_with(c.size, {{0, 0, B}, {c.size - 1, c.size - 1, W}, {7, 8, B}})};
        const std::string line = format_request(asked);
        ASSERT_EQ(line.back(), '\n');
        const std::optional<AbRequest> served = parse_request(line.substr(0, line.size() - 1), c.size);
        ASSERT_TRUE(served);
        EXPECT_EQ(served->side, W);
        EXPECT_TRUE(served->board == asked.board);
        const SearchLimits mine = ab_limits(c.nodes, c.time_ms, c.threads);
        const SearchLimits theirs = ab_limits(*served);
        for (const SearchLimits& l : {mine, theirs}) {
            EXPECT_EQ(l.max_nodes, c.nodes);
            EXPECT_EQ(l.time_ms, c.time_ms);
            EXPECT_EQ(l.threads, c.threads_searched);
            EXPECT_EQ(l.max_depth, 0);
            EXPECT_EQ(l.target_ms, 0);
        }
    }
}

TEST(AbMatch, ALineThatIsNoPositionOfTheBoardIsRefused) {
    const std::string empty15(15 * 15, '0');
    struct Case {
        const char* name;
        std::string line;
        int size;
        bool taken;
    };
    const std::vector<Case> cases{
        {"an older asking side's line, without the clock", "5000 1 " + empty15, 15, true},
        {"a 15x15 board sent to a 20x20 game", "0 1 " + empty15 + " 100 1", 20, false},
        {"a cell that is no stone", "0 1 3" + empty15.substr(1) + " 100 1", 15, false},
        {"no board", "0 1", 15, false},
        {"no side", "0 " + empty15, 15, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<AbRequest> request = parse_request(c.line, c.size);
        ASSERT_EQ(request.has_value(), c.taken);
        if (request) {
            EXPECT_EQ(request->nodes, 5000u);
            EXPECT_EQ(request->time_ms, 0);
            EXPECT_EQ(request->threads, 1);
        }
    }
}

TEST(AbMatch, TheServedSideForgetsEveryGameAsTheAskingSideDoes) {
    // An opening and the served side's last board of its first game; the second game of the
    // opening starts from the opening again, with the colours swapped.
    const std::vector<PlacedStone> opening{{7, 7, B}, {8, 7, W}, {5, 9, B}};
    std::vector<PlacedStone> first_game = opening;
    first_game.insert(first_game.end(), {{6, 8, W}, {4, 10, B}, {3, 11, W}});
    const SizedBoard last = sized_with(15, first_game);
    std::vector<PlacedStone> later = first_game;
    later.insert(later.end(), {{9, 9, B}, {10, 10, W}});
    std::vector<PlacedStone> second_game = opening;
    second_game.push_back({6, 8, W});
    std::vector<PlacedStone> recoloured = first_game;
    recoloured.back().color = B;
    struct Case {
        const char* name;
        SizedBoard last;
        SizedBoard board;
        bool new_game;
    };
    const std::vector<Case> cases{
        {"two moves on in the same game", last, sized_with(15, later), false},
        {"the next game of the opening", last, sized_with(15, opening), true},
        {"the next game, its first move played", last, sized_with(15, second_game), true},
        {"a stone of another colour", last, sized_with(15, recoloured), true},
        {"the first move of a fresh engine", SizedBoard(20), sized_with(20, opening), false},
        {"another board size", last, sized_with(16, later), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(starts_new_game(c.last, c.board), c.new_game);
    }
}
