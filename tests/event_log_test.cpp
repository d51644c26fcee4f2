#include "core/event_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <thread>
#include <vector>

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
