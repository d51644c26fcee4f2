#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright 2026 Zelmora maintainers
# The install guard of scripts/install-deps.sh, with stand-ins for apt-get, dpkg-query, pgrep,
# systemctl and sudo on the PATH, so nothing is installed and no real policy file or service is
# touched, as root or not: while apt-get runs, a policy that forbids starting services is in
# place; a policy made by the script is gone afterwards, also when apt-get fails; one the
# machine had is left as it was; a daemon that the install started is reported; on a systemd
# machine the daemon the install brought is left disabled.
# Usage: install_deps_guard.sh <source-dir>
set -euo pipefail
script="$(realpath "$1")/scripts/install-deps.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/zelmora-install-guard.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"

# Every package is missing, so the script always gets to its install.
cat >"$work/bin/dpkg-query" <<'SH'
#!/bin/sh
exit 1
SH
# Notes what the policy said during the install ("absent", or its status and first comment).
cat >"$work/bin/apt-get" <<'SH'
#!/bin/sh
[ "$1" = update ] && exit 0
if [ -x "$ZELMORA_POLICY_RC_D" ]; then
    status=0
    "$ZELMORA_POLICY_RC_D" avahi-daemon start >/dev/null 2>&1 || status=$?
    echo "$status $(sed -n 2p "$ZELMORA_POLICY_RC_D")" >"$GUARD_WORK/during"
else
    echo absent >"$GUARD_WORK/during"
fi
[ -e "$GUARD_WORK/install-starts-daemon" ] && touch "$GUARD_WORK/daemon-running"
exit "$(cat "$GUARD_WORK/apt-status")"
SH
# A running daemon is played by this test's own process, which lives in the machine's own
# network namespace.
cat >"$work/bin/pgrep" <<'SH'
#!/bin/sh
[ -e "$GUARD_WORK/daemon-running" ] && echo "$GUARD_PID"
exit 0
SH
# Notes how it was asked to change the services.
cat >"$work/bin/systemctl" <<'SH'
#!/bin/sh
echo "$*" >>"$GUARD_WORK/systemctl"
SH
# sudo would reset PATH and reach the real tools; the stand-in runs the command as it is.
cat >"$work/bin/sudo" <<'SH'
#!/bin/sh
exec "$@"
SH
chmod +x "$work/bin/"*

failed=0
# run CASE_NAME APT_STATUS MACHINE_POLICY(yes|no) DAEMON(none|before|by-install) SYSTEMD(yes|no)
#     EXPECTED_STATUS EXPECTED_DURING EXPECTED_MESSAGE(grep pattern, or "")
run() {
    local name=$1 apt_status=$2 machine_policy=$3 daemon=$4 systemd=$5 want_status=$6 want_during=$7 want_message=$8
    local policy="$work/policy-rc.d"
    rm -rf "$policy" "$work/during" "$work/daemon-running" "$work/install-starts-daemon" "$work/systemctl" \
        "$work/systemd"
    [ "$systemd" = yes ] && mkdir "$work/systemd"
    echo "$apt_status" >"$work/apt-status"
    if [ "$machine_policy" = yes ]; then
        printf '#!/bin/sh\n# the machine'"'"'s own\nexit 101\n' >"$policy"
        chmod 755 "$policy"
    fi
    case "$daemon" in
        before) touch "$work/daemon-running" ;;
        by-install) touch "$work/install-starts-daemon" ;;
    esac
    local status=0
    PATH="$work/bin:$PATH" GUARD_WORK="$work" GUARD_PID=$$ ZELMORA_POLICY_RC_D="$policy" \
        ZELMORA_SYSTEMD_DIR="$work/systemd" bash "$script" --test >"$work/out" 2>&1 || status=$?
    local problems=()
    [ "$status" -eq "$want_status" ] || problems+=("status $status, expected $want_status")
    [ "$(cat "$work/during" 2>/dev/null)" = "$want_during" ] ||
        problems+=("policy during the install: '$(cat "$work/during" 2>/dev/null)', expected '$want_during'")
    if [ "$machine_policy" = yes ]; then
        [ "$(sed -n 2p "$policy" 2>/dev/null)" = "# the machine's own" ] || problems+=("the machine's policy was changed")
    elif [ -e "$policy" ]; then
        problems+=("the policy made for the install is still there")
    fi
    local want_systemctl=""
    [ "$systemd" = yes ] && [ "$status" -eq 0 ] && want_systemctl="disable --quiet avahi-daemon.service avahi-daemon.socket"
    [ "$(cat "$work/systemctl" 2>/dev/null)" = "$want_systemctl" ] ||
        problems+=("systemctl asked '$(cat "$work/systemctl" 2>/dev/null)', expected '$want_systemctl'")
    if [ -n "$want_message" ]; then
        grep -q -- "$want_message" "$work/out" || problems+=("no message matching '$want_message'")
    elif grep -q "^install-deps:" "$work/out"; then
        problems+=("an unexpected message about the daemon")
    fi
    if [ ${#problems[@]} -eq 0 ]; then
        echo "ok   $name"
    else
        echo "FAIL $name: ${problems[*]}"
        sed 's/^/     | /' "$work/out"
        failed=$((failed + 1))
    fi
}

made="101 # Made by install-deps.sh for the length of one install: start no services."
run "no policy: one is made for the install and removed" 0 no none no 0 "$made" ""
run "no policy, the install fails: removed all the same" 100 no none no 100 "$made" ""
run "the machine's policy is used and kept" 0 yes none no 0 "101 # the machine's own" ""
run "a daemon started by the install is reported" 0 no by-install no 0 "$made" "warning: avahi-daemon is running now"
run "a daemon the machine ran before is only noted" 0 no before no 0 "$made" "runs its own avahi-daemon"
run "systemd: the daemon the install brought is left disabled" 0 no none yes 0 "$made" "installed but disabled"
run "systemd, the install fails: nothing disabled" 100 no none yes 100 "$made" ""

[ "$failed" -eq 0 ] || exit 1
echo "install guard: passed"
