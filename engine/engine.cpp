// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#include "engine/engine.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/position.h"
#include "engine/search.h"
#include "engine/threats.h"
#include "engine/time_plan.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int DEPTH_CAP = 40;
constexpr int VCT_DEPTH = 7;

std::vector<EngineMove> to_moves(const Position& pos, const std::vector<int>& points) {
    std::vector<EngineMove> out;
    out.reserve(points.size());
    for (int p : points) {
        out.push_back(EngineMove{pos.x_of(p), pos.y_of(p)});
    }
    return out;
}

// How much of a search the threat searches may spend beside the tree: a share of a node-limited
// search's nodes, or fixed budgets that fit well inside a second for a time-limited one.
struct ThreatBudgets {
    std::uint64_t vcf = 0;
    std::uint64_t vct = 0;
    std::uint64_t defence = 0;  // all the checks of root moves against the opponent's VCF
};

ThreatBudgets budgets_for(const SearchLimits& limits, bool beside_tree, Rule rule) {
    const bool shallow = limits.max_depth != 0 && limits.max_depth <= 4;
    if (limits.max_nodes == 0) {
        return {100'000, shallow ? 0u : 60'000u, 150'000};
    }
    const std::uint64_t n = limits.max_nodes;
    // On a core of its own the search for threes and fours may take as long as the tree, which
    // waits for it. Under renju each of its nodes settles black's forbidden points and costs about
    // four of the tree's, so it gets a quarter of the nodes there, or the move would take three
    // times as long.
    const std::uint64_t beside = rule == Rule::renju ? n / 4 : n;
    return {std::max<std::uint64_t>(n / 8, 10'000), shallow ? 0 : beside_tree ? beside : n / 8,
            std::max<std::uint64_t>(n / 4, 10'000)};
}


// One search from the root, in the steps SearchEngine::search takes them: the answers that need
// no search, our own continuous fours, our threes and fours (on a thread of their own beside the
// tree, or before it), the root moves and among them the ones that stop the opponent's forced
// win, then the tree. Each step that settles the move gives the result.
class RootSearch {
public:
    RootSearch(TranspositionTable& table, ThreatSearch& threats, ThreatSearch& own_threats,
               const SearchLimits& limits, const std::atomic<bool>& stop, const Position& root,
               Clock::time_point start)
        : table_(table), threats_(threats), own_threats_(own_threats), limits_(limits), stop_(stop),
          root_(root), start_(start) {}
    ~RootSearch() { join_own(); }
    RootSearch(const RootSearch&) = delete;
    RootSearch& operator=(const RootSearch&) = delete;

    SearchResult& finish() {
        result_.elapsed_ms = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count());
        return result_;
    }

    // The move when the position leaves no choice: the centre of an empty board, our five, the
    // block of the opponent's. False when it takes a search; true with no move on a full board.
    bool answer_at_once(const Position& pos, int side) {
        const int other = opponent_of(side);
        if (pos.empties() == 0) {
            return true;
        }
        const int centre = pos.point_at(pos.size() / 2, pos.size() / 2);
        if (pos.stones() == 0 && pos.empty(centre)) {
            result_.move = to_move(centre);
            return true;
        }
        if (pos.count(side, T_FIVE) > 0) {
            const int p = pos.find(side, T_FIVE);
            result_.move = to_move(p);
            result_.forced_win = true;
            result_.win_line = {to_move(p)};
            result_.score = WIN_SCORE - 1;
            result_.depth = 1;
            return true;
        }
        if (pos.count(other, T_FIVE) > 0 && pos.allowed(pos.find(other, T_FIVE), side)) {
            result_.move = to_move(pos.find(other, T_FIVE));
            result_.depth = 1;
            result_.score = pos.count(other, T_FIVE) > 1 ? -(WIN_SCORE - 2) : 0;
            return true;
        }
        return false;
    }

    // A deterministic level starts from nothing, so its move depends on the position alone; the
    // threat searches get their budgets and, with a clock, a third of it at most.
    void plan() {
        deterministic_ = limits_.max_depth != 0 || limits_.max_nodes != 0;
        beside_tree_ = deterministic_ && limits_.threads > 1;
        if (deterministic_) {
            table_.new_generation();
            threats_.clear_memory();
            own_threats_.clear_memory();
        }
        budget_ = budgets_for(limits_, beside_tree_, root_.rule());
        vct_depth_ = limits_.threat_depth > 0 ? std::min(limits_.threat_depth, 20) : VCT_DEPTH;
        const int planned_ms =
            limits_.target_ms > 0 ? std::min(limits_.target_ms, limits_.time_ms) : limits_.time_ms;
        threat_deadline_ = limits_.time_ms > 0 ? start_ + std::chrono::milliseconds(std::max(planned_ms / 3, 1))
                                               : Clock::time_point{};
    }

    // Our victory by continuous fours, as the result.
    bool own_fours_win(Position& pos, int side) {
        threats_.set_budget(budget_.vcf, &stop_, threat_deadline_);
        const bool won = threats_.vcf(pos, side, line_);
        result_.nodes += threats_.nodes();
        return won && !line_.empty() && take_win(line_);
    }

    // Our threes and fours. Beside the tree they run on a thread of their own and halt the tree
    // once they win; whichever finishes first, their answer decides when they find a win, so the
    // move depends on the position alone. Otherwise they run here, first: true when they win.
    bool own_threats_win(Position& pos, int side) {
        if (budget_.vct == 0 || stop_.load()) {
            return false;
        }
        if (beside_tree_) {
            own_search_ = std::thread([this, side, root = pos] {
                Position copy = root;
                own_threats_.set_budget(budget_.vct, &stop_,
                                        limits_.time_ms > 0 ? start_ + std::chrono::milliseconds(limits_.time_ms)
                                                            : Clock::time_point{});
                own_won_ = own_threats_.vct(copy, side, vct_depth_, own_line_) && !own_line_.empty();
                own_nodes_ = own_threats_.nodes();
                if (own_won_) {
                    shared_.halt.store(true);
                }
            });
            return false;
        }
        threats_.set_budget(budget_.vct, &stop_, threat_deadline_);
        const bool won = threats_.vct(pos, side, vct_depth_, line_);
        result_.nodes += threats_.nodes();
        return won && !line_.empty() && take_win(line_);
    }

    // The moves worth searching at the root, all the points the side may play if none stands out.
    static std::vector<int> root_moves(const Position& pos, int side) {
        std::vector<int> moves = root_candidates(pos, side);
        if (moves.empty()) {
            for (int p = 0; p < pos.cells(); ++p) {
                if (pos.empty(p) && pos.allowed(p, side)) {
                    moves.push_back(p);
                }
            }
        }
        return moves;
    }

    // Where the opponent would win by continuous fours (or, at the levels that look for them, by
    // threes and fours), keeps only the moves that stop it, as far as the budget reaches down the
    // ranked moves.
    void keep_defences(Position& pos, int side, std::vector<int>& moves) {
        const int other = opponent_of(side);
        // A three to answer or a four-three to come: the choice of defence decides the game.
        threatened_ = pos.count(other, T_FLEX4) > 0 || pos.count(other, T_FOUR3) > 0;
        if (stop_.load() || opponent_wins(pos, other, budget_.vcf).first <= 0) {
            return;
        }
        threatened_ = true;
        std::vector<int> safe;
        std::uint64_t left = budget_.defence;
        for (int m : moves) {
            const std::uint64_t share = std::max<std::uint64_t>(left / 8, 200);
            if (left < share || stop_.load()) {
                break;
            }
            pos.play(m, side);
            const auto [wins, spent] = opponent_wins(pos, other, share);
            pos.undo();
            left -= std::min(left, spent);
            if (wins < 0) {
                safe.push_back(m);
            }
        }
        if (!safe.empty()) {
            moves = std::move(safe);
        }
    }

    // The one move left, unless our threes and fours beside it won.
    SearchResult& only_move(int move) {
        if (join_own()) {
            take_win(own_line_);
            return finish();
        }
        result_.move = to_move(move);
        result_.depth = 1;
        return finish();
    }

    // The tree over the root moves: the main thread, and its helpers with the clock alone (Lazy
    // SMP); then the win of our threes and fours beside it, if they found one, else the tree's move.
    SearchResult& tree(const Position& pos, int side, const std::vector<int>& moves) {
        share_tree(moves.size());
        const int max_depth = limits_.max_depth > 0 ? std::min(limits_.max_depth, DEPTH_CAP) : DEPTH_CAP;
        Searcher main(shared_, pos, side, moves, true);
        const int helpers = beside_tree_ ? 0 : std::clamp(limits_.threads, 1, MAX_SEARCH_THREADS) - 1;
        std::vector<std::unique_ptr<Searcher>> helper_searchers;
        std::vector<std::thread> helper_threads;
        for (int i = 0; i < helpers; ++i) {
            // Helpers search the same tree a ply apart and share what they learn through the
            // table, so the main thread finds more cut-offs.
            std::vector<int> order = moves;
            if (order.size() > 2) {
                std::rotate(order.begin(), order.begin() + 1 + i % 2, order.begin() + 2 + i % 2);
            }
            helper_searchers.push_back(std::make_unique<Searcher>(shared_, pos, side, order, false));
            Searcher* helper = helper_searchers.back().get();
            helper_threads.emplace_back([helper, i, max_depth] { helper->run(2 + i % 2, max_depth); });
        }
        main.run(1, max_depth);
        shared_.halt.store(true);
        for (std::thread& t : helper_threads) {
            t.join();
        }
        if (join_own()) {
            take_win(own_line_);
            return finish();
        }
        const int best = main.best_move() >= 0 ? main.best_move() : moves.front();
        result_.move = to_move(best);
        result_.depth = main.completed_depth();
        result_.score = main.best_score();
        result_.nodes += main.nodes();
        for (const auto& helper : helper_searchers) {
            result_.nodes += helper->nodes();
        }
        if (result_.score > PROVEN_SCORE && main.best_move() >= 0) {
            result_.forced_win = true;
            result_.win_line = to_moves(main.principal_variation());
        }
        return finish();
    }

private:
    EngineMove to_move(int point) const { return EngineMove{root_.x_of(point), root_.y_of(point)}; }
    std::vector<EngineMove> to_moves(const std::vector<int>& points) const { return ::to_moves(root_, points); }

    // The proven win of `win` as the result; always true.
    bool take_win(const std::vector<int>& win) {
        result_.move = to_move(win.front());
        result_.forced_win = true;
        result_.win_line = to_moves(win);
        result_.score = WIN_SCORE - static_cast<int>(win.size());
        result_.depth = static_cast<int>(win.size());
        finish();
        return true;
    }

    // Waits for our threes and fours beside the tree, if they run; whether they won.
    bool join_own() {
        if (own_search_.joinable()) {
            own_search_.join();
            result_.nodes += own_nodes_;
        }
        return own_won_;
    }

    // Whether the opponent, to move, wins by continuous fours, then by threes and fours, within
    // `nodes`: 1 (a win found), -1 (none) or 0 (the budget ran out first), and the nodes spent.
    // Only a win found starts the filter, and only a sure "none" passes a move.
    std::pair<int, std::uint64_t> opponent_wins(Position& pos, int other, std::uint64_t nodes) {
        threats_.set_budget(nodes, &stop_, threat_deadline_);
        bool wins = threats_.vcf(pos, other, line_);
        std::uint64_t spent = threats_.nodes();
        bool unsure = threats_.exhausted();
        if (!wins && budget_.vct > 0 && spent < nodes) {
            threats_.set_budget(nodes - spent, &stop_, threat_deadline_);
            wins = threats_.vct(pos, other, vct_depth_, line_);
            spent += threats_.nodes();
            unsure = unsure || threats_.exhausted();
        }
        result_.nodes += spent;
        return {wins ? 1 : unsure ? 0 : -1, spent};
    }

    // What the tree's threads share: the table, the stop, and the clock's deadline and target.
    void share_tree(std::size_t root_moves) {
        shared_.table = &table_;
        shared_.stop = &stop_;
        shared_.max_nodes = limits_.max_nodes;
        if (limits_.time_ms <= 0) {
            return;
        }
        shared_.timed = true;
        shared_.deadline = start_ + std::chrono::milliseconds(limits_.time_ms);
        if (!deterministic_ && limits_.target_ms > 0) {
            const TimePlan plan = plan_time(limits_.target_ms, limits_.time_ms,
                                            RootFacts{.moves = static_cast<int>(root_moves), .threatened = threatened_});
            shared_.targeted = true;
            shared_.target = start_ + std::chrono::milliseconds(plan.target_ms);
            shared_.late_target = start_ + std::chrono::milliseconds(plan.late_ms);
        }
    }

    TranspositionTable& table_;
    ThreatSearch& threats_;
    ThreatSearch& own_threats_;
    const SearchLimits& limits_;
    const std::atomic<bool>& stop_;
    const Position& root_;  // for the points' coordinates
    const Clock::time_point start_;
    SearchResult result_;
    bool deterministic_ = false;
    bool threatened_ = false;
    bool beside_tree_ = false;
    ThreatBudgets budget_;
    int vct_depth_ = VCT_DEPTH;
    Clock::time_point threat_deadline_{};
    std::vector<int> line_;
    SearchShared shared_;
    std::thread own_search_;
    bool own_won_ = false;
    std::vector<int> own_line_;
    std::uint64_t own_nodes_ = 0;
};

}  // namespace

struct SearchEngine::Impl {
    explicit Impl(std::size_t table_bytes) : table(table_bytes) {}
    TranspositionTable table;
    ThreatSearch threats;
    ThreatSearch own_threats;  // the search for our threes and fours on the second thread
};

void prepare_rule(Rule rule) {
    const Position tables_built(rule);
}

SearchEngine::SearchEngine(std::size_t table_bytes) : impl_(std::make_unique<Impl>(table_bytes)) {}
SearchEngine::~SearchEngine() = default;

void SearchEngine::clear() {
    impl_->table.clear();
    impl_->threats.clear_memory();
    impl_->own_threats.clear_memory();
}

std::vector<EngineMove> SearchEngine::find_vcf(const Board& board, int attacker,
                                               std::uint64_t max_nodes,
                                               const std::atomic<bool>& stop, Rule rule) {
    return find_vcf(SizedBoard(board), attacker, max_nodes, stop, rule);
}

std::vector<EngineMove> SearchEngine::find_vcf(const SizedBoard& board, int attacker,
                                               std::uint64_t max_nodes,
                                               const std::atomic<bool>& stop, Rule rule) {
    if (attacker != BLACK_STONE && attacker != WHITE_STONE) {
        return {};
    }
    Position pos(rule, board.size());
    pos.load(board);
    std::vector<int> line;
    impl_->threats.set_budget(max_nodes, &stop);
    if (!impl_->threats.vcf(pos, attacker, line)) {
        return {};
    }
    return to_moves(pos, line);
}

SearchResult SearchEngine::search(const Board& board, int side, const SearchLimits& limits,
                                  const std::atomic<bool>& stop, Rule rule) {
    const auto start = Clock::now();
    Position pos(rule);
    pos.load(board);
    return search(pos, start, side, limits, stop);
}

SearchResult SearchEngine::search(const SizedBoard& board, int side, const SearchLimits& limits,
                                  const std::atomic<bool>& stop, Rule rule) {
    const auto start = Clock::now();
    Position pos(rule, board.size());
    pos.load(board);
    return search(pos, start, side, limits, stop);
}

SearchResult SearchEngine::search(Position& pos, Clock::time_point start, int side, const SearchLimits& limits,
                                  const std::atomic<bool>& stop) {
    RootSearch root(impl_->table, impl_->threats, impl_->own_threats, limits, stop, pos, start);
    if (side != BLACK_STONE && side != WHITE_STONE) {
        return root.finish();
    }
    if (root.answer_at_once(pos, side)) {
        return root.finish();
    }
    root.plan();
    if (root.own_fours_win(pos, side) || root.own_threats_win(pos, side)) {
        return root.finish();
    }
    std::vector<int> moves = RootSearch::root_moves(pos, side);
    if (moves.empty()) {
        // Black under renju with every empty point forbidden: nothing legal is left to play.
        return root.finish();
    }
    root.keep_defences(pos, side, moves);
    if (moves.size() == 1) {
        return root.only_move(moves.front());
    }
    return root.tree(pos, side, moves);
}
