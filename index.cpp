#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <variant>

#include "core/command_line.h"
#include "core/event_log.h"
#include "core/gobang_game.h"
#include "core/install_layout.h"

int main(int argc, char** argv) {
    // Answered before anything else, so asking for help never opens a window or writes a log.
    if (const auto status = answer_command_line(argc, argv)) {
        return *status;
    }
    // An installed game moves into the user's folder first, so the log and the save land there.
    const auto layout = settle_install_layout();
    if (const auto* failure = std::get_if<std::string>(&layout)) {
        std::fprintf(stderr, "zelmora: %s\n", failure->c_str());
        return 1;
    }

    write_log("===== 程序启动 =====");
    std::unique_ptr<GobangGame> game;
    try {
        game = std::make_unique<GobangGame>(std::get<AssetPaths>(layout));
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
