#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright 2026 Zelmora maintainers
# Installs what is missing (the test set too), builds, and runs the whole suite headless: the
# plain build (unit, network and end-to-end tests), the Debian package (built, checked without
# installing it, and its unpacked game played under Xvfb), the same suite under AddressSanitizer
# + UBSan, the network tests under ThreadSanitizer, the loss of the display during a think under
# both, and bounded fuzzing runs of the line framer and the save decoder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test

jobs=$(nproc)

echo "== plain build: every test"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELMORA_WERROR=ON -DZELMORA_TESTS=ON -DZELMORA_BENCH=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== Debian package: build, check without installing, play the unpacked game"
bash scripts/package.sh
deb=$(ls build/zelmora_*.deb)
bash tests/package/check_deb.sh "$deb" . build/package-files/check/with-screenshot.metainfo.xml
status=0
bash tests/package/installed_e2e.sh "$deb" . || status=$?
if [ "$status" -eq 77 ]; then
  echo "(the unpacked game was not played: skipped)"
elif [ "$status" -ne 0 ]; then
  exit "$status"
fi

echo "== AddressSanitizer + UBSan: unit and network tests"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZELMORA_SANITIZE=address -DZELMORA_BENCH=OFF -DZELMORA_WERROR=ON >/dev/null
cmake --build build-asan -j"$jobs"
# The must-defend table on every board size is the slowest test under the sanitizers (minutes
# each on two cores); the plain build runs it on every size, and here the smallest and the
# largest board cover what the sizes do to memory.
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions='$PWD/tests/lsan.supp'" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE e2e \
  -E 'EngineBoardSizes\.DefendsTheThreatsThatMustBeAnswered/size1[6-9]'
echo "== AddressSanitizer + UBSan: the display lost while the engine thinks"
# A sanitizer build can take far longer than a plain one to show its first window on a busy
# machine, so its waits get more room; each wait still ends as soon as what it waits for comes.
E2E_TIMEOUT=60 ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -R '^e2e_display_loss_e2e$'

echo "== ThreadSanitizer: network and protocol tests"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DZELMORA_SANITIZE=thread -DZELMORA_BENCH=OFF -DZELMORA_WERROR=ON >/dev/null
cmake --build build-tsan -j"$jobs"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L net
echo "== ThreadSanitizer: the display lost while the engine thinks"
E2E_TIMEOUT=60 TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -R '^e2e_display_loss_e2e$'

echo "== fuzzing the line framer and the save decoder"
bash scripts/run-fuzz.sh

echo "== all test stages passed"
