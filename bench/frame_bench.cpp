// One board-screen frame with 100 stones, drawn and presented under SDL's dummy video driver.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/gobang_game.h"

namespace {

GobangGame& game_with_stones() {
    static std::unique_ptr<GobangGame> game = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // Keep the benchmark's log lines out of the source tree.
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        auto g = std::make_unique<GobangGame>();
        g->mode = MODE_AI;
        g->reset_game();
        unsigned seed = 12345;
        int placed = 0;
        while (placed < 100) {
            seed = seed * 1103515245u + 12345u;
            const int x = static_cast<int>((seed >> 16) % BOARD_SIZE);
            const int y = static_cast<int>((seed >> 8) % BOARD_SIZE);
            if (g->board[y][x] == EMPTY) {
                // Written directly: the benchmark needs many stones, not a legal game.
                g->board[y][x] = placed % 2 + 1;
                ++placed;
            }
        }
        return g;
    }();
    return *game;
}

// A frame that differs from the last one: everything is painted and sent to the window.
void BM_BoardFrameDrawAndPresent(benchmark::State& state) {
    GobangGame& game = game_with_stones();
    for (auto _ : state) {
        game.draw_board();
        game.screen->invalidate();
        game.present_frame();
    }
}
BENCHMARK(BM_BoardFrameDrawAndPresent)->Unit(benchmark::kMicrosecond);

// An idle frame, equal to the last one: recorded, compared and dropped.
void BM_BoardFrameUnchanged(benchmark::State& state) {
    GobangGame& game = game_with_stones();
    for (auto _ : state) {
        game.draw_board();
        game.present_frame();
    }
}
BENCHMARK(BM_BoardFrameUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace
