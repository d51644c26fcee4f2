// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
// Fits the evaluation's weights (engine/eval_weights.h: the point weights and the threat terms)
// by logistic regression on self-play positions (the method is known as Texel tuning): the
// engine plays games against itself from drawn openings, at a node limit drawn for each game;
// every quiet position of them (no five, open four or four-three for either side to make) is
// kept with the game's result for the side to move, and the weights are moved one at a time, up
// or down by a step that grows while it helps and shrinks when it does not, while that lowers
// the log-loss of the result against 1 / (1 + exp(-evaluation / K)). The shapes' weights stay in
// the order of the shapes and the points' weights stay >= 0, since the search also ranks its
// moves by the points' values. K is first fitted to the weights the engine plays with, so the
// new weights keep the scale of the evaluation that the search's margins are set in. Every fifth
// game's positions are held out: their log-loss says whether the fit generalises.
//
//   engine_tune play GAMES NODES THREADS FILE [FIRST]
//                          plays GAMES games (numbered from FIRST, 0 unless given: the game's
//                          number draws its opening and node limit) and appends them to FILE;
//                          NODES is a list "8000,16000,32000" a game draws its limit from
//   engine_tune fit FILE...
//                          fits the weights to the games of the files and prints them, ready for
//                          POINT_WEIGHTS and THREAT_WEIGHTS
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

// The parameters of the fit: the point weights, the threat terms, then the side to move's
// share of its points' values, in percent.
constexpr int SHARE = int{WEIGHT_TERMS} + int{THREAT_TERMS};
constexpr int PARAMS = SHARE + 1;
using Params = std::array<int, PARAMS>;

// The point weights the fit may move: the rest belong to points that quiet positions never have.
constexpr WeightTerm TRAINED[]{W_ONE,          W_BLOCK2,       W_FLEX2,       W_BLOCK3,      W_FLEX3,
                               W_BLOCK4,       W_DOUBLE_THREE, W_THREE_BLOCK3, W_THREE_FLEX2, W_FLEX2_PAIR,
                               W_FLEX2_BLOCK3, W_FOUR_FLEX2,   W_FOUR_BLOCK3,  W_BLOCK3_PAIR};
constexpr const char* PARAM_NAMES[PARAMS]{
    "one",          "block2",        "flex2",         "block3",         "flex3",         "block4",
    "flex4",        "five",          "double4",       "four3",          "double3",       "three+block3",
    "three+flex2",  "flex2 pair",    "flex2+block3",  "four+flex2",     "four+block3",   "block3 pair",
    "mover fours",  "mover threes",  "mover 3x3",     "waiter fours",   "waiter threes", "waiter 3x3",
    "mover share %"};

struct Game {
    int winner = 0;  // 0 drawn
    std::vector<int> points;  // black first, the opening included
};

struct Samples {
    // the point features of the side to move and of the other side, and the threat counts
    std::vector<std::vector<float>> own = std::vector<std::vector<float>>(WEIGHT_TERMS);
    std::vector<std::vector<float>> their = std::vector<std::vector<float>>(WEIGHT_TERMS);
    std::vector<std::vector<float>> threats = std::vector<std::vector<float>>(THREAT_TERMS);
    std::vector<double> extra;   // the evaluation's term outside the weights
    std::vector<double> result;  // 1 the mover won, 0 lost, 0.5 drawn
    std::vector<char> held_out;
    std::size_t size() const { return result.size(); }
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

std::array<int, WEIGHT_TERMS> colour_features(const Position& pos, int color) {
    std::array<int, WEIGHT_TERMS> sum{};
    for (int p = 0; p < pos.cells(); ++p) {
        if (!pos.empty(p)) {
            continue;
        }
        std::array<int, SHAPE_COUNT> shapes{};
        for (int d = 0; d < 4; ++d) {
            ++shapes[pos.shape(p, d, color)];
        }
        const PointFeatures f = point_features(shapes);
        for (int i = 0; i < WEIGHT_TERMS; ++i) {
            sum[i] += f[i];
        }
    }
    return sum;
}

// Every quiet position of the games, from the side to move; every fifth game held out.
Samples samples_of(const std::vector<Game>& games) {
    Samples s;
    for (std::size_t g = 0; g < games.size(); ++g) {
        Position pos;
        int side = BLACK_STONE;
        for (std::size_t i = 0; i < games[g].points.size(); ++i) {
            if (i >= 3 && quiet(pos)) {
                const int other = opponent_of(side);
                const auto own = colour_features(pos, side);
                const auto their = colour_features(pos, other);
                for (int t = 0; t < WEIGHT_TERMS; ++t) {
                    s.own[t].push_back(static_cast<float>(own[t]));
                    s.their[t].push_back(static_cast<float>(their[t]));
                }
                const auto counts = threat_counts(pos, side);
                for (int t = 0; t < THREAT_TERMS; ++t) {
                    s.threats[t].push_back(static_cast<float>(counts[t]));
                }
                s.extra.push_back(free_double_three(pos, side));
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

// How the evaluation of each sample moves with the parameter `p` of `w`.
std::vector<double> derivative(const Samples& s, const Params& w, int p) {
    std::vector<double> d(s.size(), 0.0);
    const double share = w[SHARE] / 100.0;
    for (std::size_t n = 0; n < d.size(); ++n) {
        if (p < WEIGHT_TERMS) {
            d[n] = share * s.own[p][n] - s.their[p][n];
        } else if (p < SHARE) {
            d[n] = s.threats[p - WEIGHT_TERMS][n];
        } else {
            for (int t = 0; t < WEIGHT_TERMS; ++t) {
                d[n] += w[t] * static_cast<double>(s.own[t][n]) / 100.0;
            }
        }
    }
    return d;
}

std::vector<double> evaluations(const Samples& s, const Params& w) {
    std::vector<double> e = s.extra;
    for (int p = 0; p < SHARE; ++p) {
        if (w[p] != 0) {
            const std::vector<double> d = derivative(s, w, p);
            for (std::size_t n = 0; n < e.size(); ++n) {
                e[n] += d[n] * w[p];
            }
        }
    }
    return e;
}

// The mean log-loss over the training or the held-out samples of the evaluations `e`, each
// moved by `delta` times `d` when given.
double log_loss(const Samples& s, const std::vector<double>& e, double k, bool held_out,
                const std::vector<double>* d = nullptr, int delta = 0) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < e.size(); ++i) {
        if ((s.held_out[i] != 0) != held_out) {
            continue;
        }
        const double v = d == nullptr ? e[i] : e[i] + (*d)[i] * delta;
        const double p = std::clamp(1.0 / (1.0 + std::exp(-v / k)), 1e-6, 1 - 1e-6);
        sum -= s.result[i] * std::log(p) + (1 - s.result[i]) * std::log(1 - p);
        ++n;
    }
    return n > 0 ? sum / static_cast<double>(n) : 0;
}

// A stronger shape is worth more than a weaker one, and no point's feature is worth less than
// nothing (the search ranks points by value).
bool allowed(const Params& w) {
    for (int t = W_BLOCK2; t <= W_FIVE; ++t) {
        if (w[t] <= w[t - 1]) {
            return false;
        }
    }
    for (int t = 0; t < WEIGHT_TERMS; ++t) {
        if (w[t] < 0) {
            return false;
        }
    }
    return w[W_ONE] > 0 && w[SHARE] >= 100 && w[SHARE] <= 300;
}

double fit_scale(const Samples& s, const std::vector<double>& e) {
    double lo = 10, hi = 20000;
    for (int i = 0; i < 100; ++i) {
        const double a = lo + (hi - lo) / 3;
        const double b = hi - (hi - lo) / 3;
        if (log_loss(s, e, a, false) < log_loss(s, e, b, false)) {
            hi = b;
        } else {
            lo = a;
        }
    }
    return (lo + hi) / 2;
}

int fit(const std::vector<Game>& games) {
    const Samples s = samples_of(games);
    const auto held = static_cast<std::size_t>(std::count(s.held_out.begin(), s.held_out.end(), 1));
    std::printf("%zu games, %zu quiet positions (%zu held out)\n", games.size(), s.size(), held);
    Params w{};
    std::copy(POINT_WEIGHTS.begin(), POINT_WEIGHTS.end(), w.begin());
    std::copy(THREAT_WEIGHTS.begin(), THREAT_WEIGHTS.end(), w.begin() + WEIGHT_TERMS);
    w[SHARE] = MOVER_SHARE;
    const Params start = w;
    std::vector<double> e = evaluations(s, w);
    const double k = fit_scale(s, e);
    const double start_held = log_loss(s, e, k, true);
    double best = log_loss(s, e, k, false);
    std::printf("K %.1f; log-loss of the weights played: %.5f (held out %.5f)\n", k, best, start_held);
    std::vector<int> trained(std::begin(TRAINED), std::end(TRAINED));
    for (int t = 0; t < THREAT_TERMS; ++t) {
        trained.push_back(WEIGHT_TERMS + t);
    }
    trained.push_back(SHARE);
    Params step{};
    for (int t : trained) {
        step[t] = std::max(4, std::abs(w[t]) / 10);
    }
    for (int round = 0; round < 2000; ++round) {
        bool improved = false;
        bool coarse = false;
        for (int t : trained) {
            bool moved = false;
            const std::vector<double> d = derivative(s, w, t);
            for (int sign : {+1, -1}) {
                Params trial = w;
                trial[t] += sign * step[t];
                if (!allowed(trial)) {
                    continue;
                }
                const double loss = log_loss(s, e, k, false, &d, sign * step[t]);
                if (loss < best - 1e-9) {
                    best = loss;
                    for (std::size_t i = 0; i < e.size(); ++i) {
                        e[i] += d[i] * sign * step[t];
                    }
                    w = trial;
                    moved = true;
                    break;
                }
            }
            step[t] = moved ? std::min(step[t] * 2, std::max(4, std::abs(w[t]) / 2)) : std::max(1, step[t] / 2);
            improved = improved || moved;
            coarse = coarse || step[t] > 1;
        }
        if (!improved && !coarse) {
            break;
        }
    }
    std::printf("log-loss of the fitted weights: %.5f (held out %.5f)\n", best, log_loss(s, e, k, true));
    for (int i = 0; i < PARAMS; ++i) {
        std::printf("  %-14s %5d -> %5d\n", PARAM_NAMES[i], start[i], w[i]);
    }
    std::printf("inline constexpr PointWeights TRAINED_WEIGHTS{");
    for (int i = 0; i < WEIGHT_TERMS; ++i) {
        std::printf("%s%d", i > 0 ? ", " : "", w[i]);
    }
    std::printf("};\ninline constexpr ThreatWeights TRAINED_THREAT_WEIGHTS{");
    for (int i = 0; i < THREAT_TERMS; ++i) {
        std::printf("%s%d", i > 0 ? ", " : "", w[WEIGHT_TERMS + i]);
    }
    std::printf("};\ninline constexpr int MOVER_SHARE = %d;\n", w[SHARE]);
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
        std::vector<Game> games;
        for (int i = 2; i < argc; ++i) {
            read_games(argv[i], games);
        }
        return fit(games);
    }
    if (argc > 1 && (std::strcmp(argv[1], "play") == 0 || std::strcmp(argv[1], "fit") == 0)) {
        std::fprintf(stderr, "engine_tune: play GAMES NODES THREADS FILE [FIRST] | fit FILE... | [GAMES [NODES [THREADS]]]\n");
        return 2;
    }
    const int games = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
    const char* nodes = argc > 2 ? argv[2] : "30000";
    const int threads = argc > 3 ? std::clamp(std::atoi(argv[3]), 1, 64) : 6;
    return fit(play_games(0, games, node_list(nodes), threads));
}
