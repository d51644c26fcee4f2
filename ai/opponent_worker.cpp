// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#include "ai/opponent_worker.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <utility>

OpponentWorker::~OpponentWorker() {
    shut_down();
}

void OpponentWorker::ask(std::shared_ptr<Opponent> opponent, const Board& board, int side, std::uint64_t version) {
    std::lock_guard lock(mutex_);
    if (ending_) {
        return;
    }
    if (running_stop_) {
        running_stop_->store(true);
    }
    pending_ = Request{std::move(opponent), board, side, version, ++generation_, std::make_shared<std::atomic<bool>>(false)};
    answer_.reset();
    outstanding_ = true;
    if (!thread_.joinable()) {
        thread_ = std::thread([this] { _think_loop(); });
    }
    wake_.notify_one();
}

void OpponentWorker::cancel() {
    std::lock_guard lock(mutex_);
    ++generation_;
    pending_.reset();
    answer_.reset();
    outstanding_ = false;
    if (running_stop_) {
        running_stop_->store(true);
    }
}

std::optional<OpponentAnswer> OpponentWorker::take() {
    std::lock_guard lock(mutex_);
    std::optional<OpponentAnswer> answer = std::move(answer_);
    answer_.reset();
    if (answer) {
        outstanding_ = false;
    }
    return answer;
}

bool OpponentWorker::thinking() const {
    std::lock_guard lock(mutex_);
    return outstanding_;
}

void OpponentWorker::shut_down() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    cancel();
    wake_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void OpponentWorker::_think_loop() {
    pthread_setname_np(pthread_self(), "gobang-think");
    // The frame loop needs little CPU but needs it on time; a busy machine should slow the
    // search, which has a node limit, before it makes frames late. Failing to lower is harmless.
    [[maybe_unused]] const int lowered = setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5);
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return ending_ || pending_.has_value(); });
        if (ending_) {
            return;
        }
        Request request = std::move(*pending_);
        pending_.reset();
        running_stop_ = request.stop;
        lock.unlock();
        std::optional<OpponentMove> move;
        try {
            move = request.opponent->choose(request.board, request.side, *request.stop);
        } catch (...) {
            // An opponent that fails (out of memory, say) gives no move; the game falls back.
            move.reset();
        }
        // The opponent is let go outside the lock: a search engine's tables take a while to free.
        request.opponent.reset();
        lock.lock();
        running_stop_.reset();
        if (request.generation == generation_) {
            answer_ = OpponentAnswer{request.version, std::move(move)};
        }
    }
}
