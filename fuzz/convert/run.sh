#!/usr/bin/env bash
# Runs the picture conversion fuzz target for SECONDS (default 60), seeded
# from the test pictures the tests draw (MAKE_TEST_PICTURES write) and the
# inputs kept in corpus/.
# Usage: fuzz/convert/run.sh BUILD_DIR MAKE_TEST_PICTURES [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)/convert
make_pictures=$2
seconds=${3:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/seeds"
"$make_pictures" write "$work/seeds" > /dev/null
# libimagequant's threads would only add to each run's time.
kept=()
[ -d "$here/corpus" ] && kept=("$here/corpus")
OMP_NUM_THREADS=1 "$build/fuzz_picture" -max_total_time="$seconds" -max_len=65536 -timeout=60 \
    -print_final_stats=1 "$work/corpus" "$work/seeds" "${kept[@]}"
