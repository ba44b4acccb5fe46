#!/bin/sh
# A bounded fuzz run of the GIF decoder:
#   fuzz/gif/run_fuzz.sh BUILD_DIR [SECONDS] [--update]
# BUILD_DIR is the build of fuzz/ (fuzz/CMakeLists.txt). Seeds: the checked-in
# corpus and the project's own fixtures (up to 16 KiB). With --update, inputs
# that add coverage are merged into fuzz/gif/corpus. Exits non-zero on a finding.
set -eu
build=$(cd "$1" && pwd)/gif
seconds=${2:-120}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/all" "$work/seeds" "$work/new"
"$build/make_gif_fixtures" "$work/all"
find "$work/all" -name '*.gif' -size -16k -exec cp {} "$work/seeds/" \;

cd "$work"
"$build/fuzz_gif_decode" -dict="$here/gif.dict" -max_total_time="$seconds" \
    -max_len=16384 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/new" "$here/corpus" "$work/seeds"

if [ "${3:-}" = "--update" ]; then
    "$build/fuzz_gif_decode" -merge=1 -max_len=16384 "$here/corpus" "$work/new" "$work/seeds"
fi
