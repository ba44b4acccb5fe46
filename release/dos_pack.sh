#!/usr/bin/env bash
# The DOS archive: README.TXT and FILE_ID.DIZ in DOS form (CR LF line ends,
# at most 80 columns; the description archive listings show at most 10 lines
# of 45), zipped with the programs into PIXOVA.ZIP. VELMORA's part of each
# text comes only with VELMORA.EXE.
# Usage: dos_pack.sh SOURCE_DIR DOS_DIR DIST_DIR PROGRAM.EXE...
set -euo pipefail
source_dir=$1 dos_dir=$2 dist_dir=$3
shift 3
with_velmora=0
for program in "$@"; do [ "$program" = VELMORA.EXE ] && with_velmora=1; done

# dos_text OUT COLUMNS LINES SOURCE...: joins the sources, checks the
# limits and writes OUT with CR LF line ends.
dos_text() {
    local out=$1 columns=$2 lines=$3
    shift 3
    cat "$@" | awk -v columns="$columns" -v lines="$lines" -v name="$(basename "$out")" '
        length($0) > columns { printf "%s: line %d has %d columns, more than %d\n", name, NR, length($0), columns > "/dev/stderr"; bad = 1 }
        /[^ -~]/ { printf "%s: line %d holds a byte outside printable ASCII\n", name, NR > "/dev/stderr"; bad = 1 }
        { printf "%s\r\n", $0 }
        END { if (NR > lines) { printf "%s: %d lines, more than %d\n", name, NR, lines > "/dev/stderr"; bad = 1 }
              exit bad }' > "$out.tmp"
    mv "$out.tmp" "$out"
}

mkdir -p "$dist_dir"
readme=("$source_dir/README.TXT") diz=("$source_dir/FILE_ID.DIZ")
if [ $with_velmora = 1 ]; then
    readme+=("$source_dir/VELMORA.TXT")
    diz+=("$source_dir/VELMORA.DIZ")
fi
dos_text "$dist_dir/README.TXT" 80 100000 "${readme[@]}"
dos_text "$dist_dir/FILE_ID.DIZ" 45 10 "${diz[@]}"

# zip without extra attributes when it is installed, else CMake's own writer.
stage=$dist_dir/pack
rm -rf "$stage" "$dist_dir/PIXOVA.ZIP.tmp"
mkdir "$stage"
for program in "$@"; do cp "$dos_dir/$program" "$stage/"; done
cp "$dist_dir/README.TXT" "$dist_dir/FILE_ID.DIZ" "$stage/"
if command -v zip > /dev/null; then
    (cd "$stage" && zip -q -X ../PIXOVA.ZIP.tmp "$@" README.TXT FILE_ID.DIZ)
else
    (cd "$stage" && cmake -E tar cf ../PIXOVA.ZIP.tmp --format=zip "$@" README.TXT FILE_ID.DIZ)
fi
rm -rf "$stage"
mv "$dist_dir/PIXOVA.ZIP.tmp" "$dist_dir/PIXOVA.ZIP"
