#!/usr/bin/env bash
# Installs the Debian packages the game needs: by default what building and playing need; with
# --test also what the test suite, the benchmarks, the package checks and the asset script add.
# Does nothing when all of them are already present; uses sudo only when not root.
# Usage: scripts/install-deps.sh [--test]
set -euo pipefail

BUILD_AND_PLAY=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-gfx-dev
  libfontconfig-dev libicu-dev nlohmann-json3-dev fonts-wqy-microhei
)
TEST=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils x11-apps iproute2 python3
  imagemagick librsvg2-bin sox libsox-fmt-mp3 lame
  clang-14 libclang-rt-14-dev
  dpkg-dev desktop-file-utils appstream lintian man-db
)

PACKAGES=("${BUILD_AND_PLAY[@]}")
case "${1:-}" in
  "") ;;
  --test) PACKAGES+=("${TEST[@]}") ;;
  *)
    echo "install-deps: unknown argument '$1'; usage: $0 [--test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
