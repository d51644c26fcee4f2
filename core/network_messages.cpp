#include <type_traits>

#include "core/event_log.h"
#include "core/gobang_game.h"
#include "net/protocol.h"

void GobangGame::handle_network_msg() {
    // Items posted while this runs (a send failing inside it, say) are handled in the same call.
    while (auto item = msg_queue->try_get()) {
        std::visit(
            [this, &item](auto&& message) {
                using T = std::decay_t<decltype(message)>;
                if constexpr (std::is_same_v<T, NetDisconnect>) {
                    disconnect_tip = "对手断开连接";
                    open_popup("断线", "对手已退出，点击返回菜单");
                    in_wait_room = false;
                } else if constexpr (std::is_same_v<T, NetConnected>) {
                    in_wait_room = false;
                    open_popup("连接成功", "对手已加入房间！");
                    write_log("对手成功加入对局");
                    reset_game();
                    net->send_msg("name:" + my_name);
                } else if constexpr (std::is_same_v<T, NetName>) {
                    opp_name = message.name;
                    write_log("对方昵称更新:" + opp_name);
                } else if constexpr (std::is_same_v<T, NetPos>) {
                    place_piece(message.x, message.y, current);
                    wait_opponent = false;
                } else if constexpr (std::is_same_v<T, NetRestart>) {
                    reset_game();
                } else if constexpr (std::is_same_v<T, NetMalformedPos>) {
                    write_log("忽略无效落子消息(" + message.reason + "):" + shorten_for_log(*item));
                }
            },
            parse_net_message(*item));
    }
}
