# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright 2026 Zelmora maintainers
# shellcheck shell=bash
# The tally of a test script made of many named checks: `ok NAME` and `fail NAME` count and
# print one line each; `checks_summary` prints the totals and fails when any check failed.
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
checks_summary() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
