// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/rule.h"
#include "net/room_discovery.h"
#include "support/log_limiter.h"
#include "tests/avahi/bed_guard.h"
#include "tests/avahi/bed_tools.h"
#include "tests/common/discovery_test_support.h"
#include "tests/common/test_support.h"

// Rooms announced and listed through a real avahi-daemon. These tests run only inside the bed
// of tests/avahi/avahi_bed.sh: a private network namespace whose only interface is loopback,
// with its own bus and daemon. Anywhere else they skip, so no room ever reaches a real network.

namespace {

using namespace std::chrono_literals;

constexpr auto NETWORK_DEADLINE = std::chrono::seconds(30);

using bed::browse_with_tool;
using bed::BrowsedRoom;
using bed::Child;
using bed::publish;
using bed::thread_exists;
using bed::tool_shows;

bool logged(const std::string& line) {
    const auto log = log_messages();
    return std::find(log.begin(), log.end(), line) != log.end();
}

int count_logged(const std::string& line) {
    const auto log = log_messages();
    return static_cast<int>(std::count(log.begin(), log.end(), line));
}

// Position of the first such log line; past the end when there is none.
size_t log_position(const std::vector<std::string>& log, const std::string& line) {
    return static_cast<size_t>(std::find(log.begin(), log.end(), line) - log.begin());
}

std::function<bool(const RoomFound&)> named(const std::string& name) {
    return [name](const RoomFound& found) { return found.room.name == name; };
}

template <class T>
int count_events(const std::vector<DiscoveryEvent>& events) {
    return static_cast<int>(std::count_if(events.begin(), events.end(),
                                          [](const DiscoveryEvent& e) { return std::holds_alternative<T>(e); }));
}

class DiscoveryBedTest : public InTempDir {
protected:
    void SetUp() override {
        InTempDir::SetUp();
        if (std::getenv("ZELMORA_AVAHI_BED") == nullptr) {
            GTEST_SKIP() << "needs the private namespace of tests/avahi/avahi_bed.sh";
        }
        // Inside a bed that is not what it should be, nothing is published, and that is a fault.
        ASSERT_TRUE(inside_private_bed()) << "not in a namespace of its own with loopback alone";
    }
};

TEST_F(DiscoveryBedTest, AnnouncedRoomFollowsTheNicknameAndLeavesWithTheRoom) {
    RoomBrowser browser;
    RoomAnnouncer announcer;
    EventTap guest = EventTap::of(browser);
    EventTap host = EventTap::of(announcer);
    browser.start();
    announcer.start("棋手 小明", 8888);

    const auto published = host.wait_for<RoomPublished>();
    ASSERT_TRUE(published);
    EXPECT_EQ(published->name, "棋手 小明");
    const auto found = guest.wait_for<RoomFound>(named("棋手 小明"));
    ASSERT_TRUE(found) << "the other copy's browser lists the room";
    EXPECT_EQ(found->room.address, "127.0.0.1");
    EXPECT_EQ(found->room.port, 8888);
    std::vector<BrowsedRoom> seen_by_tool;
    ASSERT_TRUE(
        wait_until([&] { return tool_shows(seen_by_tool = browse_with_tool(), "棋手 小明"); }, NETWORK_DEADLINE));
    const BrowsedRoom& shown = *std::find_if(seen_by_tool.begin(), seen_by_tool.end(),
                                             [](const BrowsedRoom& r) { return r.name == "棋手 小明"; });
    EXPECT_EQ(shown.port, 8888);
    EXPECT_EQ(shown.txt, "\"v=1\"");

    announcer.rename("棋手 小明");
    announcer.rename("棋手 小红");
    EXPECT_TRUE(host.wait_for<RoomWithdrawn>([](const RoomWithdrawn& e) { return e.name == "棋手 小明"; }));
    EXPECT_TRUE(host.wait_for<RoomPublished>([](const RoomPublished& e) { return e.name == "棋手 小红"; }));
    EXPECT_TRUE(guest.wait_for<RoomLost>([&](const RoomLost& e) { return e.id == found->room.id; }));
    EXPECT_TRUE(guest.wait_for<RoomFound>(named("棋手 小红")));
    EXPECT_TRUE(wait_until(
        [&] {
            seen_by_tool = browse_with_tool();
            return tool_shows(seen_by_tool, "棋手 小红") && !tool_shows(seen_by_tool, "棋手 小明");
        },
        NETWORK_DEADLINE));

    announcer.stop();
    EXPECT_TRUE(announcer.take_events().empty());
    EXPECT_TRUE(guest.wait_for<RoomLost>([](const RoomLost& e) { return e.name == "棋手 小红"; }));
    EXPECT_TRUE(wait_until(
        [] {
            const auto rooms = browse_with_tool();
            return !tool_shows(rooms, "棋手 小明") && !tool_shows(rooms, "棋手 小红");
        },
        NETWORK_DEADLINE));
    RoomList list;
    for (const auto& event : guest.seen) {
        list.apply(event);
    }
    EXPECT_TRUE(std::none_of(list.rooms().begin(), list.rooms().end(),
                             [](const RoomEntry& r) { return r.name.starts_with("棋手"); }));

    // Each copy logs its own side once, in order for each room.
    const auto log = log_messages();
    const std::vector<std::string> expected = {"房间广播已发布 棋手 小明:8888",     "房间广播已撤销 棋手 小明",
                                               "房间广播已发布 棋手 小红:8888",     "房间广播已撤销 棋手 小红",
                                               "发现房间 棋手 小明 127.0.0.1:8888", "房间已消失 棋手 小明",
                                               "发现房间 棋手 小红 127.0.0.1:8888", "房间已消失 棋手 小红"};
    for (const auto& line : expected) {
        EXPECT_EQ(std::count(log.begin(), log.end(), line), 1) << line;
    }
    for (size_t i : {0u, 2u, 4u, 6u}) {
        EXPECT_LT(log_position(log, expected[i]), log_position(log, expected[i + 1])) << expected[i];
    }
    EXPECT_LT(log_position(log, expected[1]), log_position(log, expected[2]));
}

TEST_F(DiscoveryBedTest, RoomsPublishedByOthersAreListedWithAddressPortAndACleanName) {
    struct Case {
        std::string published;
        int port;
        std::string listed;
    };
    const std::vector<Case> cases = {
        {"Plain room", 8888, "Plain room"},
        {"棋手 小明", 9001, "棋手 小明"},
        // A direction override would turn the list's text around; it is dropped.
        {"\u202E坏人", 9002, "坏人"},
    };
    RoomBrowser browser;
    EventTap guest = EventTap::of(browser);
    browser.start();
    std::vector<std::unique_ptr<Child>> publishers;
    for (const auto& c : cases) {
        publishers.push_back(publish(c.published, c.port));
    }
    std::set<std::uint64_t> ids;
    std::vector<RoomEntry> entries;
    for (const auto& c : cases) {
        const auto found = guest.wait_for<RoomFound>(named(c.listed));
        ASSERT_TRUE(found) << c.published;
        EXPECT_EQ(found->room.address, "127.0.0.1");
        EXPECT_EQ(found->room.port, c.port);
        EXPECT_TRUE(logged("发现房间 " + c.listed + " 127.0.0.1:" + std::to_string(c.port)));
        ids.insert(found->room.id);
        entries.push_back(found->room);
    }
    EXPECT_EQ(ids.size(), cases.size());

    publishers[0]->end();
    const auto lost = guest.wait_for<RoomLost>([&](const RoomLost& e) { return e.name == "Plain room"; });
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->id, entries[0].id);
    EXPECT_EQ(count_logged("房间已消失 Plain room"), 1);
    RoomList list;
    for (const auto& event : guest.seen) {
        list.apply(event);
    }
    auto by_id = [](const RoomEntry& a, const RoomEntry& b) { return a.id < b.id; };
    // Rooms of earlier tests may still linger in the daemon's cache for a second; they are not
    // this test's business.
    std::vector<RoomEntry> listed;
    std::copy_if(list.rooms().begin(), list.rooms().end(), std::back_inserter(listed),
                 [&](const RoomEntry& r) { return ids.contains(r.id); });
    std::vector<RoomEntry> remaining(entries.begin() + 1, entries.end());
    std::sort(listed.begin(), listed.end(), by_id);
    std::sort(remaining.begin(), remaining.end(), by_id);
    EXPECT_EQ(listed, remaining);

    // Destroyed with a room's departure still waiting in its queue.
    publishers[1]->end();
    ASSERT_TRUE(wait_until([] { return logged("房间已消失 棋手 小明"); }, NETWORK_DEADLINE));
}

TEST_F(DiscoveryBedTest, RoomsOfAnotherVersionOrWithoutAPortAreNotListed) {
    struct Case {
        std::string name;
        int port;
        std::vector<std::string> txt;
        std::string skipped_because;
    };
    const std::vector<Case> cases = {
        {"版本二", 8888, {"v=2"}, "版本不符"},  {"没有版本", 8888, {}, "版本不符"},
        {"版本为空", 8888, {"v="}, "版本不符"}, {"端口零", 0, {"v=1"}, "端口无效"},
        {"正常房间", 8888, {"x=y", "v=1"}, ""},
    };
    RoomBrowser browser;
    EventTap guest = EventTap::of(browser);
    browser.start();
    std::vector<std::unique_ptr<Child>> publishers;
    for (const auto& c : cases) {
        publishers.push_back(publish(c.name, c.port, c.txt));
    }
    for (const auto& c : cases) {
        if (c.skipped_because.empty()) {
            EXPECT_TRUE(guest.wait_for<RoomFound>(named(c.name))) << c.name;
        } else {
            EXPECT_TRUE(
                wait_until([&] { return logged("忽略房间 " + c.name + ":" + c.skipped_because); }, NETWORK_DEADLINE))
                << c.name;
        }
    }
    guest.poll();
    for (const auto& c : cases) {
        if (!c.skipped_because.empty()) {
            EXPECT_FALSE(std::any_of(guest.seen.begin(), guest.seen.end(), [&](const DiscoveryEvent& e) {
                return std::holds_alternative<RoomFound>(e) && std::get<RoomFound>(e).room.name == c.name;
            })) << c.name;
        }
    }
    EXPECT_EQ(count_logged("发现房间 正常房间 127.0.0.1:8888"), 1);
}

// The room's rule rides in its TXT record beside the version, which stays "1" so that copies
// without rules still list the room; a free-style room's record is what it always was.
TEST_F(DiscoveryBedTest, TheRoomsRuleIsAnnouncedAndListed) {
    struct Case {
        std::string name;
        std::vector<std::string> txt;
        Rule listed;
    };
    const std::vector<Case> cases = {
        {"无规则", {"v=1"}, Rule::free_style},
        {"自由规则", {"v=1", "rule=free"}, Rule::free_style},
        {"标准规则", {"rule=standard", "v=1"}, Rule::standard},
        {"连珠规则", {"v=1", "rule=renju"}, Rule::renju},
        // A rule this copy does not know: the host falls back to free-style with this copy.
        {"未知规则", {"v=1", "rule=caro"}, Rule::free_style},
        {"规则为空", {"v=1", "rule="}, Rule::free_style},
        {"规则无值", {"v=1", "rule"}, Rule::free_style},
    };
    RoomBrowser browser;
    RoomAnnouncer announcer;
    EventTap guest = EventTap::of(browser);
    browser.start();
    announcer.start("本机连珠", 8890, Rule::renju);
    std::vector<std::unique_ptr<Child>> publishers;
    for (const auto& c : cases) {
        publishers.push_back(publish(c.name, 8888, c.txt));
    }
    for (const auto& c : cases) {
        const auto found = guest.wait_for<RoomFound>(named(c.name));
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(found->room.rule, c.listed) << c.name;
    }
    const auto ours = guest.wait_for<RoomFound>(named("本机连珠"));
    ASSERT_TRUE(ours);
    EXPECT_EQ(ours->room.rule, Rule::renju);
    EXPECT_EQ(ours->room.port, 8890);
    std::vector<BrowsedRoom> seen_by_tool;
    ASSERT_TRUE(
        wait_until([&] { return tool_shows(seen_by_tool = browse_with_tool(), "本机连珠"); }, NETWORK_DEADLINE));
    const BrowsedRoom& shown = *std::find_if(seen_by_tool.begin(), seen_by_tool.end(),
                                             [](const BrowsedRoom& r) { return r.name == "本机连珠"; });
    EXPECT_NE(shown.txt.find("\"rule=renju\""), std::string::npos) << shown.txt;
    EXPECT_NE(shown.txt.find("\"v=1\""), std::string::npos) << shown.txt;
}

TEST_F(DiscoveryBedTest, TwoRoomsWithOneNameAreBothAnnouncedAndListed) {
    RoomBrowser browser;
    RoomAnnouncer first;
    RoomAnnouncer second;
    EventTap guest = EventTap::of(browser);
    browser.start();
    first.start("同名房间", 8888);
    const auto first_published = EventTap::of(first).wait_for<RoomPublished>();
    ASSERT_TRUE(first_published);
    second.start("同名房间", 8889);
    const auto second_published = EventTap::of(second).wait_for<RoomPublished>();
    ASSERT_TRUE(second_published);

    EXPECT_EQ(first_published->name, "同名房间");
    EXPECT_EQ(second_published->name, "同名房间 #2");
    EXPECT_TRUE(logged("房间名已被占用 同名房间 改用 同名房间 #2"));
    const auto found_first = guest.wait_for<RoomFound>(named("同名房间"));
    const auto found_second = guest.wait_for<RoomFound>(named("同名房间 #2"));
    ASSERT_TRUE(found_first && found_second);
    EXPECT_EQ(found_first->room.port, 8888);
    EXPECT_EQ(found_second->room.port, 8889);
}

// A network where every alternative name is taken: the announcer tries a bounded number of
// them, then gives up with one failure line instead of renaming for as long as the room is open.
TEST_F(DiscoveryBedTest, AnnouncerGivesUpAfterABoundedNumberOfTakenNames) {
    constexpr int TAKEN = 33;  // "占满" and "占满 #2" to "占满 #33"
    std::vector<std::unique_ptr<Child>> publishers;
    publishers.push_back(publish("占满", 9000));
    for (int i = 2; i <= TAKEN; ++i) {
        publishers.push_back(publish("占满 #" + std::to_string(i), 9000 + i));
    }
    ASSERT_TRUE(wait_until(
        [] {
            const auto rooms = browse_with_tool();
            return std::count_if(rooms.begin(), rooms.end(),
                                 [](const BrowsedRoom& r) { return r.name.starts_with("占满"); }) == TAKEN;
        },
        NETWORK_DEADLINE));

    RoomAnnouncer host;
    EventTap tap = EventTap::of(host);
    host.start("占满", 8888);
    const auto failed = tap.wait_for<DiscoveryFailed>();
    ASSERT_TRUE(failed);
    EXPECT_EQ(count_events<RoomPublished>(tap.seen), 0);
    EXPECT_EQ(count_logged("房间名已被占用 占满 #32 改用 占满 #33"), 1);
    EXPECT_TRUE(logged("房间广播失败:" + failed->reason));
    const auto log = log_messages();
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.starts_with("房间名已被占用"); }),
        TAKEN - 1);
}

TEST_F(DiscoveryBedTest, StoppedOrDestroyedMidWayPostsNothingAndLeavesNothingAnnounced) {
    auto publisher = publish("来去匆匆", 8888);
    {
        RoomBrowser browser;
        browser.start();
        ASSERT_TRUE(EventTap::of(browser).wait_for<RoomFound>(named("来去匆匆")));
        browser.stop();
        publisher->end();
        ASSERT_TRUE(wait_until([&] { return browser.active_workers() == 0; }));
        EXPECT_TRUE(browser.take_events().empty());
        EXPECT_FALSE(logged("房间已消失 来去匆匆"));

        // Started again, the browser lists afresh.
        publisher = publish("又来了", 8888);
        browser.start();
        ASSERT_TRUE(EventTap::of(browser).wait_for<RoomFound>(named("又来了")));
        // Destroyed below with its run still going.
    }
    EXPECT_TRUE(wait_until([] { return !thread_exists("room-browse"); }));

    // An announcer stopped before the daemon has confirmed its room: nothing is posted or
    // logged, and the room does not stay on the network.
    {
        RoomAnnouncer announcer;
        announcer.start("转瞬即逝", 8888);
        announcer.stop();
        ASSERT_TRUE(wait_until([&] { return announcer.active_workers() == 0; }));
        EXPECT_TRUE(announcer.take_events().empty());
        announcer.start("瞬间销毁", 8888);
    }
    EXPECT_TRUE(wait_until([] { return !thread_exists("room-announce"); }));
    EXPECT_TRUE(wait_until(
        [] {
            const auto rooms = browse_with_tool();
            return !tool_shows(rooms, "转瞬即逝") && !tool_shows(rooms, "瞬间销毁");
        },
        NETWORK_DEADLINE));
    const auto log = log_messages();
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.starts_with("房间广播"); }), 0);
}

// What the log holds of one kind of room line: the lines written, when the first and the last
// were written (whole seconds), and how many the summaries say were left out.
struct RoomLines {
    int written = 0;
    std::time_t first = 0;
    std::time_t last = 0;
    long long left_out = 0;
};

RoomLines room_lines(const std::string& kind) {
    RoomLines seen;
    const std::string summary_head = std::string(LogLimiter::FROM_LAN_ROOMS) + "，已省略";
    const std::string summary_tail = "条" + kind + "日志";
    std::ifstream in("game_log.txt", std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        // "[YYYY-mm-dd HH:MM:SS] message"
        if (line.size() < 22) {
            continue;
        }
        const std::string message = line.substr(22);
        if (message.starts_with(kind + " ")) {
            std::tm when{};
            when.tm_isdst = -1;
            ::strptime(line.substr(1, 19).c_str(), "%Y-%m-%d %H:%M:%S", &when);
            const std::time_t at = std::mktime(&when);
            seen.first = seen.written == 0 ? at : seen.first;
            seen.last = at;
            ++seen.written;
        } else if (message.starts_with(summary_head) && message.ends_with(summary_tail)) {
            seen.left_out += std::stoll(message.substr(summary_head.size()));
        }
    }
    return seen;
}

// Anyone on the LAN can announce and withdraw rooms as fast as the daemon lets them. The rooms
// are all listed, but the log writes no more than the limiter allows in the seconds its lines
// span, and the summaries account for every line left out.
TEST_F(DiscoveryBedTest, AFloodOfRoomsIsListedInFullAndLoggedWithinBounds) {
    constexpr int ROOMS = 80;
    RoomBrowser browser;
    EventTap guest = EventTap::of(browser);
    browser.start();
    std::vector<std::unique_ptr<Child>> publishers;
    for (int i = 0; i < ROOMS; ++i) {
        publishers.push_back(publish("洪水 " + std::to_string(i), 10000 + i));
    }
    ASSERT_TRUE(wait_until(
        [&] {
            guest.poll();
            return count_events<RoomFound>(guest.seen) >= ROOMS;
        },
        NETWORK_DEADLINE));
    for (auto& publisher : publishers) {
        publisher->end();
    }
    // Every room listed, under whatever id, is lost once. A room may be listed more than once
    // (found again under a new id), so the wait is for each listed id's loss, not for ROOMS
    // losses: a loss still on its way when the browser stops is logged but taken by no one.
    const auto all_listed_lost = [&] {
        std::set<std::uint64_t> listed;
        std::set<std::uint64_t> lost;
        for (const DiscoveryEvent& event : guest.seen) {
            if (const auto* found = std::get_if<RoomFound>(&event)) {
                listed.insert(found->room.id);
            } else if (const auto* gone = std::get_if<RoomLost>(&event)) {
                lost.insert(gone->id);
            }
        }
        return lost.size() >= ROOMS && lost == listed;
    };
    ASSERT_TRUE(wait_until(
        [&] {
            guest.poll();
            return all_listed_lost();
        },
        NETWORK_DEADLINE));
    guest.poll();
    browser.stop();

    const std::pair<const char*, int> kinds[] = {{"发现房间", count_events<RoomFound>(guest.seen)},
                                                 {"房间已消失", count_events<RoomLost>(guest.seen)}};
    for (const auto& [kind, events] : kinds) {
        const RoomLines seen = room_lines(kind);
        EXPECT_EQ(seen.written + seen.left_out, events) << kind;
        // However the rooms were paced, each second of the lines' span opens at most one
        // window of LINES_PER_SECOND lines, and the span touches at most one more.
        EXPECT_LE(seen.written, LogLimiter::LINES_PER_SECOND * (seen.last - seen.first + 2)) << kind;
    }
}

}  // namespace
