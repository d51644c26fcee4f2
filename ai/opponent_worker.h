// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "ai/opponent.h"

// Asks an Opponent for its move on a thread of its own, so the frame loop goes on drawing while
// the computer thinks. The UI thread asks, polls once a frame and cancels; the worker only runs
// choose() and leaves the answer here. It never touches the game.
//
// Every request carries the version of the position it was asked for and its own stop flag.
// Asking again or cancelling stops the request in hand at once and makes sure its answer never
// comes out of take(), whenever the worker finishes it. One thread serves every request in turn,
// so an opponent is never used by two threads at once; it starts with the first request.
struct OpponentAnswer {
    std::uint64_t version = 0;
    std::optional<OpponentMove> move;
};

class OpponentWorker {
public:
    OpponentWorker() = default;
    ~OpponentWorker();
    OpponentWorker(const OpponentWorker&) = delete;
    OpponentWorker& operator=(const OpponentWorker&) = delete;

    // Asks `opponent` for `side`'s move on `board`, for the position of `version`.
    void ask(std::shared_ptr<Opponent> opponent, const Board& board, int side, std::uint64_t version);
    // Stops the request in hand, if any; its answer is dropped.
    void cancel();
    // The answer to the latest request, once, when the worker has finished it.
    std::optional<OpponentAnswer> take();
    // True from a request until its answer is taken or it is cancelled.
    bool thinking() const;
    // Cancels and waits for the thread to end; the worker takes no more requests.
    void shut_down();

private:
    struct Request {
        std::shared_ptr<Opponent> opponent;
        Board board{};
        int side = 0;
        std::uint64_t version = 0;
        std::uint64_t generation = 0;
        std::shared_ptr<std::atomic<bool>> stop;
    };

    void _think_loop();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Request> pending_;           // asked, not yet started
    std::shared_ptr<std::atomic<bool>> running_stop_;  // the stop flag of the request being worked on
    std::optional<OpponentAnswer> answer_;
    std::uint64_t generation_ = 0;  // of the latest request; answers of older ones are dropped
    bool outstanding_ = false;
    bool ending_ = false;
    std::thread thread_;
};
