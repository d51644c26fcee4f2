// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#include "engine/search.h"

#include <algorithm>

#include "engine/eval_weights.h"

namespace {

constexpr int INF = 30000;

int to_table(int score, int ply) {
    return score > PROVEN_SCORE ? score + ply : score < -PROVEN_SCORE ? score - ply : score;
}

int from_table(int score, int ply) {
    return score > PROVEN_SCORE ? score - ply : score < -PROVEN_SCORE ? score + ply : score;
}

// How many of the ranked moves a quiet node tries: wide near the root, narrower below.
int width_at(int ply) { return std::max(7, 20 - 2 * ply); }

// Own threats first, then the points the opponent wants most.
int priority(const Position& pos, int p, int side) {
    return pos.value(p, side) * 20 + pos.value(p, opponent_of(side)) * 17;
}

}  // namespace

std::vector<int> root_candidates(const Position& pos, int side) {
    const int other = opponent_of(side);
    std::vector<int> out;
    if (pos.count(other, T_FIVE) > 0) {
        // A block black may not play leaves nothing to stop the five: any allowed move will do.
        if (const int block = pos.find(other, T_FIVE); pos.allowed(block, side)) {
            out.push_back(block);
            return out;
        }
    }
    const bool defend = pos.count(other, T_FLEX4) > 0 && pos.count(other, T_FIVE) == 0;
    for (int p = 0; p < pos.cells(); ++p) {
        if (!pos.empty(p)) {
            continue;
        }
        if ((defend ? (pos.threat(p, other) >= T_BLOCK4 || pos.threat(p, side) >= T_BLOCK4)
                    : pos.near_stone(p)) &&
            pos.allowed(p, side)) {
            out.push_back(p);
        }
    }
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
        return priority(pos, a, side) > priority(pos, b, side);
    });
    return out;
}

Searcher::Searcher(SearchShared& shared, const Position& root, int side,
                   std::vector<int> root_moves, bool main_thread)
    : shared_(shared), pos_(root), side_(side), main_(main_thread),
      root_moves_(std::move(root_moves)), root_scores_(root_moves_.size(), 0) {
    for (auto& buffer : move_buffers_) {
        buffer.reserve(pos_.cells());
    }
}

bool Searcher::aborted() {
    if (aborted_) {
        return true;
    }
    if (main_ && shared_.max_nodes != 0 && nodes_ >= shared_.max_nodes) {
        aborted_ = true;
    } else if ((nodes_ & 1023) == 0) {
        const auto now = std::chrono::steady_clock::now();
        aborted_ = shared_.stop->load(std::memory_order_relaxed) ||
                   shared_.halt.load(std::memory_order_relaxed) || (shared_.timed && now >= shared_.deadline) ||
                   (main_ && shared_.targeted && completed_depth_ > 0 &&
                    now >= (unsettled_ ? shared_.late_target : shared_.target));
    }
    return aborted_;
}

int Searcher::evaluate(int side) const {
    return std::clamp(evaluate_position(pos_, side), -PROVEN_SCORE + 1, PROVEN_SCORE - 1);
}

// A four-three wins once the four is blocked, as long as the three can still become an open
// four. Under renju black's three may not: its straight-four point may be forbidden, and then the
// four-three is a four alone. The lines alone cannot tell, so black's are played out here.
bool Searcher::four_three_wins(int side) {
    if (pos_.rule() != Rule::renju || side != BLACK_STONE) {
        return true;
    }
    for (int p = 0; p < pos_.cells(); ++p) {
        if (pos_.empty(p) && pos_.threat(p, side) == T_FOUR3) {
            pos_.play(p, side);
            const bool open_four_next = pos_.count(side, T_FLEX4) > 0;
            pos_.undo();
            if (open_four_next) {
                return true;
            }
        }
    }
    return false;
}

bool Searcher::generate(int side, int ply, int table_move, std::vector<Scored>& out) const {
    const int other = opponent_of(side);
    out.clear();
    if (pos_.count(other, T_FIVE) > 0) {
        // No move at all when black may not block: the five comes next.
        if (const int block = pos_.find(other, T_FIVE, pos_.moves().empty() ? -1 : pos_.moves().back());
            pos_.allowed(block, side)) {
            out.push_back({block, 0});
        }
        return true;
    }
    const bool defend = pos_.count(other, T_FLEX4) > 0;
    const int color = side - 1;
    for (int p = 0; p < pos_.cells(); ++p) {
        if (!pos_.empty(p)) {
            continue;
        }
        if (defend ? (pos_.threat(p, other) < T_BLOCK4 && pos_.threat(p, side) < T_BLOCK4)
                   : !pos_.near_stone(p)) {
            continue;
        }
        if (!pos_.plainly_allowed(p, side)) {
            continue;
        }
        int key = priority(pos_, p, side) + std::min(history_[color][p] >> 4, 400);
        if (p == table_move) {
            key += 1 << 28;
        } else if (p == killers_[ply][0]) {
            key += 600;
        } else if (p == killers_[ply][1]) {
            key += 500;
        }
        out.push_back({p, key});
    }
    const auto better = [](const Scored& a, const Scored& b) {
        return a.key != b.key ? a.key > b.key : a.point < b.point;
    };
    if (!defend && static_cast<int>(out.size()) > width_at(ply)) {
        std::partial_sort(out.begin(), out.begin() + width_at(ply), out.end(), better);
        out.resize(width_at(ply));
    } else {
        std::sort(out.begin(), out.end(), better);
    }
    return defend;
}

void Searcher::remember_cut(int side, int ply, int move, int depth) {
    if (killers_[ply][0] != move) {
        killers_[ply][1] = killers_[ply][0];
        killers_[ply][0] = move;
    }
    history_[side - 1][move] += depth * depth;
}

int Searcher::search(int depth, int alpha, int beta, int ply, int side, bool pv_node) {
    pv_length_[ply] = ply;
    if (aborted()) {
        return 0;
    }
    ++nodes_;
    const int other = opponent_of(side);
    if (pos_.count(side, T_FIVE) > 0) {
        return WIN_SCORE - ply;
    }
    if (pos_.count(other, T_FIVE) >= 2) {
        return -(WIN_SCORE - ply - 1);
    }
    const bool forced = pos_.count(other, T_FIVE) == 1;
    if (!forced) {
        if (pos_.count(side, T_FLEX4) > 0) {
            return WIN_SCORE - ply - 2;
        }
        if (pos_.count(side, T_FOUR3) > 0 && pos_.fours(other) == 0 && four_three_wins(side)) {
            return WIN_SCORE - ply - 4;
        }
    }
    if (pos_.empties() == 0) {
        return 0;
    }
    if (ply >= MAX_PLY || (depth <= 0 && !forced)) {
        return evaluate(side);
    }

    const std::uint64_t key = pos_.hash() ^ (side == BLACK_STONE ? 0 : 0xF0F0F0F0F0F0F0F0ULL);
    TranspositionTable::Entry entry;
    int table_move = -1;
    if (shared_.table->probe(key, entry)) {
        table_move = entry.move >= 0 && pos_.empty(entry.move) ? entry.move : -1;
        const int score = from_table(entry.score, ply);
        if (!pv_node && entry.depth >= depth &&
            (entry.bound == TranspositionTable::EXACT ||
             (entry.bound == TranspositionTable::LOWER && score >= beta) ||
             (entry.bound == TranspositionTable::UPPER && score <= alpha))) {
            return score;
        }
    }

    std::vector<Scored>& moves = move_buffers_[ply];
    const bool defending = generate(side, ply, table_move, moves);
    if (moves.empty() && defending) {
        // Only black under renju meets this: every block of the five, or every answer to the open
        // three, is a point it may not play. The five comes next, or the open four after it.
        return forced ? -(WIN_SCORE - ply - 1) : -(WIN_SCORE - ply - 3);
    }
    const int original_alpha = alpha;
    int best = -INF;
    int best_move = -1;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const int m = moves[i].point;
        const bool quiet = pos_.threat(m, side) < T_FLEX3 && pos_.threat(m, other) < T_FLEX3;
        // A threat with three answers or fewer costs no depth, so the tree follows the
        // opponent's threes as far as it follows his fours.
        const int new_depth = forced || (defending && moves.size() <= 3) ? depth : depth - 1;
        const int reduction = (!forced && !defending && depth >= 3 && i >= 3 && quiet) ? 1 : 0;
        pos_.play(m, side);
        int score;
        if (i == 0) {
            score = -search(new_depth, -beta, -alpha, ply + 1, other, pv_node);
        } else {
            score = -search(new_depth - reduction, -alpha - 1, -alpha, ply + 1, other, false);
            if (score > alpha && (reduction > 0 || (pv_node && score < beta))) {
                score = -search(new_depth, -beta, -alpha, ply + 1, other, pv_node);
            }
        }
        pos_.undo();
        if (aborted_) {
            return 0;
        }
        if (score > best) {
            best = score;
            best_move = m;
            if (score > alpha) {
                alpha = score;
                pv_[ply][ply] = m;
                for (int j = ply + 1; j < pv_length_[ply + 1]; ++j) {
                    pv_[ply][j] = pv_[ply + 1][j];
                }
                pv_length_[ply] = std::max(pv_length_[ply + 1], ply + 1);
                if (alpha >= beta) {
                    remember_cut(side, ply, m, depth);
                    break;
                }
            }
        }
    }
    if (best_move < 0) {
        return evaluate(side);
    }
    const auto bound = best >= beta                ? TranspositionTable::LOWER
                       : best > original_alpha     ? TranspositionTable::EXACT
                                                   : TranspositionTable::UPPER;
    shared_.table->store(key, to_table(best, ply), std::max(depth, 0), bound, best_move);
    return best;
}

void Searcher::run(int first_depth, int max_depth) {
    const int other = opponent_of(side_);
    if (root_moves_.empty()) {
        return;
    }
    for (int depth = first_depth; depth <= max_depth; ++depth) {
        int alpha = -INF;
        const int beta = INF;
        int iteration_best = -1;
        int iteration_score = -INF;
        for (std::size_t i = 0; i < root_moves_.size(); ++i) {
            const int m = root_moves_[i];
            pv_length_[0] = 0;
            pos_.play(m, side_);
            int score;
            if (i == 0) {
                score = -search(depth - 1, -beta, -alpha, 1, other, true);
            } else {
                score = -search(depth - 1, -alpha - 1, -alpha, 1, other, false);
                if (score > alpha && !aborted_) {
                    score = -search(depth - 1, -beta, -alpha, 1, other, true);
                }
            }
            pos_.undo();
            if (aborted_) {
                break;
            }
            root_scores_[i] = score;
            if (score > iteration_score && i > 0) {
                unsettled_ = true;  // a new best move: worth the time to finish the iteration
            }
            if (score > iteration_score) {
                iteration_score = score;
                iteration_best = m;
                alpha = std::max(alpha, score);
                pv_line_.assign(1, m);
                for (int j = 1; j < pv_length_[1]; ++j) {
                    pv_line_.push_back(pv_[1][j]);
                }
            }
        }
        if (aborted_) {
            if (iteration_best >= 0) {
                best_move_ = iteration_best;
                best_score_ = iteration_score;
            }
            break;
        }
        // A new best move, or a score that fell, says the position is not yet understood.
        // Scores of odd and even depths differ by the mover's edge, so a fall is measured
        // against the iteration two before.
        unsettled_ = completed_depth_ > 0 &&
                     (iteration_best != best_move_ ||
                      (completed_depth_ > 1 && iteration_score < score_two_back_ - 30));
        score_two_back_ = best_score_;
        best_move_ = iteration_best;
        best_score_ = iteration_score;
        completed_depth_ = depth;
        std::vector<std::size_t> order(root_moves_.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return root_scores_[a] > root_scores_[b];
        });
        std::vector<int> moves;
        std::vector<int> scores;
        for (std::size_t i : order) {
            moves.push_back(root_moves_[i]);
            scores.push_back(root_scores_[i]);
        }
        root_moves_ = std::move(moves);
        root_scores_ = std::move(scores);
        if (best_score_ > PROVEN_SCORE || best_score_ < -PROVEN_SCORE) {
            break;
        }
        if (main_ && shared_.targeted &&
            std::chrono::steady_clock::now() >= (unsettled_ ? shared_.late_target : shared_.target)) {
            break;
        }
    }
}
