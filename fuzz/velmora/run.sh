#!/usr/bin/env bash
# Runs each loader fuzz target for SECONDS (default 60), starting from the
# seeds in corpus/ plus generated seeds that are too large to keep: past line
# 1000, and past the 16-bit line number; then the file list's target from
# generated folders (a few entries, and more than 300) and the inputs in
# corpus/file_list that reached new code in earlier runs.
# Usage: fuzz/velmora/run.sh BUILD_DIR [SECONDS]    (BUILD_DIR: the build of fuzz/)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)/velmora
seconds=${2:-60}

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora_fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
for loader in ansi plain; do
    mkdir -p "$work/seeds_$loader" "$work/corpus_$loader"
    cp "$here/corpus/$loader"/* "$work/seeds_$loader/"
    for n in $(seq 1 1100); do printf '%d\r\n' "$n"; done > "$work/seeds_$loader/lines1100"
    { head -c 32768 /dev/zero | tr '\0' '\r'; printf 'ab@X1Fcd'; } > "$work/seeds_$loader/wrapped"
done
for loader in ansi plain; do
    dict=()
    [ $loader = ansi ] && dict=(-dict="$here/ansi.dict")
    "$build/fuzz_${loader}_loader" "${dict[@]}" -max_len=40000 -len_control=0 \
        -max_total_time="$seconds" -print_final_stats=1 \
        "$work/corpus_$loader" "$work/seeds_$loader"
done
mkdir -p "$work/seeds_list" "$work/corpus_list"
printf '\x10\x05ABCDEFGH\x40\x09\x03SUB\x00\x07LONGNAMEX\x01' > "$work/seeds_list/few"
for n in $(seq 1 320); do printf '\x02\x04F%03d\x01' "$n"; done > "$work/seeds_list/many"
# The target works in a folder of its own: findings are written here.
"$build/fuzz_file_list" -artifact_prefix="$PWD/" -max_len=4000 -max_total_time="$seconds" -print_final_stats=1 \
    "$work/corpus_list" "$work/seeds_list" "$here/corpus/file_list"
