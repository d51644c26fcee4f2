#include "net/network.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "core/event_log.h"
#include "core/log_limiter.h"
#include "core/os_error.h"
#include "core/quit_signal.h"
#include "net/line_framer.h"
#include "net/resolver.h"

namespace {

// Bounds the client's connect, name lookup included, its reads, and every send on either side:
// a peer that stops reading cannot hold the UI thread longer than this.
constexpr std::chrono::seconds TIMEOUT{3};
constexpr size_t READ_CHUNK = 1024;
// A read error that comes back on every attempt would otherwise fill the log without end;
// more than this many in a row, with no successful read between, count as the peer gone. The
// client's read time-out is not such an error and is not counted.
constexpr int MAX_READ_FAILURES_IN_A_ROW = 8;
// Any routable address outside the local network; the datagram connect sends nothing to it.
constexpr const char* OUTSIDE_ADDRESS = "8.8.8.8";
constexpr const char* PORT_RANGE_ERROR = "Port outside 0 to 65535";

std::string dotted(const in_addr& address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

void name_this_thread(const char* name) {
    pthread_setname_np(pthread_self(), name);
}

// Ends a worker's turn: lets go of its socket first, so that a count of zero means no worker
// still holds an fd open.
template <class SocketT>
class WorkerExit {
public:
    WorkerExit(std::atomic<int>& workers, std::shared_ptr<SocketT>& socket) : workers_(workers), socket_(socket) {}
    ~WorkerExit() {
        socket_.reset();
        workers_--;
    }
    WorkerExit(const WorkerExit&) = delete;
    WorkerExit& operator=(const WorkerExit&) = delete;

private:
    std::atomic<int>& workers_;
    std::shared_ptr<SocketT>& socket_;
};

timeval as_timeval(std::chrono::microseconds duration) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    return timeval{static_cast<time_t>(seconds.count()), static_cast<suseconds_t>((duration - seconds).count())};
}

bool set_send_timeout(int fd, std::chrono::microseconds duration) {
    const timeval timeout = as_timeval(duration);
    return ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) == 0;
}

// Starts a detached worker counted in `workers`; the description of the failure when the
// thread cannot be had. Workers keep the quit signals blocked, so the UI thread takes them.
template <class Body>
std::optional<std::string> start_worker(std::atomic<int>& workers, Body body) {
    workers++;
    try {
        const QuitSignalsBlocked blocked;
        std::thread(std::move(body)).detach();
    } catch (const std::system_error& e) {
        workers--;
        return std::string(e.what());
    }
    return std::nullopt;
}

}  // namespace

// Owns one fd and closes it when the last owner lets go, so the fd number cannot be reused
// while a worker still reads from it. shutdown() wakes a worker blocked in accept or recv
// without giving up the fd.
class NetWork::Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() { ::close(fd_); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int fd() const { return fd_; }
    void shutdown() const { ::shutdown(fd_, SHUT_RDWR); }

private:
    const int fd_;
};

struct NetWork::Shared {
    explicit Shared(std::shared_ptr<MsgQueue> queue) : msg_queue(std::move(queue)) {}

    const std::shared_ptr<MsgQueue> msg_queue;
    // Held around each send.
    std::mutex lock;
    std::atomic<int> workers{0};

    // Guards everything below. A worker's "is this still my connection?" test and the post or
    // log that depends on it happen under it, so a close can never slip between the two.
    mutable std::mutex state_mutex;
    bool running = false;
    std::shared_ptr<Socket> sock;
    std::shared_ptr<Socket> conn;
    std::uint64_t generation = 0;
    bool is_host = false;
    std::optional<std::pair<std::string, int>> addr;
    int listening_port = 0;
    std::string start_error;

    // Caller holds state_mutex.
    bool is_current(std::uint64_t gen) const { return running && generation == gen; }

    // Starts a new connection generation holding these sockets, running; gives its number.
    std::uint64_t begin(std::shared_ptr<Socket> new_sock, std::shared_ptr<Socket> new_conn, int port) {
        std::lock_guard<std::mutex> guard(state_mutex);
        sock = std::move(new_sock);
        conn = std::move(new_conn);
        listening_port = port;
        running = true;
        return ++generation;
    }

    bool still_current(std::uint64_t gen) const {
        std::lock_guard<std::mutex> guard(state_mutex);
        return is_current(gen);
    }

    bool post_if_current(std::uint64_t gen, NetItem item) {
        std::lock_guard<std::mutex> guard(state_mutex);
        if (!is_current(gen)) {
            return false;
        }
        msg_queue->put(std::move(item));
        return true;
    }

    // Logs for connection `gen` while it is current, or when it was the last one and a local
    // close ended it: the wake-up of its own close is still its story, a newer start's is not.
    void log_if_current_or_closed(std::uint64_t gen, std::string_view text) {
        std::lock_guard<std::mutex> guard(state_mutex);
        if (is_current(gen) || (!running && generation == gen + 1)) {
            write_log(text);
        }
    }

    void log_if_current(std::uint64_t gen, std::string_view text) {
        std::lock_guard<std::mutex> guard(state_mutex);
        if (is_current(gen)) {
            write_log(text);
        }
    }

    // Ends connection `gen` if it is still the current one, posting "disconnect" first when
    // asked; true when it did. Of racing callers exactly one wins.
    bool end_if_current(std::uint64_t gen, bool post_disconnect) {
        std::shared_ptr<Socket> old_sock;
        std::shared_ptr<Socket> old_conn;
        {
            std::lock_guard<std::mutex> guard(state_mutex);
            if (!is_current(gen)) {
                return false;
            }
            if (post_disconnect) {
                msg_queue->put(NetItem::disconnect());
            }
            take_sockets(old_sock, old_conn);
        }
        wake(old_sock, old_conn);
        return true;
    }

    // A local close: nothing the ended connection left in the queue is meant for anyone any
    // more. Emptying it after the generation has moved on leaves it empty, since no worker of
    // the old generation can post again; it also wakes a worker waiting for room.
    void close() {
        std::shared_ptr<Socket> old_sock;
        std::shared_ptr<Socket> old_conn;
        {
            std::lock_guard<std::mutex> guard(state_mutex);
            take_sockets(old_sock, old_conn);
        }
        msg_queue->clear();
        wake(old_sock, old_conn);
    }

    // Caller holds state_mutex. running goes false before any socket is touched, so a worker
    // woken by the shutdown finds its connection over.
    void take_sockets(std::shared_ptr<Socket>& old_sock, std::shared_ptr<Socket>& old_conn) {
        running = false;
        ++generation;
        listening_port = 0;
        old_sock = std::move(sock);
        old_conn = std::move(conn);
        sock.reset();
        conn.reset();
    }

    // The fds themselves close when the last owner (this caller or a worker) lets go.
    static void wake(const std::shared_ptr<Socket>& old_sock, const std::shared_ptr<Socket>& old_conn) {
        if (old_conn) {
            old_conn->shutdown();
        }
        if (old_sock && old_sock != old_conn) {
            old_sock->shutdown();
        }
    }
};

NetWork::NetWork(std::shared_ptr<MsgQueue> msg_queue) : shared_(std::make_shared<Shared>(std::move(msg_queue))) {}

NetWork::~NetWork() {
    close();
}

std::string NetWork::get_local_ip() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return "127.0.0.1";
    }
    const Socket probe(fd);
    sockaddr_in outside{};
    outside.sin_family = AF_INET;
    outside.sin_port = htons(80);
    inet_pton(AF_INET, OUTSIDE_ADDRESS, &outside.sin_addr);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&outside), sizeof outside) != 0) {
        return "127.0.0.1";
    }
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET ||
        local.sin_addr.s_addr == htonl(INADDR_ANY)) {
        return "127.0.0.1";
    }
    return dotted(local.sin_addr);
}

std::string NetWork::start_host(int port) {
    // A new room replaces whatever came before.
    close();
    local_ip = get_local_ip();
    {
        std::lock_guard<std::mutex> guard(shared_->state_mutex);
        shared_->is_host = true;
        shared_->start_error.clear();
    }

    auto fail = [&](const std::string& error) {
        write_log("服务端启动失败 端口:" + std::to_string(port) + " 错误:" + error);
        std::lock_guard<std::mutex> guard(shared_->state_mutex);
        shared_->start_error = error;
    };
    if (port < 0 || port > 65535) {
        fail(PORT_RANGE_ERROR);
        return local_ip;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        fail(errno_text(errno));
        return local_ip;
    }
    auto listener = std::make_shared<Socket>(fd);
    const int reuse = 1;
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    any.sin_port = htons(static_cast<uint16_t>(port));
    sockaddr_in bound{};
    socklen_t bound_length = sizeof bound;
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0 || ::listen(fd, 1) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &bound_length) != 0) {
        fail(errno_text(errno));
        return local_ip;
    }
    const int actual_port = ntohs(bound.sin_port);

    const std::uint64_t generation = shared_->begin(listener, nullptr, actual_port);
    if (auto error = start_worker(shared_->workers, [shared = shared_, listener, generation] {
            _accept_loop(shared, listener, generation);
        })) {
        close();
        fail(*error);
        return local_ip;
    }
    write_log("服务端启动 IP:" + local_ip + ":" + std::to_string(actual_port));
    return local_ip;
}

void NetWork::_accept_loop(std::shared_ptr<Shared> shared, std::shared_ptr<Socket> listener, std::uint64_t generation) {
    name_this_thread("gobang-accept");
    const WorkerExit leaving(shared->workers, listener);
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    int fd = -1;
    do {
        fd = ::accept4(listener->fd(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A local close ends the wait as a failed accept; a room started since keeps the log
        // to itself.
        shared->log_if_current_or_closed(generation, "服务端accept异常:" + errno_text(errno));
        return;
    }
    auto conn = std::make_shared<Socket>(fd);
    if (!set_send_timeout(fd, TIMEOUT)) {
        shared->log_if_current(generation, "服务端accept异常:" + errno_text(errno));
        return;
    }
    const std::string peer_ip = dotted(peer.sin_addr);
    const int peer_port = ntohs(peer.sin_port);
    {
        std::lock_guard<std::mutex> guard(shared->state_mutex);
        if (!shared->is_current(generation)) {
            return;
        }
        shared->conn = conn;
        shared->addr.emplace(peer_ip, peer_port);
        write_log("客户端接入 ('" + peer_ip + "', " + std::to_string(peer_port) + ")");
    }
    if (auto error =
            start_worker(shared->workers, [shared, conn, generation] { _recv_loop(shared, conn, generation); })) {
        shared->log_if_current(generation, "服务端accept异常:" + *error);
        shared->end_if_current(generation, false);
        return;
    }
    // Only now: a line the client sends at once must find its receive worker running.
    shared->post_if_current(generation, NetItem::connected());
}

bool NetWork::start_client(const std::string& ip, long long port) {
    const auto deadline = std::chrono::steady_clock::now() + TIMEOUT;
    close();
    {
        std::lock_guard<std::mutex> guard(shared_->state_mutex);
        shared_->is_host = false;
    }
    const std::string target = ip + ":" + std::to_string(port);
    auto fail = [&](const std::string& error) {
        write_log("客户端连接失败 " + target + " 错误:" + error);
        close();
        return false;
    };
    if (port < 0 || port > 65535) {
        return fail(PORT_RANGE_ERROR);
    }

    auto time_left = [&deadline] {
        return std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    };
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    const AddressOrError resolved =
        resolve_ipv4(ip, std::chrono::duration_cast<std::chrono::milliseconds>(time_left()));
    if (const auto* error = std::get_if<std::string>(&resolved)) {
        return fail(*error);
    }
    address.sin_addr = std::get<in_addr>(resolved);

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return fail(errno_text(errno));
    }
    auto socket = std::make_shared<Socket>(fd);
    const timeval timeout = as_timeval(TIMEOUT);
    // The connect gets what is left of the attempt's time; the connection then keeps the full
    // time-out on every read and send.
    const auto left = time_left();
    if (left.count() <= 0) {
        return fail(errno_text(ETIMEDOUT));
    }
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0 || !set_send_timeout(fd, left)) {
        return fail(errno_text(errno));
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int err = errno;
        // A connect cut short by the send time-out reports EINPROGRESS and keeps trying in the
        // background; the socket is dropped, and the log says what really happened.
        return fail(errno_text(err == EINPROGRESS || err == EAGAIN ? ETIMEDOUT : err));
    }
    if (!set_send_timeout(fd, TIMEOUT)) {
        return fail(errno_text(errno));
    }

    const std::uint64_t generation = shared_->begin(socket, socket, 0);
    if (auto error = start_worker(shared_->workers,
                                  [shared = shared_, socket, generation] { _recv_loop(shared, socket, generation); })) {
        return fail(*error);
    }
    write_log("客户端成功连接 " + target);
    return true;
}

void NetWork::_recv_loop(std::shared_ptr<Shared> shared, std::shared_ptr<Socket> conn, std::uint64_t generation) {
    name_this_thread("gobang-recv");
    const WorkerExit leaving(shared->workers, conn);
    // What a peer makes this worker log is bounded; a burst's summary belongs to this
    // connection's story as its other lines do.
    LogLimiter limiter(
        [&shared, generation](std::string_view text) { shared->log_if_current_or_closed(generation, text); });
    {
        LineFramer framer;
        char buffer[READ_CHUNK];
        int failures_in_a_row = 0;
        bool posting = true;
        while (posting && shared->still_current(generation)) {
            // While a burst is being counted, wake when it will be over to write its summary.
            if (const auto flush_at = limiter.next_flush()) {
                const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*flush_at - LogLimiter::Clock::now());
                pollfd readable{conn->fd(), POLLIN, 0};
                if (::poll(&readable, 1, static_cast<int>(std::max<long long>(wait.count(), 0))) == 0) {
                    limiter.flush();
                    continue;
                }
            }
            const ssize_t n = ::recv(conn->fd(), buffer, sizeof buffer, 0);
            if (n > 0) {
                failures_in_a_row = 0;
                auto result = framer.feed(std::string_view(buffer, static_cast<size_t>(n)));
                for (auto& line : result.lines) {
                    // No more reading while the UI thread is behind: TCP makes the peer wait.
                    shared->msg_queue->wait_for_room();
                    if (!shared->post_if_current(generation, NetItem::line(std::move(line)))) {
                        posting = false;
                        break;
                    }
                }
                for (const auto& error : result.errors) {
                    limiter.log("接收异常", "接收消息异常:" + error);
                }
                limiter.flush();
                if (result.broken) {
                    break;
                }
                continue;
            }
            if (n == 0) {
                break;
            }
            const int err = errno;
            if (err == EINTR) {
                continue;
            }
            if (err == ECONNRESET) {
                break;
            }
            limiter.log("接收异常", "接收消息异常:" + errno_text(err));
            if (err == EAGAIN || err == EWOULDBLOCK) {
                continue;
            }
            if (++failures_in_a_row > MAX_READ_FAILURES_IN_A_ROW) {
                break;
            }
        }
    }
    limiter.finish();
    // The peer is gone (or behaves as if): unless the manager was closed locally meanwhile.
    if (shared->end_if_current(generation, true)) {
        write_log("对方断开连接");
    }
}

void NetWork::send_msg(const std::string& msg) {
    std::shared_ptr<Socket> conn;
    std::uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> guard(shared_->state_mutex);
        if (!shared_->running || !shared_->conn) {
            return;
        }
        conn = shared_->conn;
        generation = shared_->generation;
    }
    const std::string data = msg + "\n";
    int err = 0;
    {
        std::lock_guard<std::mutex> guard(shared_->lock);
        // The socket's time-out holds for each send() call, and a peer that reads a trickle lets
        // each one make a little progress; the time-out is made to hold for the whole message.
        const auto deadline = std::chrono::steady_clock::now() + TIMEOUT;
        bool shortened = false;
        bool first_try = true;
        size_t sent = 0;
        while (sent < data.size()) {
            if (!std::exchange(first_try, false)) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
                // A time-out of zero would mean none at all.
                if (left < std::chrono::microseconds(1) || !set_send_timeout(conn->fd(), left)) {
                    err = EAGAIN;
                    break;
                }
                shortened = true;
            }
            const ssize_t n = ::send(conn->fd(), data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                err = errno;
                break;
            }
            sent += static_cast<size_t>(n);
        }
        if (shortened && err == 0) {
            set_send_timeout(conn->fd(), TIMEOUT);
        }
    }
    if (err != 0) {
        // A time-out included: the peer has stopped reading, and the connection is no use.
        write_log("发送消息失败:" + errno_text(err));
        shared_->end_if_current(generation, true);
    }
}

void NetWork::close() {
    shared_->close();
}

bool NetWork::is_running() const {
    std::lock_guard<std::mutex> guard(shared_->state_mutex);
    return shared_->running;
}

int NetWork::listening_port() const {
    std::lock_guard<std::mutex> guard(shared_->state_mutex);
    return shared_->listening_port;
}

std::string NetWork::start_error() const {
    std::lock_guard<std::mutex> guard(shared_->state_mutex);
    return shared_->start_error;
}

bool NetWork::holds_socket() const {
    std::lock_guard<std::mutex> guard(shared_->state_mutex);
    return shared_->sock != nullptr || shared_->conn != nullptr;
}

int NetWork::active_workers() const {
    return shared_->workers.load();
}
