#!/usr/bin/env bash
# Installs every Debian package the game, its tests and its asset tools need.
# Does nothing when all of them are already present; uses sudo only when not root.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-gfx-dev
  libfontconfig-dev libicu-dev nlohmann-json3-dev fonts-wqy-microhei
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool xauth x11-apps imagemagick
  sox libsox-fmt-mp3 lame
  clang-14 libclang-rt-14-dev
)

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
