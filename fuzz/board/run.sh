#!/usr/bin/env bash
# Runs the short-names and the archive fuzz targets for SECONDS (default 60)
# each, from a few seeds and the inputs in corpus/ that reached new code in
# earlier runs; the archive target's seeds are the test packs (but the 1 GiB
# bomb) and two archives made by zip, one written as a stream.
# Usage: fuzz/board/run.sh BUILD_DIR [SECONDS]    (BUILD_DIR: the build of fuzz/)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)/board
seconds=${2:-60}

work=$(mktemp -d "${TMPDIR:-/tmp}/board_fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/seeds" "$work/corpus"
printf 'LongFileName.ans/pic.gif/PIC.GIF/Pic.Gif/alongn~1.txt/Alongname.txt' > "$work/seeds/aliases"
printf '.profile/a+b.txt/Block Text/x.jpeg/two.dots.ans/r\xc3\xa9sum\xc3\xa9.txt' > "$work/seeds/characters"
for n in $(seq 1 120); do printf 'numbered-%d.txt/' "$n"; done > "$work/seeds/numbers"
"$build/fuzz_short_names" -max_len=4096 -max_total_time="$seconds" -print_final_stats=1 \
    "$work/corpus" "$work/seeds" "$here/corpus/short_names"

mkdir -p "$work/packs" "$work/seeds_zip" "$work/corpus_zip" "$work/tree/A/B"
python3 "$here/../../tests/board/make_packs.py" "$work/packs"
rm "$work/packs/bomb.zip"
cp "$work/packs"/*.zip "$here/corpus/archive"/* "$work/seeds_zip/"
printf 'streamed piece\r\n' | zip -q -X - - > "$work/seeds_zip/stream.zip"
printf 'deep\r\n' > "$work/tree/A/B/DEEP.ANS"
printf 'top\r\n' > "$work/tree/Top Level.txt"
(cd "$work/tree" && zip -q -r -X "$work/seeds_zip/tree.zip" .)
"$build/fuzz_archive" -dict="$here/zip.dict" -max_len=4096 -max_total_time="$seconds" \
    -print_final_stats=1 "$work/corpus_zip" "$work/seeds_zip"
