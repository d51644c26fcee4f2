#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it from the repository's root, where it
# finds pic/ and music/ and writes game_log.txt and save.dat.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target gobang -j"$(nproc)"
exec ./build/gobang
