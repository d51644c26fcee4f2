#include "core/event_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <thread>
#include <vector>

#include "core/text_util.h"
#include "tests/test_support.h"

using EventLogTest = InTempDir;

TEST_F(EventLogTest, AppendsTimestampedLinesAndEchoesThemStripped) {
    testing::internal::CaptureStdout();
    write_log("落子(7,7) 颜色:黑 总步数:1");
    write_log("结尾有空格  ");
    const std::string echoed = testing::internal::GetCapturedStdout();

    const std::string file = read_file("game_log.txt");
    const std::regex line(R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\] (.*)\n)");
    std::vector<std::string> file_messages;
    for (std::sregex_iterator it(file.begin(), file.end(), line), end; it != end; ++it) {
        file_messages.push_back((*it)[1]);
    }
    EXPECT_EQ(file_messages, (std::vector<std::string>{"落子(7,7) 颜色:黑 总步数:1", "结尾有空格  "}));
    EXPECT_NE(echoed.find("] 结尾有空格\n"), std::string::npos) << echoed;
    EXPECT_EQ(echoed.find("结尾有空格 "), std::string::npos) << echoed;
}

TEST_F(EventLogTest, UnwritableLogStillEchoesEveryLine) {
    std::filesystem::create_directory("game_log.txt");
    testing::internal::CaptureStdout();
    write_log("第一行");
    write_log("第二行");
    const std::string echoed = testing::internal::GetCapturedStdout();
    EXPECT_NE(echoed.find("] 第一行\n"), std::string::npos);
    EXPECT_NE(echoed.find("] 第二行\n"), std::string::npos);
}

TEST_F(EventLogTest, LinesFromManyThreadsStayWhole) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                write_log("线程" + std::to_string(t) + " 第" + std::to_string(i) + "行 " + std::string(200, 'x'));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const auto messages = log_messages();
    ASSERT_EQ(messages.size(), 800u);
    const std::regex whole(R"(线程\d 第\d+行 x{200})");
    for (const auto& m : messages) {
        ASSERT_TRUE(std::regex_match(m, whole)) << m;
    }
}

namespace {

using namespace std::string_literals;

struct EscapeCase {
    const char* name;
    std::string message;
    std::string expected;
};

}  // namespace

TEST(EscapeForLog, WritesEveryLineBreakingOrTerminalByteAsAVisibleEscape) {
    const EscapeCase cases[] = {
        {"carriage return", "a\rb", "a\\rb"},
        {"line feed", "a\nb", "a\\nb"},
        {"tab", "a\tb", "a\\tb"},
        {"ESC sequences", "\x1b[2J\x1b[31m红", "\\x1b[2J\\x1b[31m红"},
        {"NUL", "a\0b"s, "a\\x00b"},
        {"U+0001 and U+001F", "\x01\x1f", "\\x01\\x1f"},
        {"DEL", "a\x7f", "a\\x7f"},
        {"U+0085 next line", "a\xc2\x85z", "a\\u0085z"},
        {"U+0080 and U+009F", "\xc2\x80\xc2\x9f", "\\u0080\\u009f"},
        {"U+2028 line separator", "甲\xe2\x80\xa8乙", "甲\\u2028乙"},
        {"U+2029 paragraph separator", "\xe2\x80\xa9", "\\u2029"},
        {"a forged line", "张三\r\n[2026-01-01 00:00:00] 伪造", "张三\\r\\n[2026-01-01 00:00:00] 伪造"},
        // Invalid UTF-8, byte by byte, so the line stays valid UTF-8.
        {"byte FF", "a\xff", "a\\xff"},
        {"lone continuation byte 85", "\x85", "\\x85"},
        {"cut character before text", "\xe4\xb8x", "\\xe4\\xb8x"},
        {"cut character at the end", "中\xe4\xb8", "中\\xe4\\xb8"},
        {"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"UTF-8 surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        // Left as they are.
        {"plain Chinese message", "落子(7,7) 颜色:黑 总步数:1", "落子(7,7) 颜色:黑 总步数:1"},
        {"trailing blanks", "结尾有空格  ", "结尾有空格  "},
        {"ideographic space and NBSP", "\xe3\x80\x80名\xc2\xa0", "\xe3\x80\x80名\xc2\xa0"},
        {"U+202E is a format character",
         "\xe2\x80\xae"
         "abc",
         "\xe2\x80\xae"
         "abc"},
        {"U+00A0 just past C1, U+007E just before DEL", "~\xc2\xa0", "~\xc2\xa0"},
        {"backslashes stay single", "C:\\dir\\n \\x1b", "C:\\dir\\n \\x1b"},
        {"four-byte character", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escape_for_log(c.message), c.expected) << c.name;
    }
}

TEST(EscapeForLog, AnyByteGivesOneLineOfValidUtf8) {
    for (int byte = 0; byte < 256; ++byte) {
        for (const std::string& message : {std::string(1, static_cast<char>(byte)),
                                           "前" + std::string(1, static_cast<char>(byte)) + "\xe4\xb8\xad后"}) {
            const std::string escaped = escape_for_log(message);
            EXPECT_TRUE(is_valid_utf8(escaped)) << "byte " << byte;
            EXPECT_EQ(std::count_if(escaped.begin(), escaped.end(),
                                    [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f; }),
                      0)
                << "byte " << byte;
        }
    }
}

TEST_F(EventLogTest, AMessageThatForgesALineStaysOneLineInTheFileAndOnStdout) {
    testing::internal::CaptureStdout();
    write_log("名字\r\n[2026-01-01 00:00:00] 伪造\x1b[2J\xe2\x80\xa8尾");
    const std::string echoed = testing::internal::GetCapturedStdout();

    const std::string escaped = "名字\\r\\n[2026-01-01 00:00:00] 伪造\\x1b[2J\\u2028尾";
    EXPECT_EQ(log_messages(), std::vector<std::string>{escaped});
    EXPECT_EQ(std::count(echoed.begin(), echoed.end(), '\n'), 1) << echoed;
    EXPECT_TRUE(echoed.ends_with("] " + escaped + "\n")) << echoed;
}

namespace {

// A FIFO named game_log.txt, optionally with a reader holding it open (so opening it for
// writing succeeds instead of failing with ENXIO).
class LogFifo {
public:
    explicit LogFifo(bool with_reader) {
        EXPECT_EQ(::mkfifo("game_log.txt", 0666), 0) << std::strerror(errno);
        if (with_reader) {
            reader_ = ::open("game_log.txt", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            EXPECT_GE(reader_, 0) << std::strerror(errno);
        }
    }
    LogFifo(const LogFifo&) = delete;
    LogFifo& operator=(const LogFifo&) = delete;
    ~LogFifo() {
        if (reader_ >= 0) {
            ::close(reader_);
        }
    }

    // What a reader finds in the FIFO now; nothing should ever be there.
    std::string waiting_bytes() const {
        char buffer[4096];
        const ssize_t n = reader_ < 0 ? 0 : ::read(reader_, buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }

private:
    int reader_ = -1;
};

}  // namespace

TEST_F(EventLogTest, FifoInPlaceOfTheLogIsNeitherWaitedOnNorWritten) {
    for (const bool with_reader : {false, true}) {
        SCOPED_TRACE(with_reader ? "with a reader" : "without a reader");
        LogFifo fifo(with_reader);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        write_log("第一行");
        write_log("第二行");
        const std::string errors = testing::internal::GetCapturedStderr();
        const std::string echoed = testing::internal::GetCapturedStdout();

        EXPECT_NE(echoed.find("] 第一行\n"), std::string::npos) << echoed;
        EXPECT_NE(echoed.find("] 第二行\n"), std::string::npos) << echoed;
        EXPECT_EQ(fifo.waiting_bytes(), "");
        struct stat info {};
        ASSERT_EQ(::lstat("game_log.txt", &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
        // The notice names the file; whether this process has given it already depends on the
        // tests before, so "once" is checked in a process of its own below.
        EXPECT_LE(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        ASSERT_EQ(::unlink("game_log.txt"), 0);
    }
}

TEST_F(EventLogTest, AnUnusableLogIsReportedOnceOnStandardErrorPerProcess) {
    const std::string notice_start = "^gobang: 无法写入日志文件 game_log\\.txt \\(";
    const std::string notice_end = "\\)，日志只输出到标准输出\n$";
    struct Case {
        const char* name;
        std::function<void()> make_log;
        std::string stderr_pattern;
    };
    const Case cases[] = {
        {"regular file", [] {}, "^$"},
        {"FIFO with a reader",
         [] {
             ASSERT_EQ(::mkfifo("game_log.txt", 0666), 0);
             // Left open for the life of the child process that writes the log.
             ASSERT_GE(::open("game_log.txt", O_RDONLY | O_NONBLOCK | O_CLOEXEC), 0);
         },
         notice_start + "不是普通文件" + notice_end},
        {"FIFO without a reader", [] { ASSERT_EQ(::mkfifo("game_log.txt", 0666), 0); },
         notice_start + "[^\n]+" + notice_end},
        {"folder", [] { std::filesystem::create_directory("game_log.txt"); }, notice_start + "[^\n]+" + notice_end},
    };
    // Each case runs in a fresh process, where no earlier test has used up the notice.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                c.make_log();
                for (int i = 0; i < 3; ++i) {
                    write_log("第" + std::to_string(i) + "行");
                }
                std::fflush(stdout);
                std::_Exit(0);
            },
            testing::ExitedWithCode(0), c.stderr_pattern)
            << c.name;
    }
}
