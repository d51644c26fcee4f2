#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright 2026 Zelmora maintainers
# A private test bed for LAN room discovery: a fresh network namespace whose only interface is
# loopback (multicast on), a D-Bus bus of its own in a temp folder, and an avahi-daemon inside
# the namespace that uses only that loopback. Nothing of it touches the machine's interfaces,
# its system bus or a real avahi-daemon's runtime folder.
#
#   bash avahi_bed.sh run -- CMD...   makes the bed, runs CMD inside it with the bus address in
#                                     DBUS_SYSTEM_BUS_ADDRESS, tears the bed down and exits with
#                                     CMD's status; 77 when the bed cannot be made here.
#   source avahi_bed.sh               defines bed_up, bed_exec and bed_down for other scripts.
#
# Everything the bed starts is torn down on every way out of the runner (trap). A runner that
# was killed outright leaves its namespace behind; the next bed_up removes such leftovers.

BED_SKIP=77
BED_PREFIX=zelmora-test
# How long the bus and the daemon get to come up, and the runner's command to finish.
BED_START_DEADLINE_SECONDS=${BED_START_DEADLINE_SECONDS:-20}
BED_COMMAND_TIMEOUT_SECONDS=${BED_COMMAND_TIMEOUT_SECONDS:-240}

BED_NS=""
BED_DIR=""
BED_BUS_ADDRESS=""
BED_BUS_PID=""
BED_DAEMON_PID=""

bed_say() {
    echo "avahi bed: $*" >&2
}

# Fails (status 77) with a message when this machine cannot host the bed.
bed_check() {
    if [ "$(id -u)" -ne 0 ]; then
        bed_say "skipped: needs root to make a network namespace"
        return $BED_SKIP
    fi
    local tool
    for tool in ip unshare mount dbus-daemon dbus-send avahi-daemon avahi-browse avahi-publish timeout; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            bed_say "skipped: '$tool' is not installed (packages: iproute2 dbus avahi-daemon avahi-utils)"
            return $BED_SKIP
        fi
    done
    if ! ip netns list >/dev/null 2>&1; then
        bed_say "skipped: 'ip netns' does not work here"
        return $BED_SKIP
    fi
    return 0
}

# Removes the namespaces and temp folders of runners that died without tearing down.
bed_reap_stale() {
    local ns owner pid dir
    for ns in $(ip netns list 2>/dev/null | awk '{print $1}' | grep "^${BED_PREFIX}-[0-9]*-[0-9]*$"); do
        owner=${ns#"${BED_PREFIX}-"}
        owner=${owner%%-*}
        if kill -0 "$owner" 2>/dev/null; then
            continue
        fi
        for pid in $(ip netns pids "$ns" 2>/dev/null); do
            kill -KILL "$pid" 2>/dev/null
        done
        ip netns del "$ns" 2>/dev/null && bed_say "removed the stale namespace $ns"
    done
    for dir in /tmp/"${BED_PREFIX}"-*; do
        [ -d "$dir" ] || continue
        owner=${dir#/tmp/"${BED_PREFIX}"-}
        owner=${owner%%.*}
        case "$owner" in '' | *[!0-9]*) continue ;; esac
        kill -0 "$owner" 2>/dev/null || rm -rf "$dir"
    done
}

# Polls CMD until it succeeds; fails after the start deadline or once process PID has died.
bed_wait_for() {
    local pid=$1
    shift
    local deadline=$((SECONDS + BED_START_DEADLINE_SECONDS))
    until "$@" >/dev/null 2>&1; do
        if ! kill -0 "$pid" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
            return 1
        fi
        sleep 0.05
    done
}

bed_daemon_running() {
    # The server's state 2 is AVAHI_SERVER_RUNNING: its host name is established.
    bed_in_ns dbus-send --system --print-reply --dest=org.freedesktop.Avahi / \
        org.freedesktop.Avahi.Server.GetState | grep -q "int32 2"
}

bed_bus_answers() {
    bed_in_ns dbus-send --system --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetId
}

# Runs a command inside the namespace, on the bed's bus.
bed_in_ns() {
    ip netns exec "$BED_NS" env DBUS_SYSTEM_BUS_ADDRESS="$BED_BUS_ADDRESS" ZELMORA_AVAHI_BED="$BED_NS" "$@"
}

bed_write_bus_config() {
    # The system bus's own default policy (nobody owns names or calls methods unless a
    # service's policy file allows it), so the tests meet the rules a real machine has.
    cat >"$BED_DIR/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$BED_DIR/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <deny own="*"/>
    <deny send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_requested_reply="true" send_type="method_return"/>
    <allow send_requested_reply="true" send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
    <allow receive_type="signal"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus.Introspectable"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus.Properties"/>
  </policy>
  <includedir>/usr/share/dbus-1/system.d</includedir>
  <includedir>/etc/dbus-1/system.d</includedir>
</busconfig>
EOF
}

bed_write_daemon_config() {
    cat >"$BED_DIR/avahi-daemon.conf" <<EOF
[server]
host-name=zelmora-bed
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
ratelimit-interval-usec=1000000
ratelimit-burst=1000

[wide-area]
enable-wide-area=no

[publish]
publish-addresses=yes
publish-hinfo=no
publish-workstation=no
publish-domain=no

[reflector]
enable-reflector=no
EOF
}

# Makes the bed. On failure tears down what it made and returns 77 (with a message).
bed_up() {
    bed_check || return $?
    bed_reap_stale

    BED_DIR=$(mktemp -d "/tmp/${BED_PREFIX}-$$.XXXXXX") || {
        bed_say "skipped: cannot make a temp folder"
        return $BED_SKIP
    }
    BED_BUS_ADDRESS="unix:path=$BED_DIR/system_bus_socket"

    BED_NS="${BED_PREFIX}-$$-${RANDOM}"
    if ! ip netns add "$BED_NS" 2>"$BED_DIR/netns.err"; then
        bed_say "skipped: cannot add a network namespace: $(cat "$BED_DIR/netns.err")"
        BED_NS=""
        bed_down
        return $BED_SKIP
    fi
    if ! ip -n "$BED_NS" link set lo up || ! ip -n "$BED_NS" link set lo multicast on; then
        bed_say "skipped: cannot bring up loopback with multicast in $BED_NS"
        bed_down
        return $BED_SKIP
    fi
    # Loopback alone: a namespace that somehow holds another interface is not safe to use.
    if [ "$(ip -n "$BED_NS" -o link show | awk -F': ' '{print $2}')" != "lo" ]; then
        bed_say "skipped: $BED_NS holds interfaces other than lo"
        bed_down
        return $BED_SKIP
    fi

    bed_write_bus_config
    ip netns exec "$BED_NS" dbus-daemon --config-file="$BED_DIR/bus.conf" --nofork --nopidfile \
        >"$BED_DIR/bus.log" 2>&1 &
    BED_BUS_PID=$!
    if ! bed_wait_for "$BED_BUS_PID" bed_bus_answers; then
        bed_say "skipped: the test bus did not come up: $(tail -n 5 "$BED_DIR/bus.log")"
        bed_down
        return $BED_SKIP
    fi

    # A private tmpfs over /run holds the daemon's pid file and socket, so neither meets a real
    # daemon's /run/avahi-daemon; the bed's own files are in /tmp, out of its way.
    bed_write_daemon_config
    ip netns exec "$BED_NS" env DBUS_SYSTEM_BUS_ADDRESS="$BED_BUS_ADDRESS" \
        unshare --mount --propagation private sh -c \
        'mount -t tmpfs -o mode=0755,size=1m zelmora-bed /run && exec avahi-daemon -f "$1" --no-drop-root --no-chroot --no-rlimits' \
        sh "$BED_DIR/avahi-daemon.conf" >"$BED_DIR/avahi.log" 2>&1 &
    BED_DAEMON_PID=$!
    if ! bed_wait_for "$BED_DAEMON_PID" bed_daemon_running; then
        bed_say "skipped: avahi-daemon did not come up: $(tail -n 5 "$BED_DIR/avahi.log")"
        bed_down
        return $BED_SKIP
    fi
    export BED_NS BED_BUS_ADDRESS
    return 0
}

# Stops whatever bed_up started: harmless to call twice or after a partial bed_up.
bed_down() {
    local pid
    for pid in $BED_DAEMON_PID $BED_BUS_PID; do
        # "|| true" throughout: a caller's set -e must not cut the teardown short.
        { kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; } || true
    done
    BED_DAEMON_PID=""
    BED_BUS_PID=""
    if [ -n "$BED_NS" ]; then
        # Whatever the command left running in the namespace (a publisher, say) goes too.
        for pid in $(ip netns pids "$BED_NS" 2>/dev/null); do
            kill -KILL "$pid" 2>/dev/null || true
        done
        ip netns del "$BED_NS" 2>/dev/null || true
        BED_NS=""
    fi
    if [ -n "$BED_DIR" ]; then
        rm -rf "$BED_DIR"
        BED_DIR=""
    fi
}

# Runs CMD inside the bed with a time limit, so the runner always gets to tear down.
bed_exec() {
    bed_in_ns timeout --kill-after=5 "$BED_COMMAND_TIMEOUT_SECONDS" "$@"
}

bed_run() {
    trap 'bed_down' EXIT
    trap 'bed_down; exit 130' INT
    trap 'bed_down; exit 143' TERM HUP
    local status=0
    bed_up || return $?
    # In the background, so that a signal to the runner is handled at once, not after CMD.
    bed_exec "$@" &
    wait $! || status=$?
    bed_down
    trap - EXIT INT TERM HUP
    return $status
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    if [ "${1:-}" != "run" ] || [ "${2:-}" != "--" ] || [ $# -lt 3 ]; then
        echo "usage: $0 run -- COMMAND [ARGUMENT...]" >&2
        exit 2
    fi
    shift 2
    bed_run "$@"
    exit $?
fi
