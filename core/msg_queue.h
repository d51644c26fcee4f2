#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>

// Thread-safe FIFO of texts between the network workers and the UI thread: received lines and
// the events "connected" and "disconnect". The UI thread never waits on it.
class MsgQueue {
public:
    void put(std::string item) {
        std::lock_guard<std::mutex> guard(mutex_);
        items_.push_back(std::move(item));
    }

    std::optional<std::string> try_get() {
        std::lock_guard<std::mutex> guard(mutex_);
        if (items_.empty()) {
            return std::nullopt;
        }
        std::string item = std::move(items_.front());
        items_.pop_front();
        return item;
    }

    bool empty() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return items_.empty();
    }

    size_t size() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return items_.size();
    }

    void clear() {
        std::lock_guard<std::mutex> guard(mutex_);
        items_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::deque<std::string> items_;
};
