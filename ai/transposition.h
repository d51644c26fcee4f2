// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

// What earlier visits learned about a position, keyed by its Zobrist key and
// stamped with the search that stored it: a bound on its score
// from the side to move, the depth it was searched to and its best move. Shared by the threads
// of one search without locks: an entry is two atomic words, the key stored xor the data, so a
// torn entry fails the key check and reads as a miss.
class TranspositionTable {
public:
    enum Bound : std::uint8_t { NONE = 0, UPPER = 1, LOWER = 2, EXACT = 3 };

    struct Entry {
        int score = 0;
        int depth = 0;
        Bound bound = NONE;
        int move = -1;
    };

    explicit TranspositionTable(std::size_t bytes) {
        std::size_t n = 1024;
        while (n * 2 * sizeof(Slot) <= bytes) {
            n *= 2;
        }
        size_ = n;
        slots_ = std::make_unique<Slot[]>(n);
    }

    // Starts a new search whose probes see only what it stores itself.
    void new_generation() {
        generation_ = (generation_ + 1) & 0xFF;
        if (generation_ == 0) {
            clear();
            generation_ = 1;
        }
    }

    void clear() {
        for (std::size_t i = 0; i < size_; ++i) {
            slots_[i].check.store(0, std::memory_order_relaxed);
            slots_[i].data.store(0, std::memory_order_relaxed);
        }
    }

    bool probe(std::uint64_t key, Entry& out) const {
        const Slot& slot = slots_[key & (size_ - 1)];
        const std::uint64_t data = slot.data.load(std::memory_order_relaxed);
        if ((slot.check.load(std::memory_order_relaxed) ^ data) != key || data == 0 ||
            ((data >> 40) & 0xFF) != generation_) {
            return false;
        }
        out.score = static_cast<std::int16_t>(data & 0xFFFF);
        out.depth = static_cast<int>((data >> 16) & 0xFF);
        out.bound = static_cast<Bound>((data >> 24) & 3);
        const int move = static_cast<int>((data >> 32) & 0xFF);
        out.move = move == 0xFF ? -1 : move;
        return true;
    }

    void store(std::uint64_t key, int score, int depth, Bound bound, int move) {
        Slot& slot = slots_[key & (size_ - 1)];
        const std::uint64_t old = slot.data.load(std::memory_order_relaxed);
        const bool same = (slot.check.load(std::memory_order_relaxed) ^ old) == key &&
                          ((old >> 40) & 0xFF) == generation_;
        // keep a deeper result of the same position unless this one is exact
        if (same && bound != EXACT && static_cast<int>((old >> 16) & 0xFF) > depth) {
            return;
        }
        const std::uint64_t data = static_cast<std::uint64_t>(static_cast<std::uint16_t>(score)) |
                                   static_cast<std::uint64_t>(depth & 0xFF) << 16 |
                                   static_cast<std::uint64_t>(bound) << 24 |
                                   static_cast<std::uint64_t>(move < 0 ? 0xFF : move) << 32 |
                                   static_cast<std::uint64_t>(generation_) << 40;
        slot.check.store(key ^ data, std::memory_order_relaxed);
        slot.data.store(data, std::memory_order_relaxed);
    }

private:
    struct Slot {
        std::atomic<std::uint64_t> check{0};
        std::atomic<std::uint64_t> data{0};
    };
    std::unique_ptr<Slot[]> slots_;
    std::size_t size_ = 0;
    std::uint64_t generation_ = 1;
};
