// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#include "engine/threats.h"

#include <algorithm>

namespace {

constexpr std::size_t FAILURE_SLOTS = std::size_t{1} << 16;
constexpr int MAX_VCF_DEPTH = 40;
constexpr std::uint64_t VCF_SALT = 0x9D1C3A0B5E7F2468ULL;

void prepend(std::vector<int>& line, std::initializer_list<int> moves) {
    line.insert(line.begin(), moves.begin(), moves.end());
}

int threat_rank(const Position& pos, int p, int color) {
    return pos.threat(p, color) * 100000 + pos.value(p, color) * 2 + pos.value(p, opponent_of(color));
}

void sort_by_rank(const Position& pos, int color, std::vector<int>& moves) {
    std::stable_sort(moves.begin(), moves.end(), [&](int a, int b) {
        return threat_rank(pos, a, color) > threat_rank(pos, b, color);
    });
}

// A move for `color` where none of its moves matters any more (black under renju, whose only
// answers are points it may not play): the allowed point it values most, or -1. It only fills
// the winning line in.
int any_allowed_move(const Position& pos, int color) {
    int best = -1;
    for (int p = 0; p < pos.cells(); ++p) {
        if (pos.empty(p) && pos.plainly_allowed(p, color) && (best < 0 || pos.value(p, color) > pos.value(best, color))) {
            best = p;
        }
    }
    return best;
}

// The line of a win where the defender cannot stop a five at `five`: its move anywhere, then the
// five.
std::vector<int> unstoppable(const Position& pos, int defender, int five) {
    const int reply = any_allowed_move(pos, defender);
    return reply < 0 || reply == five ? std::vector<int>{five} : std::vector<int>{reply, five};
}

}  // namespace

void four_moves(const Position& pos, int color, std::vector<int>& out) {
    out.clear();
    if (pos.fours(color) == 0) {
        return;
    }
    for (int p = 0; p < pos.cells(); ++p) {
        if (pos.empty(p) && pos.threat(p, color) >= T_BLOCK4) {
            out.push_back(p);
        }
    }
    sort_by_rank(pos, color, out);
}

ThreatSearch::ThreatSearch() : failures_(FAILURE_SLOTS) {}

void ThreatSearch::set_budget(std::uint64_t max_nodes, const std::atomic<bool>* stop,
                              std::chrono::steady_clock::time_point deadline) {
    deadline_ = deadline;
    nodes_ = 0;
    max_nodes_ = max_nodes;
    stop_ = stop;
    exhausted_ = false;
}

void ThreatSearch::clear_memory() { std::fill(failures_.begin(), failures_.end(), Failure{}); }

bool ThreatSearch::spend() {
    ++nodes_;
    if (max_nodes_ != 0 && nodes_ > max_nodes_) {
        exhausted_ = true;
    } else if ((nodes_ & 255) == 1) {
        exhausted_ = (stop_ != nullptr && stop_->load(std::memory_order_relaxed)) ||
                     (deadline_ != std::chrono::steady_clock::time_point{} &&
                      std::chrono::steady_clock::now() >= deadline_);
    }
    return !exhausted_;
}

bool ThreatSearch::known_failure(std::uint64_t key, int depth) const {
    const Failure& f = failures_[key & (FAILURE_SLOTS - 1)];
    return f.key == key && f.depth >= depth;
}

void ThreatSearch::remember_failure(std::uint64_t key, int depth) {
    if (!exhausted_) {
        failures_[key & (FAILURE_SLOTS - 1)] = Failure{key, depth};
    }
}

bool ThreatSearch::vcf(Position& pos, int attacker, std::vector<int>& line) {
    line.clear();
    exhausted_ = false;
    return vcf_attack(pos, attacker, MAX_VCF_DEPTH, line);
}

bool ThreatSearch::vct(Position& pos, int attacker, int depth, std::vector<int>& line) {
    line.clear();
    exhausted_ = false;
    return vct_attack(pos, attacker, depth, line);
}

bool ThreatSearch::vcf_attack(Position& pos, int a, int depth, std::vector<int>& line) {
    const int d = opponent_of(a);
    const int last = pos.moves().empty() ? -1 : pos.moves().back();
    if (pos.count(a, T_FIVE) > 0) {
        line = {pos.find(a, T_FIVE, last)};
        return true;
    }
    if (depth <= 0 || !spend()) {
        return false;
    }
    const std::uint64_t key = pos.hash() ^ (a == BLACK_STONE ? VCF_SALT : ~VCF_SALT);
    if (known_failure(key, 1000)) {
        return false;
    }
    std::vector<int> moves;
    if (pos.count(d, T_FIVE) > 0) {
        // the defender threatens five: only a block that is itself a four keeps the attack going
        const int block = pos.find(d, T_FIVE, last);
        if (pos.count(d, T_FIVE) > 1 || pos.threat(block, a) < T_BLOCK4) {
            return false;
        }
        moves.push_back(block);
    } else {
        four_moves(pos, a, moves);
    }
    for (int m : moves) {
        pos.play(m, a);
        bool won = false;
        if (pos.count(a, T_FIVE) >= 2) {
            const int block = pos.find(a, T_FIVE, m);
            pos.play(block, d);
            line = {pos.find(a, T_FIVE, m)};
            pos.undo();
            prepend(line, {m, block});
            won = true;
        } else if (const int block = pos.find(a, T_FIVE, m); !pos.allowed(block, d)) {
            // a four that black may not block under renju is as good as five
            line = unstoppable(pos, d, block);
            prepend(line, {m});
            won = true;
        } else {
            pos.play(block, d);
            if (vcf_attack(pos, a, depth - 1, line)) {
                prepend(line, {m, block});
                won = true;
            }
            pos.undo();
        }
        pos.undo();
        if (won) {
            return true;
        }
        if (exhausted_) {
            return false;
        }
    }
    remember_failure(key, 1000);
    return false;
}

bool ThreatSearch::vct_attack(Position& pos, int a, int depth, std::vector<int>& line) {
    const int d = opponent_of(a);
    const int last = pos.moves().empty() ? -1 : pos.moves().back();
    if (pos.count(a, T_FIVE) > 0) {
        line = {pos.find(a, T_FIVE, last)};
        return true;
    }
    if (pos.count(d, T_FIVE) > 0) {
        // forced to block; the attack goes on only while a threat of ours still stands
        const int block = pos.find(d, T_FIVE, last);
        if (pos.count(d, T_FIVE) > 1 || !pos.allowed(block, a) || !spend()) {
            return false;
        }
        pos.play(block, a);
        bool won = false;
        if (pos.count(a, T_FIVE) > 0 || pos.count(a, T_FLEX4) > 0) {
            won = vct_defend(pos, a, depth, line);
        }
        pos.undo();
        if (won) {
            prepend(line, {block});
        }
        return won;
    }
    if (pos.count(a, T_FLEX4) > 0) {
        const int m = pos.find(a, T_FLEX4, last);
        pos.play(m, a);
        const int block = pos.find(a, T_FIVE, m);
        pos.play(block, d);
        line = {m, block, pos.find(a, T_FIVE, m)};
        pos.undo();
        pos.undo();
        return true;
    }
    if (depth <= 0) {
        return vcf_attack(pos, a, MAX_VCF_DEPTH, line);
    }
    if (!spend()) {
        return false;
    }
    const std::uint64_t key = pos.hash() ^ (a == BLACK_STONE ? ~VCF_SALT : VCF_SALT) ^ 0x1234567ULL;
    if (known_failure(key, depth)) {
        return false;
    }
    // Threes are too slow while the defender has an open three of his own.
    const bool threes = pos.count(d, T_FLEX4) == 0;
    std::vector<int> moves;
    for (int p = 0; p < pos.cells(); ++p) {
        if (!pos.empty(p)) {
            continue;
        }
        const Threat t = pos.threat(p, a);
        if (t >= T_BLOCK4 || (threes && (t == T_FLEX3 || t == T_THREE3))) {
            moves.push_back(p);
        }
    }
    sort_by_rank(pos, a, moves);
    const bool renju_black = pos.rule() == Rule::renju && a == BLACK_STONE;
    for (int m : moves) {
        const bool three = renju_black && pos.threat(m, a) < T_BLOCK4;
        pos.play(m, a);
        if (three && pos.count(a, T_FLEX4) == 0) {
            // Black's three whose every straight-four point is forbidden under renju threatens
            // nothing: white need not answer it.
            pos.undo();
            continue;
        }
        const bool won = vct_defend(pos, a, depth, line);
        pos.undo();
        if (won) {
            prepend(line, {m});
            return true;
        }
        if (exhausted_) {
            return false;
        }
    }
    remember_failure(key, depth);
    return false;
}

bool ThreatSearch::vct_defend(Position& pos, int a, int depth, std::vector<int>& line) {
    const int d = opponent_of(a);
    const int last = pos.moves().back();
    if (pos.count(d, T_FIVE) > 0 || !spend()) {
        return false;
    }
    std::vector<int> moves;
    if (pos.count(a, T_FIVE) >= 2) {
        const int block = pos.find(a, T_FIVE, last);
        pos.play(block, d);
        line = {block, pos.find(a, T_FIVE, last)};
        pos.undo();
        return true;
    }
    bool refused = false;  // an answer black may not play was left out
    if (pos.count(a, T_FIVE) == 1) {
        if (const int block = pos.find(a, T_FIVE, last); pos.allowed(block, d)) {
            moves.push_back(block);
        } else {
            line = unstoppable(pos, d, block);
            return true;
        }
    } else {
        // Every answer to a three lies on a point where the attacker would make a four; the
        // defender may also answer with a four of his own.
        for (int p = 0; p < pos.cells(); ++p) {
            if (pos.empty(p) && (pos.threat(p, a) >= T_BLOCK4 || pos.threat(p, d) >= T_BLOCK4)) {
                if (pos.allowed(p, d)) {
                    moves.push_back(p);
                } else {
                    refused = true;
                }
            }
        }
        sort_by_rank(pos, d, moves);
    }
    if (moves.empty() && refused) {
        // Black cannot stop the three: any move of his, and the attack goes on.
        const int reply = any_allowed_move(pos, d);
        if (reply < 0) {
            return false;
        }
        pos.play(reply, d);
        std::vector<int> sub;
        const bool won = vct_attack(pos, a, depth - 1, sub);
        pos.undo();
        if (won) {
            line = sub;
            line.insert(line.begin(), reply);
        }
        return won;
    }
    std::vector<int> best;
    for (int m : moves) {
        pos.play(m, d);
        std::vector<int> sub;
        const bool won = vct_attack(pos, a, depth - 1, sub);
        pos.undo();
        if (!won) {
            return false;
        }
        if (sub.size() + 1 > best.size()) {
            best = sub;
            best.insert(best.begin(), m);
        }
    }
    line = best;
    return !moves.empty();
}
