#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "net/msg_queue.h"

// The items that reach the UI thread through the queue, read into plain values. The
// connection's events come as events; a received line is read by its text alone, so a line
// that reads "connected" or "disconnect" is just a line that means nothing.

struct NetDisconnect {};
struct NetConnected {};
struct NetName {
    std::string name;  // cleaned (see clean_peer_name); may be empty
};
struct NetPos {
    int x = 0;
    int y = 0;
};
struct NetRestart {};
// A "pos:" line that must not touch the board; `reason` says why, for the log.
struct NetMalformedPos {
    std::string reason;
};
struct NetIgnored {};

using NetMessage = std::variant<NetDisconnect, NetConnected, NetName, NetPos, NetRestart, NetMalformedPos, NetIgnored>;

NetMessage parse_net_message(const NetItem& item);
