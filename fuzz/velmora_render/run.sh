#!/usr/bin/env bash
# Runs each of the renderer's format fuzz targets from the generated
# fixtures of its format (make_art_fixtures, well-formed and refused ones).
# Usage: fuzz/velmora_render/run.sh BUILD_DIR MAKE_ART_FIXTURES [SECONDS|-runs=N [TARGET...]]
#   (BUILD_DIR: the build of fuzz/; the limit is per target, default 60 s;
#   TARGET: ansi plain pcboard binary xbin adf idf tundra, all by default)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)/velmora_render
fixtures=$2
limit=${3:-60}
shift $(($# < 3 ? $# : 3))
targets=${*:-ansi plain pcboard binary xbin adf idf tundra}
case $limit in -runs=*) bound=$limit ;; *) bound=-max_total_time=$limit ;; esac
work=$(mktemp -d "${TMPDIR:-/tmp}/render_fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/fixtures"
"$fixtures" "$work/fixtures"
# Seeds of each target: the fixtures with its format's extensions, and the
# inputs in corpus/TARGET that reached new code in earlier runs.
seed() {
    local name=$1 ext
    shift
    mkdir -p "$work/seeds_$name" "$work/corpus_$name"
    for ext in "$@"; do cp "$work"/fixtures/*."$ext" "$work/seeds_$name/"; done
    if [ -d "$here/corpus/$name" ]; then cp "$here/corpus/$name"/* "$work/seeds_$name/"; fi
}
seed ansi ans
seed plain asc nfo
seed pcboard pcb
seed binary bin
seed xbin xb
seed adf adf
seed idf idf
seed tundra tnd
for name in $targets; do
    "$build/fuzz_render_$name" "$bound" -max_len=20000 -print_final_stats=1 \
        -artifact_prefix="$PWD/render_${name}_" "$work/corpus_$name" "$work/seeds_$name"
done
