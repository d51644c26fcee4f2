// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
// Fits the evaluation's weights beyond the points' values (engine/eval_weights.h: EVAL_WEIGHTS,
// the points by their pair of grades and the count terms) by logistic regression on self-play
// positions (the method is known as Texel tuning): the engine plays games against itself from
// drawn openings, at a node limit drawn for each game; every position of them that the search
// would evaluate at its horizon (no five for either side to make, no open four for the side to
// move, nor a four-three the other side cannot answer with a four; with --quiet, only the quiet
// ones, where neither side has an open three) is kept with the game's result for the side to
// move, and the weights are moved by gradient descent (Adam, the whole set of positions at each
// step, so a fit repeats exactly) on the log-loss of the result against
// 1 / (1 + exp(-evaluation / K)), with a small pull towards the weights the engine plays with,
// which keeps the weights of rare pairs near them. K is first fitted to the weights the engine
// plays with, so the new weights keep the scale of the evaluation that the search's margins are
// set in. The points' values (POINT_WEIGHTS, which also rank the search's moves) stay as they
// are. Every fifth game's positions are held out: their log-loss says whether the fit
// generalises.
//
//   engine_tune play GAMES NODES THREADS FILE [FIRST]
//                          plays GAMES games (numbered from FIRST, 0 unless given: the game's
//                          number draws its opening and node limit) and appends them to FILE;
//                          NODES is a list "8000,16000,32000" a game draws its limit from
//   engine_tune fit [--quiet] [--keep SECTION]... [--steps N] FILE...
//                          fits the weights to the games of the files and prints them, ready for
//                          EVAL_WEIGHTS; --keep cross or --keep counts leaves that section as it
//                          is played, to measure what it adds; N steps of the descent (1500)
//   engine_tune [GAMES [NODES [THREADS]]]
//                          both at once, in memory: 600 games at 30000 nodes on 6 threads unless
//                          given
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/eval_weights.h"
#include "engine/position.h"

namespace {

constexpr const char* GRADE_NAMES[GRADES]{"none", "flex2", "block3", "pair", "flex3", "four", "3x3", "win"};
constexpr const char* COUNT_NAMES[COUNT_TERMS]{"mover fours^2",  "mover threes^2",  "mover fours*threes",
                                               "waiter fours^2", "waiter threes^2", "waiter fours*threes"};

struct Game {
    int winner = 0;  // 0 drawn
    std::vector<int> points;  // black first, the opening included
};

struct Samples {
    std::vector<float> features;  // EVAL_PARAMS a sample, row by row
    std::vector<double> extra;    // the evaluation's term outside the weights
    std::vector<double> result;   // 1 the mover won, 0 lost, 0.5 drawn
    std::vector<char> held_out;
    std::size_t size() const { return result.size(); }
    const float* row(std::size_t n) const { return features.data() + n * EVAL_PARAMS; }
};

std::uint64_t next_random(std::uint64_t& state) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state >> 33;
}

// An opening of 3 to 6 stones around a point within three cells of the centre: black within two
// cells of the first stone, white beside black's last, as players answer.
std::vector<int> draw_opening(std::uint64_t& state) {
    const int cx = 4 + static_cast<int>(next_random(state) % 7);
    const int cy = 4 + static_cast<int>(next_random(state) % 7);
    std::vector<int> points{cy * BOARD_SIZE + cx};
    const int stones = 3 + static_cast<int>(next_random(state) % 4);
    while (static_cast<int>(points.size()) < stones) {
        const bool white = points.size() % 2 == 1;
        const int base = white ? points.back() : points.front();
        const int reach = white ? 1 : 2;
        const int x = base % BOARD_SIZE + static_cast<int>(next_random(state) % (2 * reach + 1)) - reach;
        const int y = base / BOARD_SIZE + static_cast<int>(next_random(state) % (2 * reach + 1)) - reach;
        if (on_board(x, y) && std::find(points.begin(), points.end(), y * BOARD_SIZE + x) == points.end()) {
            points.push_back(y * BOARD_SIZE + x);
        }
    }
    return points;
}

Game play_game(SearchEngine& engine, int number, const std::vector<std::uint64_t>& node_choices) {
    std::uint64_t state = 0x74756E65ULL + static_cast<std::uint64_t>(number) * 0x9E3779B97F4A7C15ULL;
    Game game;
    game.points = draw_opening(state);
    const std::uint64_t nodes = node_choices[next_random(state) % node_choices.size()];
    const SearchLimits limits{.max_nodes = nodes, .threads = 1};
    const std::atomic<bool> stop{false};
    Board board{};
    int side = BLACK_STONE;
    for (int p : game.points) {
        board[p / BOARD_SIZE][p % BOARD_SIZE] = side;
        side = 3 - side;
    }
    engine.clear();
    while (static_cast<int>(game.points.size()) < BOARD_SIZE * BOARD_SIZE) {
        const SearchResult r = engine.search(board, side, limits, stop);
        if (!r.move) {
            break;
        }
        board[r.move->y][r.move->x] = side;
        game.points.push_back(r.move->y * BOARD_SIZE + r.move->x);
        if (is_five(board, r.move->x, r.move->y, side)) {
            game.winner = side;
            break;
        }
        side = 3 - side;
    }
    return game;
}

std::vector<Game> play_games(int first, int games, const std::vector<std::uint64_t>& nodes, int threads) {
    std::vector<Game> out(static_cast<std::size_t>(games));
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            SearchEngine engine(std::size_t{16} << 20);
            for (int g = next++; g < games; g = next++) {
                out[static_cast<std::size_t>(g)] = play_game(engine, first + g, nodes);
                if (const int finished = ++done; finished % 100 == 0) {
                    std::fprintf(stderr, "%d games\n", finished);
                }
            }
        });
    }
    for (std::thread& t : workers) {
        t.join();
    }
    return out;
}

void write_games(const char* path, const std::vector<Game>& games) {
    FILE* out = std::fopen(path, "a");
    if (out == nullptr) {
        std::perror(path);
        std::exit(2);
    }
    for (const Game& g : games) {
        std::fprintf(out, "%d", g.winner);
        for (int p : g.points) {
            std::fprintf(out, " %d,%d", p % BOARD_SIZE, p / BOARD_SIZE);
        }
        std::fprintf(out, "\n");
    }
    std::fclose(out);
}

// Reads the games of a file written by write_games; a line that is not one is skipped.
void read_games(const char* path, std::vector<Game>& games) {
    FILE* in = std::fopen(path, "r");
    if (in == nullptr) {
        std::perror(path);
        std::exit(2);
    }
    std::string line;
    for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        Game g;
        int used = 0;
        if (std::sscanf(line.c_str(), "%d%n", &g.winner, &used) == 1 && g.winner >= 0 && g.winner <= 2) {
            int x = 0, y = 0, more = 0;
            for (const char* at = line.c_str() + used; std::sscanf(at, " %d,%d%n", &x, &y, &more) == 2; at += more) {
                if (on_board(x, y)) {
                    g.points.push_back(y * BOARD_SIZE + x);
                }
            }
            games.push_back(std::move(g));
        }
        line.clear();
    }
    std::fclose(in);
}

bool quiet(const Position& pos) {
    for (int c = BLACK_STONE; c <= WHITE_STONE; ++c) {
        if (pos.count(c, T_FIVE) + pos.count(c, T_FLEX4) + pos.count(c, T_FOUR3) > 0) {
            return false;
        }
    }
    return true;
}

// Whether the search would take the static evaluation of `pos` for `side` to move at its horizon:
// neither side has a five to make, and the side to move has no open four nor a four-three the
// other side cannot answer with a four (the search scores those as won).
bool evaluated(const Position& pos, int side) {
    const int other = opponent_of(side);
    return pos.count(side, T_FIVE) + pos.count(other, T_FIVE) + pos.count(side, T_FLEX4) == 0 &&
           (pos.count(side, T_FOUR3) == 0 || pos.fours(other) > 0);
}

// Every quiet position of the games (with `leaves`, every position the search would evaluate),
// from the side to move; every fifth game held out.
Samples samples_of(const std::vector<Game>& games, bool leaves) {
    Samples s;
    for (std::size_t g = 0; g < games.size(); ++g) {
        Position pos;
        int side = BLACK_STONE;
        for (std::size_t i = 0; i < games[g].points.size(); ++i) {
            if (i >= 3 && (leaves ? evaluated(pos, side) : quiet(pos))) {
                const EvalFeatures f = eval_features(pos, side);
                s.features.insert(s.features.end(), f.begin(), f.end());
                s.extra.push_back(points_value(pos, side) + free_double_three(pos, side));
                const int winner = games[g].winner;
                s.result.push_back(winner == 0 ? 0.5 : winner == side ? 1.0 : 0.0);
                s.held_out.push_back(g % 5 == 4 ? 1 : 0);
            }
            const int p = games[g].points[i];
            if (!pos.empty(p)) {
                break;
            }
            pos.play(p, side);
            side = opponent_of(side);
        }
    }
    return s;
}

using Weights = std::array<double, EVAL_PARAMS>;

// The samples are shared out in this many fixed slices, summed in order, so that a fit gives the
// same weights on any machine however its threads run.
constexpr int SLICES = 6;

template <typename Work>
void in_slices(std::size_t n, Work work) {
    std::vector<std::thread> threads;
    for (int t = 0; t < SLICES; ++t) {
        threads.emplace_back([&, t] { work(t, n * t / SLICES, n * (t + 1) / SLICES); });
    }
    for (std::thread& t : threads) {
        t.join();
    }
}

double evaluation(const Samples& s, std::size_t n, const Weights& w) {
    const float* f = s.row(n);
    double e = s.extra[n];
    for (int i = 0; i < EVAL_PARAMS; ++i) {
        e += f[i] * w[i];
    }
    return e;
}

double probability(double e, double k) { return std::clamp(1.0 / (1.0 + std::exp(-e / k)), 1e-6, 1 - 1e-6); }

// The mean log-loss over the training or the held-out samples, and (for the training samples,
// when asked) its gradient over the weights.
double log_loss(const Samples& s, const Weights& w, double k, bool held_out, Weights* gradient = nullptr) {
    std::array<double, SLICES> sums{};
    std::array<std::size_t, SLICES> counts{};
    std::vector<Weights> grads(gradient != nullptr ? SLICES : 0, Weights{});
    in_slices(s.size(), [&](int t, std::size_t from, std::size_t to) {
        for (std::size_t n = from; n < to; ++n) {
            if ((s.held_out[n] != 0) != held_out) {
                continue;
            }
            const double p = probability(evaluation(s, n, w), k);
            sums[t] -= s.result[n] * std::log(p) + (1 - s.result[n]) * std::log(1 - p);
            ++counts[t];
            if (gradient != nullptr) {
                const double d = (p - s.result[n]) / k;
                const float* f = s.row(n);
                for (int i = 0; i < EVAL_PARAMS; ++i) {
                    grads[t][i] += d * f[i];
                }
            }
        }
    });
    double sum = 0;
    std::size_t count = 0;
    for (int t = 0; t < SLICES; ++t) {
        sum += sums[t];
        count += counts[t];
    }
    if (gradient != nullptr) {
        gradient->fill(0);
        for (int t = 0; t < SLICES; ++t) {
            for (int i = 0; i < EVAL_PARAMS; ++i) {
                (*gradient)[i] += grads[t][i] / static_cast<double>(std::max<std::size_t>(count, 1));
            }
        }
    }
    return count > 0 ? sum / static_cast<double>(count) : 0;
}

double fit_scale(const Samples& s, const Weights& w) {
    double lo = 10, hi = 20000;
    for (int i = 0; i < 100; ++i) {
        const double a = lo + (hi - lo) / 3;
        const double b = hi - (hi - lo) / 3;
        if (log_loss(s, w, a, false) < log_loss(s, w, b, false)) {
            hi = b;
        } else {
            lo = a;
        }
    }
    return (lo + hi) / 2;
}

Weights as_doubles(const EvalWeights& w) {
    Weights out{};
    std::copy(w.begin(), w.end(), out.begin());
    return out;
}

// Which weights the fit moves: the pairs of grades that the positions have (on quiet ones none
// with a winning point), not the pair of two empty-handed points, which only counts the empty
// points, and the count terms; less what --keep leaves as played.
std::array<bool, EVAL_PARAMS> trained_weights(bool keep_cross, bool keep_counts, bool leaves) {
    std::array<bool, EVAL_PARAMS> trained{};
    for (int m = 0; m < GRADES; ++m) {
        for (int o = 0; o < GRADES; ++o) {
            trained[cross_index(m, o)] =
                !keep_cross && (leaves || (m != G_WINNING && o != G_WINNING)) && (m != G_NONE || o != G_NONE);
        }
    }
    for (int i = 0; i < COUNT_TERMS; ++i) {
        trained[E_COUNTS + i] = !keep_counts;
    }
    return trained;
}

// The pull towards the weights played, per squared unit of evaluation a weight moves.
constexpr double PULL = 1e-8;

int fit(const std::vector<Game>& games, bool keep_cross, bool keep_counts, bool leaves, int steps) {
    const Samples s = samples_of(games, leaves);
    const auto held = static_cast<std::size_t>(std::count(s.held_out.begin(), s.held_out.end(), 1));
    std::printf("%zu games, %zu positions (%zu held out)\n", games.size(), s.size(), held);
    const Weights start = as_doubles(EVAL_WEIGHTS);
    const double k = fit_scale(s, start);
    std::printf("K %.1f; log-loss of the weights played: %.5f (held out %.5f)\n", k, log_loss(s, start, k, false),
                log_loss(s, start, k, true));
    if (EVAL_WEIGHTS != THREAT_WEIGHTS) {
        const Weights before = as_doubles(THREAT_WEIGHTS);
        std::printf("log-loss of the threat terms alone: %.5f (held out %.5f)\n", log_loss(s, before, k, false),
                    log_loss(s, before, k, true));
    }
    const auto trained = trained_weights(keep_cross, keep_counts, leaves);
    // Adam: each weight's step follows its own gradient's size, so the weights of features
    // counted in hundreds and of those counted once move alike.
    Weights w = start;
    Weights m{};
    Weights v{};
    Weights g{};
    constexpr double RATE = 2.0, BETA1 = 0.9, BETA2 = 0.999, EPSILON = 1e-12;
    for (int step = 1; step <= steps; ++step) {
        const double loss = log_loss(s, w, k, false, &g);
        const double rate = RATE * (step <= steps / 2 ? 1.0 : 2.0 * (steps - step + 1) / steps);
        for (int i = 0; i < EVAL_PARAMS; ++i) {
            if (!trained[i]) {
                continue;
            }
            g[i] += 2 * PULL * (w[i] - start[i]);
            m[i] = BETA1 * m[i] + (1 - BETA1) * g[i];
            v[i] = BETA2 * v[i] + (1 - BETA2) * g[i] * g[i];
            const double mh = m[i] / (1 - std::pow(BETA1, step));
            const double vh = v[i] / (1 - std::pow(BETA2, step));
            w[i] -= rate * mh / (std::sqrt(vh) + EPSILON);
        }
        if (step % 100 == 0) {
            std::fprintf(stderr, "step %d: %.5f\n", step, loss);
        }
    }
    EvalWeights fitted{};
    Weights rounded{};
    for (int i = 0; i < EVAL_PARAMS; ++i) {
        fitted[i] = static_cast<int>(std::lround(w[i]));
        rounded[i] = fitted[i];
    }
    std::printf("log-loss of the fitted weights: %.5f (held out %.5f)\n", log_loss(s, rounded, k, false),
                log_loss(s, rounded, k, true));
    std::printf("  grades (the side to move's down, the other side's across):\n  %-8s", "");
    for (int o = 0; o < GRADES; ++o) {
        std::printf("%7s", GRADE_NAMES[o]);
    }
    for (int mg = 0; mg < GRADES; ++mg) {
        std::printf("\n  %-8s", GRADE_NAMES[mg]);
        for (int o = 0; o < GRADES; ++o) {
            std::printf("%7d", fitted[cross_index(mg, o)]);
        }
    }
    std::printf("\n");
    for (int i = 0; i < COUNT_TERMS; ++i) {
        std::printf("  %-20s %5d -> %5d\n", COUNT_NAMES[i], EVAL_WEIGHTS[E_COUNTS + i], fitted[E_COUNTS + i]);
    }
    std::printf("inline constexpr EvalWeights EVAL_WEIGHTS{\n    // the pairs of grades, a row for each of the side to move's\n    ");
    for (int i = 0; i < EVAL_PARAMS; ++i) {
        if (i > E_CROSS && i < E_COUNTS && (i - E_CROSS) % GRADES == 0) {
            std::printf("\n    ");
        } else if (i == E_COUNTS) {
            std::printf("\n    // the count terms\n    ");
        }
        std::printf("%d,%s", fitted[i], i + 1 < EVAL_PARAMS ? " " : "");
    }
    std::printf("\n};\n");
    return 0;
}

std::vector<std::uint64_t> node_list(const char* text) {
    std::vector<std::uint64_t> out;
    for (const char* at = text; *at != '\0';) {
        char* end = nullptr;
        const std::uint64_t n = std::strtoull(at, &end, 10);
        if (end == at) {
            break;
        }
        if (n > 0) {
            out.push_back(n);
        }
        at = *end == ',' ? end + 1 : end;
    }
    if (out.empty()) {
        out.push_back(30'000);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 5 && std::strcmp(argv[1], "play") == 0) {
        const int games = std::max(1, std::atoi(argv[2]));
        const int threads = std::clamp(std::atoi(argv[4]), 1, 64);
        const int first = argc > 6 ? std::max(0, std::atoi(argv[6])) : 0;
        write_games(argv[5], play_games(first, games, node_list(argv[3]), threads));
        return 0;
    }
    if (argc > 2 && std::strcmp(argv[1], "fit") == 0) {
        bool keep_cross = false;
        bool keep_counts = false;
        int steps = 1500;
        bool leaves = true;
        std::vector<Game> games;
        for (int i = 2; i < argc; ++i) {
            if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc) {
                const std::string section = argv[++i];
                if (section != "cross" && section != "counts") {
                    std::fprintf(stderr, "engine_tune: --keep cross or --keep counts, not '%s'\n", section.c_str());
                    return 2;
                }
                (section == "cross" ? keep_cross : keep_counts) = true;
                continue;
            }
            if (std::strcmp(argv[i], "--quiet") == 0) {
                leaves = false;
                continue;
            }
            if (std::strcmp(argv[i], "--steps") == 0 && i + 1 < argc) {
                steps = std::max(1, std::atoi(argv[++i]));
                continue;
            }
            read_games(argv[i], games);
        }
        return fit(games, keep_cross, keep_counts, leaves, steps);
    }
    if (argc > 1 && (std::strcmp(argv[1], "play") == 0 || std::strcmp(argv[1], "fit") == 0)) {
        std::fprintf(stderr, "engine_tune: play GAMES NODES THREADS FILE [FIRST] | fit [--quiet] [--keep SECTION]... [--steps N] FILE... | [GAMES [NODES [THREADS]]]\n");
        return 2;
    }
    const int games = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
    const char* nodes = argc > 2 ? argv[2] : "30000";
    const int threads = argc > 3 ? std::clamp(std::atoi(argv[3]), 1, 64) : 6;
    return fit(play_games(0, games, node_list(nodes), threads), false, false, true, 1500);
}
