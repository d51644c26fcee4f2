// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright 2026 Zelmora maintainers
#pragma once

#include <net/if.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

// True inside the namespace of tests/avahi/avahi_bed.sh, and only while its sole interface is
// loopback: that is what keeps every multicast of a test or benchmark off real networks.
inline bool inside_private_bed() {
    const char* bed = std::getenv("ZELMORA_AVAHI_BED");
    if (bed == nullptr || *bed == '\0' || std::getenv("DBUS_SYSTEM_BUS_ADDRESS") == nullptr) {
        return false;
    }
    struct stat named {};
    struct stat mine {};
    if (::stat((std::string("/run/netns/") + bed).c_str(), &named) != 0 || ::stat("/proc/self/ns/net", &mine) != 0 ||
        named.st_ino != mine.st_ino) {
        return false;
    }
    struct if_nameindex* interfaces = if_nameindex();
    if (interfaces == nullptr) {
        return false;
    }
    int count = 0;
    bool loopback_only = true;
    for (const struct if_nameindex* i = interfaces; i->if_index != 0; ++i) {
        ++count;
        loopback_only = loopback_only && std::string(i->if_name) == "lo";
    }
    if_freenameindex(interfaces);
    return loopback_only && count == 1;
}
