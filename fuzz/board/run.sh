#!/usr/bin/env bash
# Runs the short-names fuzz target for SECONDS (default 60) from a few seeds.
# Usage: fuzz/board/run.sh BUILD_DIR [SECONDS]    (BUILD_DIR: the build of fuzz/)
set -euo pipefail
build=$(cd "$1" && pwd)/board
seconds=${2:-60}

work=$(mktemp -d "${TMPDIR:-/tmp}/board_fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/seeds" "$work/corpus"
printf 'LongFileName.ans/pic.gif/PIC.GIF/Pic.Gif/alongn~1.txt/Alongname.txt' > "$work/seeds/aliases"
printf '.profile/a+b.txt/Block Text/x.jpeg/two.dots.ans/r\xc3\xa9sum\xc3\xa9.txt' > "$work/seeds/characters"
for n in $(seq 1 120); do printf 'numbered-%d.txt/' "$n"; done > "$work/seeds/numbers"
"$build/fuzz_short_names" -max_len=4096 -max_total_time="$seconds" -print_final_stats=1 \
    "$work/corpus" "$work/seeds"
