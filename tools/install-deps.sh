#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
packages=(
    cmake g++ make binutils pkg-config python3
    libgtest-dev libpng-dev zlib1g-dev libgif-dev libsdl2-dev libx11-dev libstb-dev
    libjpeg62-turbo-dev libwebp-dev
    libarchive-dev
    clang clang-format libclang-rt-14-dev
    dosbox imagemagick pngcheck pngquant ansilove tmux xvfb xdotool
    zip unzip dpkg-dev lintian groff-base man-db
    emscripten terser chromium chromium-driver python3-selenium
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

# Another apt or dpkg (an unattended upgrade, a second shell) may hold the
# package lock: wait for it rather than fail at once. apt waits by itself
# with DPkg::Lock::Timeout; where fuser can see the holder, a line says so.
lock_wait=600
locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock)
lock_held() {
    command -v fuser > /dev/null && $sudo fuser "${locks[@]}" > /dev/null 2>&1
}
apt() {
    if lock_held; then
        echo "install-deps: another apt or dpkg holds the package lock; waiting up to ${lock_wait}s for it"
        waited=0
        while lock_held && [ $waited -lt $lock_wait ]; do
            sleep 2
            waited=$((waited + 2))
        done
    fi
    $sudo apt-get -o DPkg::Lock::Timeout=$lock_wait "$@"
}
echo "install-deps: installing ${missing[*]} (waiting up to ${lock_wait}s for the package lock if another apt holds it)"
apt update -qq
apt install -y -qq "${missing[@]}"
