#!/usr/bin/env bash
# Runs the list file and command-line fuzz targets for SECONDS each (default
# 60) from the seeds in corpus/. A refusal leaves the program through exit(),
# which the harness turns into a jump back; it closes the streams the program
# left open, so leak detection stays on.
# Usage: fuzz/maker/run.sh BUILD_DIR [SECONDS]      (BUILD_DIR: the build of fuzz/)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)/maker
seconds=${2:-60}
# Every run writes a file: a memory file system keeps that off the disk.
[ -z "${TMPDIR:-}" ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
work=$(mktemp -d "${TMPDIR:-/tmp}/maker_fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
for target in list_file command_line; do
    mkdir -p "$work/$target"
    # The target's own folder goes inside $work too, should it end by a crash.
    TMPDIR=$work "$build/fuzz_$target" -max_total_time="$seconds" -max_len=1024 \
        -print_final_stats=1 \
        "$work/$target" "$here/corpus/$target"
done
