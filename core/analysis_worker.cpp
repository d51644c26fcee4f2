// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#include "core/analysis_worker.h"

#include <exception>
#include <utility>

AnalysisWorker::AnalysisWorker(Analyzer analyzer)
    : analyzer_(std::move(analyzer)), thread_([this] { _think_loop(); }) {}

AnalysisWorker::~AnalysisWorker() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
        if (running_stop_) {
            *running_stop_ = true;
        }
    }
    wake_.notify_one();
    thread_.join();
}

void AnalysisWorker::start(const Board& board, int side) {
    {
        const std::lock_guard lock(mutex_);
        if (running_stop_) {
            *running_stop_ = true;
        }
        ++generation_;
        pending_ = Job{board, side, generation_, std::make_shared<std::atomic<bool>>(false)};
        waiting_ = true;
        answer_.reset();
    }
    wake_.notify_one();
}

void AnalysisWorker::cancel() {
    const std::lock_guard lock(mutex_);
    if (running_stop_) {
        *running_stop_ = true;
    }
    ++generation_;
    pending_.reset();
    waiting_ = false;
    answer_.reset();
}

bool AnalysisWorker::busy() const {
    const std::lock_guard lock(mutex_);
    return waiting_;
}

std::optional<PositionAnalysis> AnalysisWorker::take() {
    const std::lock_guard lock(mutex_);
    if (!answer_) {
        return std::nullopt;
    }
    waiting_ = false;
    return std::exchange(answer_, std::nullopt);
}

void AnalysisWorker::_think_loop() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return quit_ || pending_; });
        if (quit_) {
            return;
        }
        const Job job = std::move(*pending_);
        pending_.reset();
        running_stop_ = job.stop;
        lock.unlock();
        PositionAnalysis result;
        try {
            result = analyzer_(job.board, job.side, *job.stop);
        } catch (const std::exception&) {
            // Out of memory, say: the answer is "no move found", and the thread lives on.
            result = PositionAnalysis{};
        }
        lock.lock();
        running_stop_.reset();
        // A later start() or cancel() has moved the generation on: this answer is stale.
        if (job.generation == generation_ && !*job.stop) {
            answer_ = std::move(result);
        }
    }
}
