#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright 2026 Zelmora maintainers
# An A/B match between this build's engine and another build's, shared out between processes:
# every game of `engine_ladder --ab` at each of the given limits, then the total score with a
# 95 % interval (games counted as independent, a draw as half a point).
#
#   tools/engine_ab.sh LADDER OTHER-LADDER PROCESSES LIMIT...    a limit as for --ab: 50000, 250ms
#   OPENINGS=FILE tools/engine_ab.sh ...                          from the openings of FILE
#   RULE=renju SIZE=15 tools/engine_ab.sh ...                     under a rule (free, standard,
#                                                                 renju) on a board of 15 to 20
# The other build must take the rule and size too; an older one is refused, not left to play
# free-style on 15x15.
# When there are no more processes than cores this script may use (taskset -c ...), each
# process and the other build it runs are pinned to a core of their own, so the two sides of a
# game always think on the same core and no two games share one; PIN=no leaves the placement to
# the scheduler.
set -eu
ladder=$1 other=$2 procs=$3
shift 3
openings=${OPENINGS:-}
rule=${RULE:-free} size=${SIZE:-15}
# A bad rule or size, or an other build that cannot play them, stops here, before any game.
"$ladder" --rule "$rule" --size "$size" --ab "$other" 1 2 2-1 $openings > /dev/null
if [ -n "$openings" ]; then
    games=$(( 2 * $(grep -c , "$openings") ))
else
    games=48
fi
# The cores this script may use, one a line.
cores=$(taskset -pc $$ 2>/dev/null | sed 's/.*: //' | tr ',' '\n' |
        awk -F- '{ last = NF > 1 ? $2 : $1; for (c = $1; c <= last; c++) print c }') || cores=
if [ "${PIN:-yes}" = no ] || [ -z "$cores" ] || [ "$procs" -gt "$(echo "$cores" | wc -l)" ]; then
    cores=
fi
out=$(mktemp -d)
all=$(mktemp)
trap 'rm -rf "$out" "$all"' EXIT
n=0
for limit in "$@"; do
    n=$(( n + 1 ))
    per=$(( (games + procs - 1) / procs ))
    first=1
    k=0
    while [ "$first" -le "$games" ]; do
        last=$(( first + per - 1 ))
        [ "$last" -gt "$games" ] && last=$games
        k=$(( k + 1 ))
        pin=
        [ -n "$cores" ] && pin="taskset -c $(echo "$cores" | sed -n "${k}p")"
        $pin "$ladder" --rule "$rule" --size "$size" --ab "$other" "$limit" "$games" "$first-$last" $openings > "$out/$n.$limit.$first" &
        first=$(( last + 1 ))
    done
    wait
done
cat "$out"/* | grep "^this build vs" > "$all"
echo "game: $rule ${size}x$size"
n=0
for limit in "$@"; do
    n=$(( n + 1 ))
    cat "$out/$n.$limit".* | grep '^SCORE' | sed "s/^/$limit: /"
done
awk '
    / upper won/ { w++ } / lower won/ { l++ } / draw after/ { d++ }
    /\(lower black\): upper won/ { ww++ }
    /\(lower black\)/ { wg++ }
    END {
        n = w + l + d; p = (w + d / 2) / n
        se = sqrt(p * (1 - p) / n)
        printf "TOTAL %d games: %d wins, %d losses, %d draws, %.1f%% (95%% interval %.1f%% to %.1f%%); as white %d of %d won\n",
               n, w, l, d, 100 * p, 100 * (p - 1.96 * se), 100 * (p + 1.96 * se), ww, wg
    }' "$all"
