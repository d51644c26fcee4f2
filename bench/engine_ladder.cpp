// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
// Self-play ladder: each search level against the level below it, and 高级 against the one-move
// evaluator, from a fixed list of balanced openings, each played twice with the colours swapped.
// The levels play as the game plays them (SearchOpponent), each game with its own seed, fixed by
// the game's number so that a run can be repeated; a scripted beginner (bench/scripted_beginner.h,
// "b" in a pair) measures how a new player fares against a level.
// Prints every game, the scores and how many games black and white won, so an opening that
// favours one colour shows. The levels play without their wall-clock cap, so their depth and
// node limits alone decide, as they do on an unloaded machine, and a busy machine cannot change
// a game.
//
//   engine_ladder [GAMES] [PAIR...]     the ladder; a pair is "lower-upper" by level number
//                                       (0 入门 .. 4 大师, b the scripted beginner, always
//                                       the lower), with ":first-last" for a slice of
//                                       its games (to share them out between processes); by
//                                       default every neighbouring pair and 入门-高级
//   engine_ladder --openings [NODES]    the deep check of every listed opening (1M nodes)
//   engine_ladder --candidates COUNT [NODES]
//                                       draws COUNT candidate openings and checks each
//   engine_ladder --ab OTHER NODES [GAMES [FIRST-LAST [FILE]]]
//                                       this build against another build of this program (an
//                                       older engine kept in a folder of its own), both at
//                                       NODES nodes a move (or "250ms": that many milliseconds
//                                       a move, one thread, for changes that spend the clock
//                                       rather than nodes; "250ms:2" this build on 2 threads
//                                       as pbrain-zelmora's thread_num, "250ms:1:2" the other
//                                       on 2, where its --serve reads them), from the listed
//                                       openings and then the short openings of the study
//                                       games; FIRST-LAST
//                                       plays a slice of the games (an empty one, 2-1, only
//                                       checks that the other build takes the game); FILE
//                                       (after the slice): the openings instead, one a line,
//                                       "x,y x,y ..." from 0, black first (positions of lost
//                                       games, say)
//   engine_ladder --serve               the other side of --ab: reads "NODES SIDE BOARD [MS
//                                       [THREADS]]" lines (BOARD the cells row by row, a digit
//                                       each) and answers "X Y"; a first line "game RULE SIZE" sets what
//                                       is played (answered "ok RULE SIZE", or "refused WHY"), and
//                                       without it the game is free-style on 15x15
//
// Every mode takes `--rule free|standard|renju` (free-style, exactly five, renju) and `--size N`
// (15 to 20; renju on 15 alone), anywhere on the line: the games are played and judged under
// them, with the game's own rule functions (bench/ladder_game.h): under standard an overline is
// no five, under renju it is none for black and black loses on a forbidden point. The listed
// openings are moved to the middle of a larger board. --ab hands the rule and the size to the
// other build, and an older build that knows neither is refused rather than left to play
// free-style on 15x15. 入门 plays the game's 15x15 board only; on a larger one the default ladder
// starts with the scripted beginner against 初级.
// `--set LEVEL:KEY=VALUE,...` plays a level with other limits or another style (see
// take_level_settings), to look for its settings before they go into engine/levels.h.
// In --ab the two sides search under the same limits, each from a table it forgets at every
// game, with its rule's tables built before its first move (bench/ab_match.h); a game's two
// sides never think at once. The SCORE line's times of the other build are as this side sees
// them, its search and the pipe's round trip.
//
// How the openings were made: `--candidates 200 300000` draws 3- to 5-stone openings, black
// first, around the centre and six off-centre points: black's stones within two cells of the
// first, each white stone beside black's last, as players answer. A candidate is kept only when
// a search of 300k nodes finds no forced win (VCF or VCT) for the side to move, nor for the
// other side were it to move instead, and scores it within ±OPENING_MARGIN for the side to move
// Of the 26 kept, the list holds those nearest even, at most two per starting point (three
// around 4,4, for want of another), that the check repeated at 1M nodes (`--openings`) keeps
// too; four that it rejected were replaced by the next ones.
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/ab_match.h"
#include "bench/ladder_game.h"
#include "bench/scripted_beginner.h"
#include "engine/engine.h"
#include "engine/gobang_ai.h"
#include "engine/levels.h"
#include "engine/search_opponent.h"

namespace {

using Opening = std::vector<std::pair<int, int>>;

constexpr std::uint64_t OPENING_NODES = 1'000'000;
constexpr int OPENING_MARGIN = 200;

// What every game of this run is played under (--rule, --size).
LadderGame the_game;

// ZELMORA_LADDER_SLOW_MS=N: every move of a level that takes N ms or more is printed with its
// position, to find the moves that strain a level's time budget.
const int slow_ms = [] {
    const char* value = std::getenv("ZELMORA_LADDER_SLOW_MS");
    return value != nullptr ? std::atoi(value) : 0;
}();

// ZELMORA_LADDER_MOVES=DIR: the sides of an --ab match, this build ("inside") and the served
// one, which inherits the variable, write a line a search into DIR/moves.PID: the stones on the
// board, nodes, depth, wall and CPU time, context switches, page faults and the core at the start
// and the end, so that the two sides' conditions can be compared.
const char* const moves_dir = std::getenv("ZELMORA_LADDER_MOVES");

long long now_us() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

long long cpu_us() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

struct SearchProbe {
    long long wall = now_us();
    long long cpu = cpu_us();
    rusage usage = [] {
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        return u;
    }();
    int core = sched_getcpu();
};

void log_search(const char* who, const SearchProbe& before, const SearchResult& r, const SizedBoard& board,
                const char* extra = "") {
    if (moves_dir == nullptr) {
        return;
    }
    static FILE* out = [] {
        const std::string path = std::string(moves_dir) + "/moves." + std::to_string(getpid());
        return std::fopen(path.c_str(), "w");
    }();
    if (out == nullptr) {
        return;
    }
    const SearchProbe after;
    int stones = 0;
    for (int y = 0; y < board.size(); ++y) {
        for (int x = 0; x < board.size(); ++x) {
            stones += board.at(x, y) != EMPTY ? 1 : 0;
        }
    }
    std::fprintf(out, "%s stones %d nodes %llu depth %d elapsed %d wall_us %lld cpu_us %lld vcsw %ld ivcsw %ld minflt %ld "
                 "core %d %d start_us %lld%s\n",
                 who, stones, static_cast<unsigned long long>(r.nodes), r.depth, r.elapsed_ms, after.wall - before.wall,
                 after.cpu - before.cpu, after.usage.ru_nvcsw - before.usage.ru_nvcsw,
                 after.usage.ru_nivcsw - before.usage.ru_nivcsw, after.usage.ru_minflt - before.usage.ru_minflt,
                 before.core, after.core, before.wall, extra);
    std::fflush(out);
}

// The levels as this run plays them: LEVELS, with what --set changes.
std::array<LevelEntry, LEVEL_COUNT> levels = LEVELS;

const std::vector<Opening> OPENINGS{
    {{8, 5}, {7, 4}, {8, 3}, {7, 2}, {10, 7}},   {{6, 9}, {5, 9}, {4, 8}, {5, 7}, {8, 11}},
    {{6, 9}, {5, 9}, {4, 9}, {5, 8}, {7, 9}}, {{4, 4}, {3, 3}, {2, 2}},
    {{4, 4}, {3, 4}, {6, 2}},                    {{10, 10}, {10, 9}, {12, 11}},
    {{10, 10}, {9, 11}, {11, 9}, {10, 9}, {12, 12}}, {{5, 6}, {6, 7}, {3, 5}, {4, 6}, {7, 6}},
    {{5, 6}, {5, 5}, {3, 6}, {3, 5}, {6, 8}},    {{8, 5}, {7, 5}, {10, 3}},
    {{7, 7}, {8, 7}, {5, 9}},                    {{4, 4}, {4, 5}, {6, 4}, {5, 4}, {2, 6}},
};

// The referee's openings of the games against other engines (black, white, maybe black): not
// checked for balance, so a match from them says how the engine plays the openings it meets.
const std::vector<Opening> STUDY_OPENINGS{
    {{7, 7}, {8, 7}}, {{7, 7}, {8, 8}}, {{7, 7}, {9, 7}}, {{7, 7}, {9, 8}},
    {{7, 7}, {9, 9}}, {{7, 7}, {8, 7}, {5, 9}}, {{7, 7}, {8, 8}, {9, 5}}, {{7, 7}, {8, 7}, {7, 4}},
    {{7, 7}, {8, 6}, {8, 9}}, {{7, 7}, {8, 9}, {5, 7}}, {{7, 7}, {9, 7}, {7, 5}}, {{7, 7}, {8, 8}, {6, 9}},
};

// The listed openings, made for 15x15, moved to the middle of the board played.
std::vector<Opening> centred(std::vector<Opening> openings) {
    const int shift = (the_game.size - BOARD_SIZE) / 2;
    for (Opening& opening : openings) {
        for (auto& [x, y] : opening) {
            x += shift;
            y += shift;
        }
    }
    return openings;
}

int side_to_move(const Opening& opening) {
    return opening.size() % 2 == 0 ? BLACK_STONE : WHITE_STONE;
}

std::string opening_text(const Opening& opening) {
    std::string text = "{";
    for (const auto& [x, y] : opening) {
        text += (text.size() > 1 ? ", {" : "{") + std::to_string(x) + ", " + std::to_string(y) + "}";
    }
    return text + "}";
}

// The opening's stones on the board played, black first, each judged as a move: nothing when one
// is off the board, on a stone, forbidden or already a five.
std::optional<SizedBoard> board_of(const Opening& opening) {
    SizedBoard board(the_game.size);
    int side = BLACK_STONE;
    for (const auto& [x, y] : opening) {
        if (play_move(board, x, y, side, the_game.rule) != Verdict::goes_on) {
            return std::nullopt;
        }
        side = 3 - side;
    }
    return board;
}

// Every opening must be playable under the game: a bad one stops the run before any game.
bool all_playable(const std::vector<Opening>& openings) {
    for (const Opening& opening : openings) {
        if (!board_of(opening)) {
            std::fprintf(stderr, "engine_ladder: the opening %s cannot be played under %s\n",
                         opening_text(opening).c_str(), the_game.text().c_str());
            return false;
        }
    }
    return true;
}

// One player of a game: a level of this build, or this build or another one at fixed nodes.
struct Player {
    Level level = Level::novice;
    bool beginner = false;  // the scripted beginner instead of a level
    ScriptedBeginner script;
    std::unique_ptr<SearchOpponent> opponent;  // a search level as the game plays it
    std::uint64_t nodes = 0;  // > 0: plays at these nodes instead of the level's limits
    int time_ms = 0;          // > 0: plays at this time a move instead
    int threads = 1;          // with time_ms: the search threads, as pbrain-zelmora's thread_num
    FILE* to_other = nullptr;  // set: the move comes from another build's --serve
    FILE* from_other = nullptr;
    SearchEngine engine{std::size_t{32} << 20};
    int slowest_ms = 0;
    long total_ms = 0;
    int moves = 0;
    std::string name;
};

std::pair<int, int> choose(Player& player, const SizedBoard& board, int side) {
    const Rule rule = the_game.rule;
    if (player.to_other != nullptr) {
        const long long sent_at = now_us();
        const std::string request = format_request(
            {.nodes = player.nodes, .side = side, .time_ms = player.time_ms, .threads = player.threads, .board = board});
        std::fputs(request.c_str(), player.to_other);
        std::fflush(player.to_other);
        int x = -1;
        int y = -1;
        if (std::fscanf(player.from_other, "%d %d", &x, &y) != 2) {
            std::fprintf(stderr, "engine_ladder: the other build gave no move\n");
            std::exit(1);
        }
        // The other side's time as this side sees it: its search and the pipe's round trip.
        const int elapsed_ms = static_cast<int>((now_us() - sent_at) / 1000);
        player.slowest_ms = std::max(player.slowest_ms, elapsed_ms);
        player.total_ms += elapsed_ms;
        ++player.moves;
        return {x, y};
    }
    if (player.beginner) {
        return player.script.choose(board, side, rule);
    }
    const std::atomic<bool> stop{false};
    if (player.opponent) {
        const auto m = player.opponent->choose(board, side, rule, stop);
        if (m) {
            player.slowest_ms = std::max(player.slowest_ms, m->elapsed_ms);
            player.total_ms += m->elapsed_ms;
            if (slow_ms > 0 && m->elapsed_ms >= slow_ms) {
                std::printf("slow: %s took %d ms (depth %d) for %s at %d,%d on %s\n", player.name.c_str(), m->elapsed_ms,
                            m->depth, side == BLACK_STONE ? "black" : "white", m->x, m->y,
                            board_digits(board).c_str());
            }
        }
        ++player.moves;
        return m ? std::pair{m->x, m->y} : std::pair{-1, -1};
    }
    const SearchLimits limits = ab_limits(player.nodes, player.time_ms, player.threads);
    if (player.nodes == 0 && player.time_ms == 0) {
        const GobangAI ai;
        return ai.choose(game_board(board), side, 3 - side, rule).point;
    }
    const SearchProbe probe;
    const SearchResult r = player.engine.search(board, side, limits, stop, rule);
    log_search("inside", probe, r, board);
    player.slowest_ms = std::max(player.slowest_ms, r.elapsed_ms);
    player.total_ms += r.elapsed_ms;
    ++player.moves;
    return r.move ? std::pair{r.move->x, r.move->y} : std::pair{-1, -1};
}

// 1: black won, 2: white won, 0: drawn (no point left that the side to move may play). A move
// off the board or on a stone loses, and so does black's forbidden point under renju.
int play(Player& black, Player& white, const Opening& opening, int game, std::string& record) {
    SizedBoard board = *board_of(opening);
    int side = side_to_move(opening);
    black.engine.clear();
    white.engine.clear();
    // Each game its own seeds, the same in every run.
    for (Player* p : {&black, &white}) {
        const std::uint64_t seed = 0x6C6164646572ULL * static_cast<std::uint64_t>(game + 1) + (p == &black ? 1 : 2);
        p->script = ScriptedBeginner(seed);
        if (p->opponent) {
            p->opponent->new_game();
            p->opponent->set_seed(seed);
        }
    }
    while (any_point_to_play(board, side, the_game.rule)) {
        Player& mover = side == BLACK_STONE ? black : white;
        const auto [x, y] = choose(mover, board, side);
        switch (play_move(board, x, y, side, the_game.rule)) {
            case Verdict::illegal:
                record += " illegal";
                return 3 - side;
            case Verdict::forbidden:
                // The refused move left the board as it was, so the reason is read off it now.
                record += " " + std::to_string(x) + "," + std::to_string(y) + " forbidden(" +
                          std::to_string(static_cast<int>(*forbidden_for(board, x, y, side, the_game.rule))) + ")";
                return 3 - side;
            case Verdict::wins:
                record += " " + std::to_string(x) + "," + std::to_string(y);
                return side;
            case Verdict::goes_on:
                record += " " + std::to_string(x) + "," + std::to_string(y);
                break;
        }
        side = 3 - side;
    }
    return 0;
}

// Plays games first..last (from 1) of `games`, the upper player black in the odd ones, two
// games an opening.
void match(Player& upper, Player& lower, int games, int first, int last, const std::vector<Opening>& openings) {
    last = last > 0 ? std::min(last, games) : games;
    double upper_points = 0;
    int upper_wins = 0;
    int lower_wins = 0;
    int black_wins = 0;
    int white_wins = 0;
    for (int g = first - 1; g < last; ++g) {
        const Opening& opening = openings[(g / 2) % openings.size()];
        const bool upper_black = g % 2 == 0;
        std::string record;
        const int winner = upper_black ? play(upper, lower, opening, g, record)
                                       : play(lower, upper, opening, g, record);
        const bool upper_won = winner == (upper_black ? BLACK_STONE : WHITE_STONE);
        const bool drawn = winner == 0;
        upper_points += upper_won ? 1.0 : drawn ? 0.5 : 0.0;
        upper_wins += upper_won ? 1 : 0;
        lower_wins += !upper_won && !drawn ? 1 : 0;
        black_wins += winner == BLACK_STONE ? 1 : 0;
        white_wins += winner == WHITE_STONE ? 1 : 0;
        std::printf("%s vs %s game %d (%s black): %s after%s\n", upper.name.c_str(),
                    lower.name.c_str(), g + 1, upper_black ? "upper" : "lower",
                    drawn ? "draw" : upper_won ? "upper won" : "lower won", record.c_str());
        std::fflush(stdout);
    }
    std::printf("SCORE %s vs %s: %d wins, %d losses, %d draws of %d (%.0f%%); black won %d, "
                "white won %d; upper slowest %d ms, mean %ld ms; lower slowest %d ms, mean %ld ms\n",
                upper.name.c_str(), lower.name.c_str(), upper_wins, lower_wins,
                last - first + 1 - upper_wins - lower_wins, last - first + 1,
                100.0 * upper_points / (last - first + 1), black_wins,
                white_wins, upper.slowest_ms, upper.moves ? upper.total_ms / upper.moves : 0,
                lower.slowest_ms, lower.moves ? lower.total_ms / lower.moves : 0);
    std::fflush(stdout);
}

struct OpeningCheck {
    int score = 0;          // the deep search's score for the side to move
    bool mover_wins = false;
    bool other_wins = false;  // the other side, were it to move instead
    bool balanced() const { return !mover_wins && !other_wins && std::abs(score) <= OPENING_MARGIN; }
};

OpeningCheck check_opening(SearchEngine& engine, const Opening& opening, std::uint64_t nodes) {
    const SizedBoard board = *board_of(opening);
    const int side = side_to_move(opening);
    const SearchLimits deep{.max_depth = 0, .max_nodes = nodes, .time_ms = 0, .threads = 1};
    const std::atomic<bool> stop{false};
    const SearchResult mover = engine.search(board, side, deep, stop, the_game.rule);
    const SearchResult other = engine.search(board, 3 - side, deep, stop, the_game.rule);
    return {mover.score, mover.forced_win, other.forced_win};
}

void print_check(const Opening& opening, const OpeningCheck& c) {
    std::printf("%-48s to move %s: score %+5d, mover wins %s, other wins %s -> %s\n",
                opening_text(opening).c_str(), side_to_move(opening) == BLACK_STONE ? "black" : "white",
                c.score, c.mover_wins ? "yes" : "no", c.other_wins ? "yes" : "no",
                c.balanced() ? "balanced" : "rejected");
    std::fflush(stdout);
}

int check_listed(std::uint64_t nodes) {
    SearchEngine engine;
    const std::vector<Opening> openings = centred(OPENINGS);
    if (!all_playable(openings)) {
        return 2;
    }
    int rejected = 0;
    for (const Opening& opening : openings) {
        const OpeningCheck c = check_opening(engine, opening, nodes);
        print_check(opening, c);
        rejected += c.balanced() ? 0 : 1;
    }
    std::printf("%d of %zu openings balanced\n", static_cast<int>(openings.size()) - rejected,
                openings.size());
    return rejected == 0 ? 0 : 1;
}

int check_candidates(int count, std::uint64_t nodes) {
    static constexpr std::pair<int, int> STARTS[]{{7, 7}, {5, 6}, {9, 8}, {6, 9}, {8, 5}, {4, 4}, {10, 10}};
    std::uint64_t state = 0x6F70656E696E6773ULL;
    const auto next = [&state](int n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(n));
    };
    const int shift = (the_game.size - BOARD_SIZE) / 2;
    SearchEngine engine;
    for (int i = 0; i < count; ++i) {
        const auto [cx, cy] = STARTS[i % std::size(STARTS)];
        Opening opening{{cx + shift, cy + shift}};
        const int stones = 3 + next(3);
        while (static_cast<int>(opening.size()) < stones) {
            // black within two cells of the first stone, white beside black's last, as players answer
            const bool white = opening.size() % 2 == 1;
            const auto [bx, by] = white ? opening.back() : opening.front();
            const int reach = white ? 1 : 2;
            const std::pair<int, int> p{bx + next(2 * reach + 1) - reach, by + next(2 * reach + 1) - reach};
            if (std::find(opening.begin(), opening.end(), p) == opening.end()) {
                opening.push_back(p);
            }
        }
        if (board_of(opening)) {
            print_check(opening, check_opening(engine, opening, nodes));
        }
    }
    return 0;
}

// The other side of --ab. A board that is not the last one plus stones is a new game, and the
// engine forgets the last one, as the asking side's does.
int serve() {
    // The asking side has built the rule's tables before its first search, and so does this
    // side, rather than on its first move's clock.
    prepare_rule(the_game.rule);
    SearchEngine engine;
    const std::atomic<bool> stop{false};
    SizedBoard last(BOARD_SIZE);
    std::string text;
    for (int c = std::fgetc(stdin); c != EOF; c = std::fgetc(stdin)) {
        if (c != '\n') {
            text += static_cast<char>(c);
            continue;
        }
        const long long read_at = moves_dir != nullptr ? now_us() : 0;
        char key[32] = "";
        int size = 0;
        if (std::sscanf(text.c_str(), "game %31s %d", key, &size) == 2) {
            const std::optional<Rule> rule = rule_from_key(key);
            const std::optional<std::string> why = rule ? unplayable(*rule, size) : std::string("no rule ") + key;
            if (why) {
                std::printf("refused %s\n", why->c_str());
                return 2;
            }
            the_game = LadderGame{*rule, size};
            prepare_rule(the_game.rule);
            last = SizedBoard(size);
            std::printf("ok %s %d\n", key, size);
            std::fflush(stdout);
            text.clear();
            continue;
        }
        const std::optional<AbRequest> request = parse_request(text, the_game.size);
        if (!request) {
            std::fprintf(stderr, "engine_ladder --serve: not a position of %s: '%s'\n", the_game.text().c_str(),
                         text.c_str());
            return 2;
        }
        if (starts_new_game(last, request->board)) {
            engine.clear();
        }
        last = request->board;
        const SearchProbe probe;
        const SearchResult r = engine.search(request->board, request->side, ab_limits(*request), stop, the_game.rule);
        log_search("served", probe, r, request->board, (" read_us " + std::to_string(read_at)).c_str());
        std::printf("%d %d\n", r.move ? r.move->x : -1, r.move ? r.move->y : -1);
        std::fflush(stdout);
        text.clear();
    }
    return 0;
}

std::vector<Opening> read_openings(const char* path) {
    std::vector<Opening> out;
    FILE* in = std::fopen(path, "r");
    if (in == nullptr) {
        std::perror(path);
        std::exit(2);
    }
    char text[4096];
    while (std::fgets(text, sizeof text, in) != nullptr) {
        Opening opening;
        int x = 0, y = 0, used = 0;
        for (const char* at = text; std::sscanf(at, " %d,%d%n", &x, &y, &used) == 2; at += used) {
            opening.push_back({x, y});
        }
        if (!opening.empty()) {
            out.push_back(opening);
        }
    }
    std::fclose(in);
    return out;
}

int against_other_build(const char* other, std::uint64_t nodes, int time_ms, std::pair<int, int> threads, int games,
                        int first, int last, const std::vector<Opening>& openings) {
    int to_child[2];
    int from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) {
        std::perror("engine_ladder: pipe");
        return 1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(to_child[0], STDIN_FILENO);
        dup2(from_child[1], STDOUT_FILENO);
        close(to_child[1]);
        close(from_child[0]);
        execl(other, other, "--serve", static_cast<char*>(nullptr));
        std::perror("engine_ladder: exec");
        _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    Player mine;
    mine.nodes = nodes;
    mine.time_ms = time_ms;
    mine.threads = threads.first;
    mine.name = "this build";
    Player theirs;
    theirs.nodes = nodes;
    theirs.time_ms = time_ms;
    theirs.threads = threads.second;
    theirs.name = "other build";
    theirs.to_other = fdopen(to_child[1], "w");
    theirs.from_other = fdopen(from_child[0], "r");
    int status = 0;
    // A build that knows no rule nor size takes the line for no position and ends: it would only
    // ever play free-style on 15x15.
    if (!the_game.is_default()) {
        std::fprintf(theirs.to_other, "game %s %d\n", std::string(rule_key(the_game.rule)).c_str(), the_game.size);
        std::fflush(theirs.to_other);
        char answer[256] = "";
        if (std::fgets(answer, sizeof answer, theirs.from_other) == nullptr) {
            std::fprintf(stderr, "engine_ladder: %s takes no rule or board size (an older build?): it cannot play %s\n",
                         other, the_game.text().c_str());
            status = 2;
        } else if (std::strncmp(answer, "ok ", 3) != 0) {
            std::fprintf(stderr, "engine_ladder: %s cannot play %s: %s", other, the_game.text().c_str(), answer);
            status = 2;
        }
    }
    // An empty slice (say 2-1) only checks that the other build takes the game.
    if (status == 0 && (last == 0 || first <= last)) {
        std::printf("game: %s\n", the_game.text().c_str());
        match(mine, theirs, games, first, last, openings);
    }
    std::fclose(theirs.to_other);
    std::fclose(theirs.from_other);
    waitpid(pid, nullptr, 0);
    return status;
}

// Takes --rule and --size out of the arguments, wherever they are. False on a bad value.
bool take_game_options(std::vector<char*>& args) {
    for (std::size_t i = 1; i < args.size();) {
        const bool rule = std::strcmp(args[i], "--rule") == 0;
        const bool size = std::strcmp(args[i], "--size") == 0;
        if (!rule && !size) {
            ++i;
            continue;
        }
        const char* value = i + 1 < args.size() ? args[i + 1] : "";
        if (rule) {
            const std::optional<Rule> named = rule_from_key(value);
            if (!named) {
                std::fprintf(stderr, "engine_ladder: --rule is free, standard or renju, not '%s'\n", value);
                return false;
            }
            the_game.rule = *named;
        } else {
            char* end = nullptr;
            const long n = std::strtol(value, &end, 10);
            if (*value == '\0' || *end != '\0' || n < MIN_ENGINE_BOARD || n > MAX_ENGINE_BOARD) {
                std::fprintf(stderr, "engine_ladder: --size is %d to %d, not '%s'\n", MIN_ENGINE_BOARD,
                             MAX_ENGINE_BOARD, value);
                return false;
            }
            the_game.size = static_cast<int>(n);
        }
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                   args.begin() + static_cast<std::ptrdiff_t>(std::min(i + 2, args.size())));
    }
    if (const std::optional<std::string> why = unplayable(the_game.rule, the_game.size)) {
        std::fprintf(stderr, "engine_ladder: %s\n", why->c_str());
        return false;
    }
    return true;
}

// Takes each "--set LEVEL:KEY=VALUE,..." out of the arguments: the level (1 初级 .. 4 大师) plays
// with that limit or style instead (keys depth, nodes, threads, threat of its SearchLimits;
// renju, its nodes under renju, 0 for the same as nodes; margin, alternatives, casual, pool of
// its LevelStyle). False on a bad one.
bool take_level_settings(std::vector<char*>& args) {
    for (std::size_t i = 1; i < args.size();) {
        if (std::strcmp(args[i], "--set") != 0) {
            ++i;
            continue;
        }
        const std::string text = i + 1 < args.size() ? args[i + 1] : "";
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                   args.begin() + static_cast<std::ptrdiff_t>(std::min(i + 2, args.size())));
        const int level = text.size() > 2 && text[1] == ':' ? text[0] - '0' : -1;
        if (level < 1 || level >= LEVEL_COUNT) {
            std::fprintf(stderr, "engine_ladder: --set is LEVEL:KEY=VALUE,... with a level of 1 to %d, not '%s'\n",
                         LEVEL_COUNT - 1, text.c_str());
            return false;
        }
        SearchLimits& limits = *levels[level].limits;
        LevelStyle& style = levels[level].style;
        for (std::size_t at = 2; at < text.size();) {
            const std::size_t end = std::min(text.find(',', at), text.size());
            const std::string item = text.substr(at, end - at);
            at = end + 1;
            char key[32] = "";
            long long value = 0;
            char rest = 0;
            if (std::sscanf(item.c_str(), "%31[a-z]=%lld%c", key, &value, &rest) != 2 || value < 0) {
                std::fprintf(stderr, "engine_ladder: --set: '%s' is not KEY=NUMBER\n", item.c_str());
                return false;
            }
            const std::string name = key;
            const int number = static_cast<int>(std::min<long long>(value, 1'000'000'000));
            if (name == "depth") {
                limits.max_depth = number;
            } else if (name == "nodes") {
                limits.max_nodes = static_cast<std::uint64_t>(value);
            } else if (name == "renju") {
                levels[level].renju_nodes = static_cast<std::uint64_t>(value);
            } else if (name == "threads") {
                limits.threads = std::max(1, number);
            } else if (name == "threat") {
                limits.threat_depth = number;
            } else if (name == "margin") {
                style.margin = number;
            } else if (name == "alternatives") {
                style.alternatives = number;
            } else if (name == "casual") {
                style.casual_per_mille = std::min(number, 1000);
            } else if (name == "pool") {
                style.casual_pool = number;
            } else {
                std::fprintf(stderr, "engine_ladder: --set: no key '%s'\n", key);
                return false;
            }
        }
        const LevelEntry& e = levels[level];
        std::printf("level %s: depth %d, nodes %llu (renju %llu), threads %d, threat %d; margin %d, alternatives %d, casual %d, pool %d\n",
                    std::string(e.name).c_str(), e.limits->max_depth,
                    static_cast<unsigned long long>(e.limits->max_nodes),
                    static_cast<unsigned long long>(e.limits_under(Rule::renju).max_nodes), e.limits->threads, e.limits->threat_depth,
                    e.style.margin, e.style.alternatives, e.style.casual_per_mille, e.style.casual_pool);
    }
    return true;
}

}  // namespace

int main(int argc_given, char** argv_given) {
    std::vector<char*> args(argv_given, argv_given + argc_given);
    if (!take_game_options(args) || !take_level_settings(args)) {
        return 2;
    }
    const int argc = static_cast<int>(args.size());
    char** argv = args.data();
    if (argc > 1 && std::strcmp(argv[1], "--serve") == 0) {
        return serve();
    }
    prepare_rule(the_game.rule);
    if (argc > 1 && std::strcmp(argv[1], "--openings") == 0) {
        return check_listed(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : OPENING_NODES);
    }
    if (argc > 2 && std::strcmp(argv[1], "--candidates") == 0) {
        return check_candidates(std::atoi(argv[2]),
                                argc > 3 ? std::strtoull(argv[3], nullptr, 10) : OPENING_NODES);
    }
    if (argc > 3 && std::strcmp(argv[1], "--ab") == 0) {
        std::vector<Opening> openings = OPENINGS;
        openings.insert(openings.end(), STUDY_OPENINGS.begin(), STUDY_OPENINGS.end());
        openings = centred(openings);
        if (argc > 6) {
            openings = read_openings(argv[6]);
        }
        if (openings.empty() || !all_playable(openings)) {
            return 2;
        }
        const int games = argc > 4 ? std::max(2, std::atoi(argv[4])) : 2 * static_cast<int>(openings.size());
        int first = 1, last = 0;
        if (argc > 5 && std::sscanf(argv[5], "%d-%d", &first, &last) != 2) {
            std::fprintf(stderr, "engine_ladder: a slice is FIRST-LAST, not '%s'\n", argv[5]);
            return 2;
        }
        char* unit = nullptr;
        const std::uint64_t amount = std::strtoull(argv[3], &unit, 10);
        const bool clock = std::strncmp(unit, "ms", 2) == 0;
        std::pair<int, int> threads{1, 1};
        if (clock && unit[2] != '\0' && std::sscanf(unit + 2, ":%d:%d", &threads.first, &threads.second) < 1) {
            std::fprintf(stderr, "engine_ladder: a clock limit is MSms[:THREADS[:OTHER-THREADS]], not '%s'\n", argv[3]);
            return 2;
        }
        threads = {std::clamp(threads.first, 1, MAX_SEARCH_THREADS), std::clamp(threads.second, 1, MAX_SEARCH_THREADS)};
        return against_other_build(argv[2], clock ? 0 : amount, clock ? static_cast<int>(amount) : 0, threads, games,
                                   std::max(first, 1), last, openings);
    }
    const int games = argc > 1 ? std::max(2, std::atoi(argv[1])) : 24;
    struct Pair {
        int low, high, first, last;
    };
    std::vector<Pair> pairs;
    for (int i = 2; i < argc; ++i) {
        int low = 0, high = 0, first = 1, last = 0;
        const bool beginner = argv[i][0] == 'b';
        if (beginner && std::sscanf(argv[i], "b-%d:%d-%d", &high, &first, &last) >= 1 && high >= 0 &&
            high < LEVEL_COUNT && first >= 1) {
            pairs.push_back({-1, high, first, last});
            continue;
        }
        if (std::sscanf(argv[i], "%d-%d:%d-%d", &low, &high, &first, &last) < 2 || low < 0 ||
            high >= LEVEL_COUNT || low >= LEVEL_COUNT || high < 0 || first < 1) {
            std::fprintf(stderr, "engine_ladder: a pair is LOWER-UPPER[:FIRST-LAST], not '%s'\n", argv[i]);
            return 2;
        }
        pairs.push_back({low, high, first, last});
    }
    if (pairs.empty()) {
        pairs = {{0, 1, 1, 0}, {1, 2, 1, 0}, {2, 3, 1, 0}, {3, 4, 1, 0}, {0, 3, 1, 0}};
        if (the_game.size != BOARD_SIZE) {
            pairs = {{-1, 1, 1, 0}, {1, 2, 1, 0}, {2, 3, 1, 0}, {3, 4, 1, 0}};
        }
    }
    for (const Pair& pair : pairs) {
        if (the_game.size != BOARD_SIZE && (pair.low == 0 || pair.high == 0)) {
            std::fprintf(stderr, "engine_ladder: 入门 plays the game's own 15x15 board only, not %dx%d\n",
                         the_game.size, the_game.size);
            return 2;
        }
    }
    const std::vector<Opening> openings = centred(OPENINGS);
    if (!all_playable(openings)) {
        return 2;
    }
    std::printf("game: %s\n", the_game.text().c_str());
    for (const auto& [low, high, first, last] : pairs) {
        Player lower;
        lower.beginner = low < 0;
        lower.level = static_cast<Level>(std::max(low, 0));
        lower.name = lower.beginner ? "beginner" : std::string(levels[std::max(low, 0)].name);
        if (!lower.beginner && levels[low].limits) {
            lower.opponent = std::make_unique<SearchOpponent>(levels[low]);
            lower.opponent->drop_clock();
        }
        Player upper;
        upper.level = static_cast<Level>(high);
        upper.name = std::string(levels[high].name);
        if (levels[high].limits) {
            upper.opponent = std::make_unique<SearchOpponent>(levels[high]);
            upper.opponent->drop_clock();
        }
        match(upper, lower, games, first, last, openings);
    }
}
