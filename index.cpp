#include <cstdio>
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
    // The process ends only from inside a screen (closing the window or "退出游戏").
    while (true) {
        game->run_game();
    }
}
