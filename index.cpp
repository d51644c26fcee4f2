#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/event_log.h"
#include "core/gobang_game.h"

int main() {
    write_log("===== 程序启动 =====");
    std::unique_ptr<GobangGame> game;
    try {
        game = std::make_unique<GobangGame>();
    } catch (const StartupError& error) {
        write_log(std::string("程序启动失败:") + error.what());
        std::fprintf(stderr, "gobang: %s\n", error.what());
        return 1;
    }
    // The game runs until a screen ends it: closing the window, "退出游戏" or a quit signal
    // throws QuitRequested up to here.
    try {
        while (true) {
            game->run_game();
        }
    } catch (const QuitRequested&) {
    }
    game->shut_down();
    std::fflush(stdout);
    std::fflush(stderr);
    // Detached network workers may still be logging; _Exit skips the static destructors they
    // could race with.
    std::_Exit(0);
}
