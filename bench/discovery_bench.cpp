// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <variant>

#include "bench/scratch_dir.h"
#include "net/room_discovery.h"
#include "tests/avahi/bed_guard.h"

// How long a room takes to reach the other copy's join dialog: from RoomAnnouncer::start to
// the found event of a RoomBrowser already running, through a real avahi-daemon. It publishes,
// so it runs only inside the private bed:
//   bash tests/avahi/avahi_bed.sh run -- build/bench/discovery_bench
// The median of the five repetitions is the figure to report.

namespace {

// Polls the browser as a frame loop would (without the frame wait) until a found or lost event
// for `name` arrives; false after a generous deadline.
template <class Event>
bool wait_for(RoomBrowser& browser, const std::string& name) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const auto& event : browser.take_events()) {
            if (const auto* e = std::get_if<Event>(&event)) {
                if constexpr (std::is_same_v<Event, RoomFound>) {
                    if (e->room.name == name) {
                        return true;
                    }
                } else if (e->name == name) {
                    return true;
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void BM_AnnounceToFound(benchmark::State& state) {
    if (!inside_private_bed()) {
        state.SkipWithError("publishes rooms: run it inside tests/avahi/avahi_bed.sh");
        return;
    }
    const ScratchDir scratch;
    RoomBrowser browser;
    browser.start();
    // A first room shows that the browser is up before anything is timed.
    {
        RoomAnnouncer warm_up;
        warm_up.start("预热", PORT);
        if (!wait_for<RoomFound>(browser, "预热")) {
            state.SkipWithError("the browser never listed a room");
            return;
        }
        warm_up.stop();
        wait_for<RoomLost>(browser, "预热");
    }
    int round = 0;
    for (auto _ : state) {
        const std::string name = "测速房间 " + std::to_string(round++);
        RoomAnnouncer announcer;
        const auto begin = std::chrono::steady_clock::now();
        announcer.start(name, PORT);
        const bool found = wait_for<RoomFound>(browser, name);
        const auto end = std::chrono::steady_clock::now();
        if (!found) {
            state.SkipWithError("the room never reached the browser");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        announcer.stop();
        wait_for<RoomLost>(browser, name);
    }
}
BENCHMARK(BM_AnnounceToFound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace
