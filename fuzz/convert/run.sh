#!/usr/bin/env bash
# Runs each of the picture conversion's fuzz targets, one a reader, seeded
# from the small test pictures of its format (MAKE_TEST_PICTURES seeds) and
# the inputs kept in corpus/FORMAT.
# Usage: fuzz/convert/run.sh BUILD_DIR MAKE_TEST_PICTURES [SECONDS|-runs=N [FORMAT...]]
#   (BUILD_DIR: the build of fuzz/; the limit is per target, default 60 s;
#   FORMAT: png jpeg webp bmp gif, all by default)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)/convert
make_pictures=$2
limit=${3:-60}
shift $(($# < 3 ? $# : 3))
formats=${*:-png jpeg webp bmp gif}
case $limit in -runs=*) bound=$limit ;; *) bound=-max_total_time=$limit ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/pictures"
"$make_pictures" seeds "$work/pictures" > /dev/null
# seed FORMAT EXTENSION: the target's seeds and its kept inputs.
seed() {
    mkdir -p "$work/seeds_$1" "$work/corpus_$1"
    cp "$work"/pictures/*."$2" "$work/seeds_$1/"
    if [ -d "$here/corpus/$1" ]; then cp "$here/corpus/$1"/* "$work/seeds_$1/"; fi
}
seed png png
seed jpeg jpg
seed webp webp
seed bmp bmp
seed gif gif
for format in $formats; do
    "$build/fuzz_picture_$format" "$bound" -max_len=4096 -timeout=30 \
        -print_final_stats=1 -artifact_prefix="$PWD/picture_${format}_" \
        "$work/corpus_$format" "$work/seeds_$format"
done
