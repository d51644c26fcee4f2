#include "tests/test_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Tests never open a real window or sound device unless the caller asks for one.
const bool headless = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

}  // namespace

// libdbus (under the discovery module) takes its connection lock and its global locks in
// either order within one thread; the inversion is its own and no thread of ours takes them.
extern "C" const char* __tsan_default_suppressions() {
    return "deadlock:libdbus-1.so\n";
}

void InTempDir::SetUp() {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "gobang-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    std::filesystem::current_path(dir);
}

void InTempDir::TearDown() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

std::vector<std::string> log_messages() {
    std::vector<std::string> messages;
    std::ifstream in("game_log.txt", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // "[YYYY-mm-dd HH:MM:SS] " is 22 bytes.
        messages.push_back(line.size() >= 22 ? line.substr(22) : line);
    }
    return messages;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}
