// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "game/rule.h"
#include "game/rules.h"

// The Gomocup "brain" protocol that tournament managers and analysis boards speak over a pipe:
// one command a line in, one answer a line out. SDL-free; brain/main.cpp wires it to standard input
// and output and to SearchEngine, the tests to a fake thinker.

// Cells of the brain's own board, numbered as the protocol numbers them in BOARD.
inline constexpr int OWN_STONE = 1;
inline constexpr int OPPONENT_STONE = 2;

// The longest command line taken, terminator not counted; a longer one is refused whole.
inline constexpr std::size_t MAX_BRAIN_LINE_BYTES = 4096;

// What INFO has told: times in ms and memory in bytes, 0 meaning "no limit" (for timeout_turn:
// "play fast"). time_left stays empty until the manager sends it.
struct BrainSettings {
    long long timeout_turn = 0;
    long long timeout_match = 0;
    std::optional<long long> time_left = std::nullopt;
    long long max_memory = 0;
    long long game_type = 0;
    long long rule = 0;  // as INFO rule gave it: a number rule_from_protocol() names
    long long thread_num = 0;  // the search threads the manager allows; 0: not said
    friend bool operator==(const BrainSettings&, const BrainSettings&) = default;
};

// The search threads when the manager names none. By the clock both search the one tree (the
// threat searches run before it on the first), so on a single core they cost no strength: two
// threads pinned to one core scored even against one thread there.
inline constexpr int DEFAULT_BRAIN_THREADS = 2;

// The most search threads INFO thread_num may ask for: the cores this process may run on (its
// CPU affinity, as taskset or a tournament's container sets it; the machine's cores where the
// system cannot say), at least 1 and at most MAX_SEARCH_THREADS.
int allowed_cores();

// A move's thinking time when the manager asks for speed (timeout_turn 0, no match limit):
// quick enough for an analysis board, long enough for a few plies.
inline constexpr int FAST_TURN_MS = 300;

// What a turn keeps back, in ms, beyond what the brain measures of itself: the pipe both ways,
// the manager's own reading and clock, a scheduler's delay before the reading thread wakes.
inline constexpr int MIN_TURN_MARGIN_MS = 15;
// The margin never grows beyond this, however slow the last answers were.
inline constexpr int MAX_TURN_MARGIN_MS = 250;
// How many of the brain's last moves its measured overhead is the worst of.
inline constexpr std::size_t OVERHEAD_MOVES = 8;

// The thinking time for one move, in ms (each at least 1): `limit` is what the turn and the rest
// of the match allow, less a margin of MIN_TURN_MARGIN_MS and three times `overhead_ms` (the
// worst the brain lately took from the engine's deadline to its answer sent); `target` is what
// an ordinary move should take, a share of the match's time left, which the engine may exceed up
// to `limit` (three shares) on a move it still changes its mind about.
struct TurnTime {
    int limit = 1;
    int target = 1;
    friend bool operator==(const TurnTime&, const TurnTime&) = default;
};
TurnTime turn_time(const BrainSettings& settings, int overhead_ms = 0);

// The transposition table's size for a memory limit (0: the engine's usual size), a power of
// two that leaves room for the rest of the process.
std::size_t table_bytes_for(long long max_memory);

// Cuts standard input's bytes into command lines: split at LF, trailing CRs removed. A line
// longer than MAX_BRAIN_LINE_BYTES is never held whole: its bytes are dropped up to its LF and
// it comes out as one overlong marker.
struct BrainLine {
    std::string text;
    bool overlong = false;
    friend bool operator==(const BrainLine&, const BrainLine&) = default;
};

class BrainLineSplitter {
public:
    std::vector<BrainLine> feed(std::string_view bytes);

    // The unfinished last line at end of input, if any.
    std::optional<BrainLine> finish();

    // Bytes of the unfinished line held for the next feed.
    std::size_t pending_bytes() const { return tail_.size(); }

private:
    std::string tail_;
    bool skipping_ = false;
};

// What the brain asks its engine, and how the engine is sized and reset; the executable binds
// these to one SearchEngine, the tests to fakes. Only `think` is required.
struct BrainThinker {
    std::function<SearchResult(const SizedBoard& board, int side, const SearchLimits& limits,
                               const std::atomic<bool>& stop, Rule rule)>
        think;
    // A new table size, as soon as it is known; the table may be built in the background.
    std::function<void(std::size_t table_bytes)> set_table_bytes;
    // Waits until the engine can think; called before each think, and the wait counts against
    // the turn's time.
    std::function<void()> ready;
    std::function<void()> new_game;
    // The rule INFO named, as soon as it is known, so the engine may ready its tables for it.
    std::function<void(Rule rule)> prepare_rule;
};

// One game's protocol state: the position, the settings, an unfinished BOARD block. Handles one
// line at a time on the caller's thread, calling the thinker inline, and writes every answer
// through `output` (one line, no terminator). Bad input gets ERROR or UNKNOWN and leaves the
// position as it was.
class BrainSession {
public:
    using Output = std::function<void(std::string_view line)>;
    using Now = std::function<std::chrono::steady_clock::time_point()>;

    // `now` is the clock the turn's time is read on; the tests give one of their own.
    BrainSession(BrainThinker thinker, Output output, Now now = std::chrono::steady_clock::now);

    // `received` is when the line came in: the turn's time runs from then. A true `stop` ends a
    // think at once, and its move is then neither played nor sent. A true `hurry` ends a think at
    // once too, but its best move so far is played and sent.
    void handle_line(const BrainLine& line, std::chrono::steady_clock::time_point received,
                     const std::atomic<bool>& stop);
    void handle_line(const BrainLine& line, std::chrono::steady_clock::time_point received,
                     const std::atomic<bool>& stop, const std::atomic<bool>& hurry);

    bool started() const { return started_; }
    // OWN_STONE, OPPONENT_STONE or EMPTY; the size START gave (15 before any).
    const SizedBoard& board() const { return board_; }
    const BrainSettings& settings() const { return settings_; }
    bool in_board_block() const { return block_.has_value(); }
    // The worst time, in ms, of the last OVERHEAD_MOVES moves from the engine's deadline to the
    // answer sent (0 for a move answered before its deadline).
    int overhead_ms() const;

private:
    struct BoardBlock {
        std::vector<MoveRecord> stones;  // color: OWN_STONE or OPPONENT_STONE
        std::string first_error;
    };

    void handle_command(std::string_view name, std::string_view args,
                        std::chrono::steady_clock::time_point received);
    void handle_block_line(std::string_view text, std::chrono::steady_clock::time_point received);
    void handle_info(std::string_view args);
    void new_game();
    // Gives the thinker the table size for the current memory limit when it has changed.
    void size_table();
    // Asks the thinker for our move on the current position and plays and sends it.
    void answer_move(std::chrono::steady_clock::time_point received);
    void error(std::string_view message);

    // The flags of the line being handled; set only inside handle_line.
    const std::atomic<bool>* stop_ = nullptr;
    const std::atomic<bool>* hurry_ = nullptr;

    BrainThinker thinker_;
    Output output_;
    Now now_;
    std::array<int, OVERHEAD_MOVES> overheads_{};  // ms, a ring over the last moves
    std::size_t next_overhead_ = 0;
    SizedBoard board_;
    bool started_ = false;
    BrainSettings settings_;
    std::size_t table_bytes_ = 0;  // as last given to the thinker; 0 before the first
    std::optional<BoardBlock> block_;
};

// The brain's two threads: the caller reads lines and hands them to receive(), which never
// blocks on thinking; a worker of its own runs them through one BrainSession in order. So a
// command sent while the brain thinks waits its turn instead of being lost, and END or the end
// of input stops a think at once.
class BrainRunner {
public:
    // Lines waiting for the worker beyond this many are refused with ERROR, so a manager that
    // floods a thinking brain cannot grow its memory without bound.
    static constexpr std::size_t MAX_QUEUED_LINES = 1024;

    BrainRunner(BrainThinker thinker, BrainSession::Output output);
    ~BrainRunner();
    BrainRunner(const BrainRunner&) = delete;
    BrainRunner& operator=(const BrainRunner&) = delete;

    // False once the line was END: the brain should then finish() and exit.
    bool receive(BrainLine line);

    // Waits until every queued line has been answered.
    void drain();

    // The end of input: the manager has gone, or a shell piped in its last commands. Every think,
    // the one running and those queued, ends at once with its best move so far, so the commands
    // still count but nothing thinks on for a reader who may be gone; returns once all are
    // answered.
    void end_of_input();

    // Stops any think and joins the worker once it has answered what is still queued, without
    // thinking again: commands sent just before END still get their answers. Idempotent.
    void finish();

    // True when the worker has nothing queued and is not thinking.
    bool idle() const;

private:
    void _work();

    std::mutex output_mutex_;  // both threads answer; a line goes out whole
    BrainSession::Output output_;
    BrainSession session_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;     // work for the worker, or the end
    std::condition_variable drained_;  // the worker ran out of work
    struct Queued {
        BrainLine line;
        std::chrono::steady_clock::time_point received;
    };
    std::deque<Queued> queue_;
    bool busy_ = false;
    bool ending_ = false;
    std::atomic<bool> stop_{false};
    // Set with stop_ and by end_of_input(); what the thinker is given.
    std::atomic<bool> think_stop_{false};
    std::thread worker_;
};
