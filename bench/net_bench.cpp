// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/scratch_dir.h"
#include "net/msg_queue.h"
#include "net/network.h"

namespace {

// Spins on the queue as a frame loop would, but without the frame wait; false when the item
// does not come within a generous deadline.
bool take_one(MsgQueue& queue) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!queue.try_get()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
    }
    return true;
}

// One move line's trip from send_msg on one copy to the other copy's queue, over loopback.
// Argument 0: client to host; 1: host to client.
void BM_LineTrip(benchmark::State& state) {
    const ScratchDir scratch;
    auto host_queue = std::make_shared<MsgQueue>();
    auto client_queue = std::make_shared<MsgQueue>();
    NetWork host(host_queue);
    NetWork client(client_queue);
    if (!host.start_host(0) || !client.start_client("127.0.0.1", host.listening_port())) {
        state.SkipWithError("no loopback connection");
        return;
    }
    // The joining side speaks first, and the room takes it as its opponent then: "connected",
    // then the line.
    client.send_msg("name:bench");
    if (!take_one(*host_queue) || !take_one(*host_queue)) {
        state.SkipWithError("no loopback connection");
        return;
    }
    const bool to_host = state.range(0) == 0;
    NetWork& sender = to_host ? client : host;
    MsgQueue& receiver_queue = to_host ? *host_queue : *client_queue;
    for (auto _ : state) {
        sender.send_msg("pos:7:7");
        if (!take_one(receiver_queue)) {
            state.SkipWithError("line lost");
            break;
        }
    }
    host.close();
    client.close();
}
BENCHMARK(BM_LineTrip)
    ->Arg(0)
    ->Arg(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
