// The main menu: the title and four buttons over the picture. It ends when a game is ready (against
// the computer, as host once the room ended, as client once joined), or with the game.

#include <vector>

#include "core/event_log.h"
#include "core/gobang_game.h"
#include "ui/font_lookup.h"

namespace {

// What the player reads when the room's port cannot be opened; the log keeps the exact error.
std::string room_failure_text(const std::string& error) {
    if (error.find("in use") != std::string::npos) {
        return "端口" + std::to_string(PORT) + "已被其他程序占用";
    }
    return "无法监听端口" + std::to_string(PORT) + ":" + error;
}

}  // namespace

void GobangGame::draw_menu(const std::vector<Button>& buttons) {
    draw_background();
    draw_centered_text(system_font(48), "Zelmora", 100, BLACK);
    for (const Button& button : buttons) {
        button.draw(*screen);
    }
}

void GobangGame::show_room_failure(const std::vector<Button>& buttons, const std::string& error) {
    open_popup("创建房间失败", room_failure_text(error));
    while (popup) {
        quit_if_signalled();
        draw_menu(buttons);
        popup->draw();
        run_frame_hook(ScreenId::menu);
        for (const SDL_Event& event : take_pending_events()) {
            popup_takes(event);
        }
        finish_frame();
    }
}

void GobangGame::menu_select() {
    const std::vector<Button> btns{
        Button(Rect{220, 220, 280, 60}, "1.人机对战", big_font),
        Button(Rect{220, 300, 280, 60}, "2.创建房间(服务端)", big_font),
        Button(Rect{220, 380, 280, 60}, "3.加入房间(客户端)", big_font),
        Button(Rect{220, 460, 280, 60}, "退出游戏", big_font, BLACK, RED),
    };
    while (true) {
        quit_if_signalled();
        draw_menu(btns);
        present_frame();
        run_frame_hook(ScreenId::menu);

        for (const SDL_Event& event : take_pending_events()) {
            if (event.type == SDL_QUIT || btns[3].is_click(event)) {
                exit_game();
            }
            if (btns[0].is_click(event)) {
                mode = MODE_AI;
                // Nothing a connection left behind may act on this game.
                msg_queue->clear();
                reset_game();
                write_log("进入人机对战模式");
                return;
            }
            if (btns[1].is_click(event)) {
                mode = MODE_NET_HOST;
                if (const auto opened = net->start_host(PORT); !opened) {
                    show_room_failure(btns, opened.error());
                    continue;
                }
                in_wait_room = true;
                if (wait_room_loop()) {
                    return;
                }
            } else if (btns[2].is_click(event)) {
                if (const auto chosen = show_connect_popup()) {
                    mode = chosen;
                    reset_game();
                    return;
                }
            }
        }
        clock.tick(FPS);
    }
}
