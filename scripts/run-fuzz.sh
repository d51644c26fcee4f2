#!/usr/bin/env bash
# Builds the line-framer fuzz target with libFuzzer and runs it for FUZZ_SECONDS (default 60).
# Usage: scripts/run-fuzz.sh [extra libFuzzer options]
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="$ROOT/build-fuzz"
CXX="${FUZZ_CXX:-clang++-14}"

if ! command -v "$CXX" >/dev/null 2>&1; then
  echo "run-fuzz: $CXX not found; skipping the fuzz run."
  exit 0
fi

mkdir -p "$OUT/corpus"
"$CXX" -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$ROOT" \
  "$ROOT/fuzz/framer_fuzz.cpp" "$ROOT/net/line_framer.cpp" "$ROOT/core/text_util.cpp" \
  -licuuc -o "$OUT/framer_fuzz"

# A few seeds that reach the interesting paths early: split characters, CR LF, bad bytes.
printf '\x03\x01\x02\x05pos:7:7\r\nname:\xe4\xb8\xad\n\xff\n  \n' >"$OUT/corpus/seed-mixed"
printf '\x21\x02pos:1:1\nname:abcdefgh\nx\n' >"$OUT/corpus/seed-small-limit"
printf '\x01\x00name:\xe4\xb8\xad\xe4\xb8\xad\nrestart' >"$OUT/corpus/seed-bytewise"

cd "$OUT"
exec ./framer_fuzz -max_total_time="${FUZZ_SECONDS:-60}" "$@" corpus
