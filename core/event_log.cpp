#include "core/event_log.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "core/constants.h"
#include "core/text_util.h"

namespace {

// Never destroyed, so a worker thread still logging while the process exits cannot touch a
// dead mutex.
std::mutex& log_mutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::string timestamp_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    const size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(buffer, n);
}

}  // namespace

void write_log(std::string_view content) {
    // Escaped before the line is built, so the file and the echo carry the same single line.
    const std::string message = escape_for_log(content);
    std::string line;
    line.reserve(message.size() + 32);
    line += '[';
    line += timestamp_now();
    line += "] ";
    line += message;
    line += '\n';

    std::lock_guard<std::mutex> guard(log_mutex());
    if (std::FILE* file = std::fopen(LOG_FILE, "ab")) {
        std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
    }
    const std::string echo = strip_text(line);
    std::fwrite(echo.data(), 1, echo.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
