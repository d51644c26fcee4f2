#pragma once

#include <netinet/in.h>

#include <chrono>
#include <functional>
#include <string>
#include <variant>

// Turns what a player typed as a host into an IPv4 address, within a time limit. A dotted
// address needs no lookup. The system's name lookup cannot be cancelled, so it runs on a
// thread of its own that finishes by itself when the caller has given up on it.

using AddressOrError = std::variant<in_addr, std::string>;
using HostLookup = std::function<AddressOrError(const std::string& host)>;

inline constexpr const char* LOOKUP_TIMED_OUT = "Name lookup timed out";
inline constexpr const char* LOOKUP_INTERRUPTED = "Name lookup interrupted";

// The system's lookup (getaddrinfo, IPv4 only).
AddressOrError system_host_lookup(const std::string& host);

// The address of `host`, or the failure's description: the lookup's own, LOOKUP_TIMED_OUT
// after `limit`, or LOOKUP_INTERRUPTED as soon as a quit signal has come.
AddressOrError resolve_ipv4(const std::string& host, std::chrono::milliseconds limit,
                            const HostLookup& lookup = system_host_lookup);
