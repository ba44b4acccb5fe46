#!/usr/bin/env bash
# Builds every fuzz target with clang and gives each a bounded run.
# Usage: fuzz/run.sh BUILD_DIR [SECONDS]   (SECONDS per target, default 60;
# the GIF decoder gets three times as long). Exits non-zero on a finding.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
seconds=${2:-60}
CC=clang CXX=clang++ cmake -S "$here" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
bash "$here/maker/run.sh" "$build" "$seconds"
sh "$here/gif/run_fuzz.sh" "$build" $((seconds * 3))
bash "$here/velmora/run.sh" "$build" "$seconds"
bash "$here/board/run.sh" "$build" "$seconds"
echo "fuzz: every target ran ${seconds}s or more without a finding"
