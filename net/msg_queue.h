// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

// One thing the network workers hand to the UI thread: a line the peer sent, or one of the
// connection's own events. The events are a kind apart from lines, so no line a peer sends can
// pass for one of them.
struct NetItem {
    enum class Kind { line, connected, disconnect };

    Kind kind = Kind::line;
    std::string text;  // the received line, stripped; empty for the events

    static NetItem line(std::string text) { return NetItem{Kind::line, std::move(text)}; }
    static NetItem connected() { return NetItem{Kind::connected, {}}; }
    static NetItem disconnect() { return NetItem{Kind::disconnect, {}}; }

    friend bool operator==(const NetItem&, const NetItem&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const NetItem& item) {
    switch (item.kind) {
        case NetItem::Kind::connected:
            return out << "<connected>";
        case NetItem::Kind::disconnect:
            return out << "<disconnect>";
        default:
            return out << '"' << item.text << '"';
    }
}

// Thread-safe FIFO of NetItems between the network workers and the UI thread, which never
// waits on it. Received lines are bounded: a receive worker waits for room before it posts one
// (and so stops reading, which slows the peer down through TCP), while the connection's own
// events always go in. A worker that had to wait goes on only once half the queue is free, so
// that it wakes once per many items taken rather than once per item.
class MsgQueue {
public:
    // At most this many lines, and this many bytes of them, wait at once.
    static constexpr std::size_t LINE_BOUND = 1024;
    static constexpr std::size_t BYTE_BOUND = 1024 * 1024;

    void put(NetItem item) {
        std::lock_guard<std::mutex> guard(mutex_);
        bytes_ += item.text.size();
        items_.push_back(std::move(item));
        peak_size_ = std::max(peak_size_, items_.size());
    }

    // Returns at once while fewer than LINE_BOUND items and BYTE_BOUND bytes wait; otherwise
    // blocks until the queue is down to half of both. Taking items and clear() make room.
    void wait_for_room() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (items_.size() < LINE_BOUND && bytes_ < BYTE_BOUND) {
            return;
        }
        ++waiting_;
        room_.wait(lock, [this] { return half_free(); });
        --waiting_;
    }

    std::optional<NetItem> try_get() {
        std::optional<NetItem> item;
        bool wake = false;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (items_.empty()) {
                return std::nullopt;
            }
            item = std::move(items_.front());
            items_.pop_front();
            bytes_ -= item->text.size();
            wake = waiting_ > 0 && half_free();
        }
        if (wake) {
            room_.notify_all();
        }
        return item;
    }

    bool empty() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return items_.empty();
    }

    std::size_t size() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return items_.size();
    }

    // The most items that have waited at once, for the checks of the bound.
    std::size_t peak_size() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return peak_size_;
    }

    void clear() {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            items_.clear();
            bytes_ = 0;
        }
        room_.notify_all();
    }

private:
    // Caller holds mutex_.
    bool half_free() const { return items_.size() <= LINE_BOUND / 2 && bytes_ <= BYTE_BOUND / 2; }

    mutable std::mutex mutex_;
    std::condition_variable room_;
    std::deque<NetItem> items_;
    std::size_t bytes_ = 0;
    std::size_t peak_size_ = 0;
    int waiting_ = 0;
};
