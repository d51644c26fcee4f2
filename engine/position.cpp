// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#include "engine/position.h"

#include <memory>

// The neighbours and Zobrist keys of one board size.
struct PositionGeometry {
    // neighbours[p][dir][i]: the point at offset i - 4 (i < 4), i - 3 (4 <= i < 8), -5 (i = 8)
    // or 5 (i = 9), or -1; a narrow key's cells come first, in the order the loops walk them.
    std::array<std::array<std::array<int, WIDE_LINE_CELLS>, 4>, Position::MAX_CELLS> neighbours{};
    std::array<std::array<std::uint64_t, 2>, Position::MAX_CELLS> zobrist{};
    // The points of the box within two cells of each point, on the board, and how many.
    std::array<std::array<std::int16_t, 25>, Position::MAX_CELLS> box{};
    std::array<std::uint8_t, Position::MAX_CELLS> box_size{};
};

namespace {

constexpr int offset_of(int i) { return i < 4 ? i - 4 : i < 8 ? i - 3 : i == 8 ? -WIDE_REACH : WIDE_REACH; }

constexpr int SIZES = MAX_ENGINE_BOARD - MIN_ENGINE_BOARD + 1;

struct Geometries {
    std::array<std::array<std::array<std::uint64_t, 2>, MAX_ENGINE_BOARD>, MAX_ENGINE_BOARD> keys{};  // [y][x]
    std::array<std::unique_ptr<PositionGeometry>, SIZES> by_size;

    Geometries() {
        // splitmix64 from a fixed seed: the same keys on every machine and every run. The points
        // of the 15 x 15 board take the first keys, in its order, so its keys never change.
        std::uint64_t state = 0x5A454C4D4F5241ULL;
        const auto next = [&state] {
            state += 0x9E3779B97F4A7C15ULL;
            std::uint64_t z = state;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            return z ^ (z >> 31);
        };
        for (const bool inner : {true, false}) {
            for (int y = 0; y < MAX_ENGINE_BOARD; ++y) {
                for (int x = 0; x < MAX_ENGINE_BOARD; ++x) {
                    if ((x < BOARD_SIZE && y < BOARD_SIZE) == inner) {
                        for (auto& key : keys[y][x]) key = next();
                    }
                }
            }
        }
        for (int size = MIN_ENGINE_BOARD; size <= MAX_ENGINE_BOARD; ++size) {
            auto g = std::make_unique<PositionGeometry>();
            for (int p = 0; p < size * size; ++p) {
                const int px = p % size;
                const int py = p / size;
                for (int d = 0; d < 4; ++d) {
                    for (int i = 0; i < WIDE_LINE_CELLS; ++i) {
                        const int offset = offset_of(i);
                        const int x = px + DIRECTIONS[d][0] * offset;
                        const int y = py + DIRECTIONS[d][1] * offset;
                        const bool inside = x >= 0 && y >= 0 && x < size && y < size;
                        g->neighbours[p][d][i] = inside ? y * size + x : -1;
                    }
                }
                g->zobrist[p] = keys[py][px];
                for (int y = py - 2; y <= py + 2; ++y) {
                    for (int x = px - 2; x <= px + 2; ++x) {
                        if (x >= 0 && y >= 0 && x < size && y < size) {
                            g->box[p][g->box_size[p]++] = static_cast<std::int16_t>(y * size + x);
                        }
                    }
                }
            }
            by_size[size - MIN_ENGINE_BOARD] = std::move(g);
        }
    }
};

// Never destroyed, as the line tables are: a search thread may outlive the static destructors.
const Geometries& geometries() {
    static const Geometries* const built = new Geometries();
    return *built;
}

const PositionGeometry& geometry_of(int size) { return *geometries().by_size[size - MIN_ENGINE_BOARD]; }

int clamp_size(int size) { return size < MIN_ENGINE_BOARD ? MIN_ENGINE_BOARD : size > MAX_ENGINE_BOARD ? MAX_ENGINE_BOARD : size; }

// Keeps the keys of the three rules apart wherever positions of different rules could meet (the
// transposition table, the threat search's memory); free-style's keys stay as they always were.
std::uint64_t rule_salt(Rule rule) {
    switch (rule) {
        case Rule::standard:
            return 0x5354414E44415244ULL;
        case Rule::renju:
            return 0x52454E4A5552554CULL;
        case Rule::free_style:
            break;
    }
    return 0;
}

// The same for the board sizes: the same stones near an edge are another position on another
// size. The 15 x 15 board's keys stay as they always were.
std::uint64_t size_salt(int size) {
    return size == BOARD_SIZE ? 0 : 0x53495A4500000000ULL ^ (static_cast<std::uint64_t>(size) * 0x9E3779B97F4A7C15ULL);
}

}  // namespace

std::uint64_t zobrist(int x, int y, int color) { return geometries().keys[y][x][color - 1]; }

int Position::step(int point, int dir, int steps) const {
    if (steps == 0) {
        return point;
    }
    if (steps < -4 || steps > 4) {
        const int x = x_of(point) + DIRECTIONS[dir][0] * steps;
        const int y = y_of(point) + DIRECTIONS[dir][1] * steps;
        return contains(x, y) ? point_at(x, y) : -1;
    }
    return geometry_->neighbours[point][dir][steps < 0 ? steps + 4 : steps + 3];
}

Position::Position(Rule rule, int size)
    : rule_(rule), renju_(rule == Rule::renju), line_cells_(2 * line_reach(rule)),
      black_shapes_(shape_table(BLACK_STONE, rule)), white_shapes_(shape_table(WHITE_STONE, rule)),
      renju_lines_(rule == Rule::renju ? renju_line_table() : nullptr), points_(point_table()) {
    reset(size);
}

void Position::classify(int point) {
    const auto& s = shapes_[point];
    for (int c = 0; c < 2; ++c) {
        classes_[point][c] =
            points_[((s[0][c] * SHAPE_COUNT + s[1][c]) * SHAPE_COUNT + s[2][c]) * SHAPE_COUNT + s[3][c]];
    }
    if (renju_) {
        const auto& l = black_lines_[point];
        if (const Foul foul = renju_foul(l[0], l[1], l[2], l[3]); foul != FOUL_NONE) {
            classes_[point][0] = PointClass{.threat = T_NONE, .foul = foul, .value = 0};
        }
    }
}

Board Position::board() const {
    Board board{};
    for (int y = 0; y < BOARD_SIZE && y < size_; ++y) {
        for (int x = 0; x < BOARD_SIZE && x < size_; ++x) {
            board[y][x] = cells_[point_at(x, y)];
        }
    }
    return board;
}

bool Position::exactly_allowed(int point) const {
    return size_ == BOARD_SIZE && !forbidden(board(), Point{x_of(point), y_of(point)}, rule_);
}

void Position::reset(int size) {
    size_ = clamp_size(size);
    cell_count_ = size_ * size_;
    geometry_ = &geometry_of(size_);
    const PositionGeometry& g = *geometry_;
    cells_.fill(EMPTY);
    near_.fill(0);
    counts_ = {};
    totals_ = {};
    moves_.clear();
    hash_ = rule_salt(rule_) ^ size_salt(size_);
    stones_ = 0;
    empties_ = cell_count_;
    for (int p = 0; p < cell_count_; ++p) {
        for (int d = 0; d < 4; ++d) {
            std::uint32_t key = 0;
            for (int i = 0; i < line_cells_; ++i) {
                if (g.neighbours[p][d][i] < 0) {
                    key |= static_cast<std::uint32_t>(BLOCKED) << key_shift(offset_of(i));
                }
            }
            keys_[p][d] = key;
            shapes_[p][d][0] = black_shapes_[key];
            shapes_[p][d][1] = white_shapes_[key];
            black_lines_[p][d] = renju_ ? renju_lines_[key] : 0;
        }
        classify(p);
        account(p, +1);
    }
}

void Position::load(const Board& board) {
    reset(BOARD_SIZE);
    for (int y = 0; y < BOARD_SIZE; ++y) {
        for (int x = 0; x < BOARD_SIZE; ++x) {
            const int v = board[y][x];
            if (v != EMPTY) {
                play(point_at(x, y), v == BLACK_STONE || v == WHITE_STONE ? v : BLOCKED);
            }
        }
    }
    moves_.clear();
}

void Position::load(const SizedBoard& board) {
    reset(board.size());
    for (int y = 0; y < size_; ++y) {
        for (int x = 0; x < size_; ++x) {
            const int v = board.at(x, y);
            if (v != EMPTY) {
                play(point_at(x, y), v == BLACK_STONE || v == WHITE_STONE ? v : BLOCKED);
            }
        }
    }
    moves_.clear();
}

void Position::account(int point, int sign) {
    for (int c = 0; c < 2; ++c) {
        counts_[c][classes_[point][c].threat] += sign;
        totals_[c] += sign * classes_[point][c].value;
    }
}

void Position::refresh(int point, int dir) {
    const std::uint32_t key = keys_[point][dir];
    shapes_[point][dir][0] = black_shapes_[key];
    shapes_[point][dir][1] = white_shapes_[key];
    if (renju_) {
        black_lines_[point][dir] = renju_lines_[key];
    }
    if (cells_[point] != EMPTY) {
        return;
    }
    account(point, -1);
    classify(point);
    account(point, +1);
}

void Position::play(int point, int color) {
    const PositionGeometry& g = *geometry_;
    account(point, -1);
    cells_[point] = static_cast<std::uint8_t>(color);
    if (color != BLOCKED) {
        hash_ ^= g.zobrist[point][color - 1];
        ++stones_;
    }
    --empties_;
    moves_.push_back(point);
    mark(point, color, +1);
}

void Position::mark(int point, int cell, int sign) {
    const PositionGeometry& g = *geometry_;
    for (int d = 0; d < 4; ++d) {
        for (int i = 0; i < line_cells_; ++i) {
            const int q = g.neighbours[point][d][i];
            if (q >= 0) {
                const int shift = key_shift(-offset_of(i));
                keys_[q][d] = (keys_[q][d] & ~(std::uint32_t{3} << shift)) | (static_cast<std::uint32_t>(cell) << shift);
                refresh(q, d);
            }
        }
    }
    for (int i = 0; i < g.box_size[point]; ++i) {
        const int q = g.box[point][i];
        near_[q] = static_cast<std::uint8_t>(near_[q] + sign);
    }
}

void Position::undo() {
    const PositionGeometry& g = *geometry_;
    const int point = moves_.back();
    moves_.pop_back();
    const int color = cells_[point];
    mark(point, EMPTY, -1);
    if (color != BLOCKED) {
        hash_ ^= g.zobrist[point][color - 1];
        --stones_;
    }
    ++empties_;
    cells_[point] = EMPTY;
    classify(point);
    account(point, +1);
}

int Position::find(int color, Threat wanted, int around) const {
    if (count(color, wanted) == 0) {
        return -1;
    }
    if (around >= 0) {
        const PositionGeometry& g = *geometry_;
        for (int d = 0; d < 4; ++d) {
            for (int i = 0; i < LINE_CELLS; ++i) {
                const int q = g.neighbours[around][d][i];
                if (q >= 0 && cells_[q] == EMPTY && threat(q, color) == wanted) {
                    return q;
                }
            }
        }
    }
    for (int p = 0; p < cell_count_; ++p) {
        if (cells_[p] == EMPTY && threat(p, color) == wanted) {
            return p;
        }
    }
    return -1;
}
