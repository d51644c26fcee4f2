#pragma once

// Helpers of the screen tests: raw loopback sockets to play the other side of a connection, and a
// fixture that checks how a script ends the game.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/game_driver.h"

// One socket fd, closed with its owner.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = -1;
    }

private:
    int fd_;
};

inline sockaddr_in ipv4_address(const char* ip, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, ip, &address.sin_addr);
    return address;
}

// A TCP socket bound to ip:port (0 picks a free port), listening unless `listen_too` is false.
// Address reuse is set as the game sets it, so a connection of an earlier test lingering in
// TIME_WAIT does not count as the port being taken. Empty when the port cannot be had.
inline Fd bind_tcp(const char* ip, int port, bool listen_too = true) {
    Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int one = 1;
    const sockaddr_in address = ipv4_address(ip, port);
    if (!fd || ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        (listen_too && ::listen(fd.get(), 4) != 0)) {
        return Fd();
    }
    return fd;
}

inline int bound_port(const Fd& fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return -1;
    }
    return ntohs(address.sin_port);
}

// Connects to 127.0.0.1:port; empty on failure, with errno telling why.
inline Fd connect_loopback(int port) {
    Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = ipv4_address("127.0.0.1", port);
    if (!fd || ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return Fd();
    }
    return fd;
}

inline constexpr std::chrono::seconds NET_DEADLINE{20};

// Accepts one connection, waiting at most NET_DEADLINE; empty when none came.
inline Fd accept_one(const Fd& listener) {
    pollfd waiting{listener.get(), POLLIN, 0};
    const int ms = static_cast<int>(std::chrono::milliseconds(NET_DEADLINE).count());
    if (::poll(&waiting, 1, ms) != 1) {
        return Fd();
    }
    return Fd(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
}

// The bytes up to and including the first line feed, or what came before the peer closed or
// NET_DEADLINE passed.
inline std::string read_line(const Fd& fd) {
    const auto deadline = std::chrono::steady_clock::now() + NET_DEADLINE;
    std::string got;
    while (got.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd waiting{fd.get(), POLLIN, 0};
        if (left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) != 1) {
            break;
        }
        char buffer[256];
        const ssize_t n = ::recv(fd.get(), buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}

// Calls `done` until it holds or NET_DEADLINE passes; gives back its last answer.
inline bool poll_until(const std::function<bool()>& done) {
    return wait_until(done, NET_DEADLINE);
}

// A step repeated for `frames` frames, for a screen that should end by itself meanwhile.
inline std::vector<FrameStep> repeat_step(size_t frames, const FrameStep& step) {
    return std::vector<FrameStep>(frames, step);
}

inline std::vector<FrameStep> operator+(std::vector<FrameStep> first, const std::vector<FrameStep>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

inline bool log_has(const std::string& message) {
    const auto messages = log_messages();
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

// Where the screens' widgets stand. The join dialog's boxes are centred at x = 360; the waiting
// room's name box and back button stand where the dialog's name box and back button stand.
inline constexpr int IP_Y = 258;
inline constexpr int PORT_Y = 318;
inline constexpr int NAME_Y = 378;

inline void push_popup_ok() {
    push_click(360, 430);
}

inline void push_back_to_menu() {
    push_click(350, 522);
}

inline void push_connect() {
    push_click(350, 462);
}

inline void type_into(int box_y, const std::string& text) {
    push_click(360, box_y);
    push_text(text);
}

// The join dialog's log line for one attempt.
inline std::string input_line(const std::string& ip, long long port, const std::string& name) {
    return "客户端输入 IP:" + ip + " PORT:" + std::to_string(port) + " NAME:" + name;
}

// Frames to wait for something the game does by itself (half a minute at the frame cap); a
// script gives up only when they run out.
inline constexpr size_t PATIENT_FRAMES = 1800;

class ScreenTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The pointer outlives windows; keep it off every widget so fills show their own colour.
        move_pointer(*game, 0, 0);
    }

    // Runs `scenario`, which must end the game: closing the window, "退出游戏" or a quit signal
    // throws QuitRequested up to main. Anywhere else, that exception fails the test.
    static void expect_quit(const std::function<void()>& scenario) { EXPECT_THROW(scenario(), QuitRequested); }
};
