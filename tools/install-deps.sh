#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
packages=(
    cmake g++ make binutils pkg-config python3
    libgtest-dev libpng-dev zlib1g-dev libgif-dev libsdl2-dev libx11-dev libstb-dev
    libarchive-dev
    clang clang-format libclang-rt-14-dev
    dosbox imagemagick pngcheck ansilove tmux xvfb xdotool
    zip unzip dpkg-dev lintian groff-base man-db
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}"
