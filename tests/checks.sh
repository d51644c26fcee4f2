# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright 2026 Zelmora maintainers
# shellcheck shell=bash
# The tally of a test script made of many named checks: `ok NAME` and `fail NAME` count and
# print one line each; `check NAME COMMAND...` runs one named check and shows its output only when
# it fails; `checks_summary` prints the totals and fails when any check failed.
passed=0
failed=0
fail() {
    echo "FAIL $*"
    failed=$((failed + 1))
}
ok() {
    echo "ok $*"
    passed=$((passed + 1))
}
check() {
    local name=$1 out
    shift
    # The check runs in this shell, not a subshell, so what it sets stays for the checks after it.
    out=$(mktemp "${TMPDIR:-/tmp}/zelmora-check.XXXXXX")
    if "$@" >"$out" 2>&1; then
        ok "$name"
    else
        fail "$name"
        cat "$out"
    fi
    rm -f "$out"
}
checks_summary() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
