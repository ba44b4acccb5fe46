#!/usr/bin/env bash
# Builds the loader fuzz targets with clang and runs each for SECONDS
# (default 60), starting from the seeds in corpus/ plus generated seeds that
# are too large to keep: past line 1000, and past the 16-bit line number.
# Usage: fuzz/velmora/run.sh [SECONDS] [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
seconds=${1:-60}
build=${2:-$here/../../build-fuzz-velmora}
cmake -S "$here" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$(nproc)"

seeds=$(mktemp -d "${TMPDIR:-/tmp}/velmora_seeds.XXXXXX")
trap 'rm -rf "$seeds"' EXIT
for loader in ansi plain; do
    mkdir -p "$seeds/$loader" "$build/corpus_$loader"
    cp "$here/corpus/$loader"/* "$seeds/$loader/"
    for n in $(seq 1 1100); do printf '%d\r\n' "$n"; done > "$seeds/$loader/lines1100"
    { head -c 32768 /dev/zero | tr '\0' '\r'; printf 'ab@X1Fcd'; } > "$seeds/$loader/wrapped"
done
for loader in ansi plain; do
    dict=()
    [ $loader = ansi ] && dict=(-dict="$here/ansi.dict")
    "$build/fuzz_${loader}_loader" "${dict[@]}" -max_len=40000 -len_control=0 \
        -max_total_time="$seconds" -print_final_stats=1 \
        "$build/corpus_$loader" "$seeds/$loader"
done
