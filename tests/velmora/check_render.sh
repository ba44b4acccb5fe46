#!/usr/bin/env bash
# velmora-render end to end: the loader its extension picks, the picture's
# size (25 to 1000 lines of 16 pixels, 640 wide), the cells file, the exit
# codes, and outputs that replace nothing unless they are complete.
# Usage: check_render.sh VELMORA_RENDER
set -u
render=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/render.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The first cell (character, attribute) of a cells file, as two numbers.
first_cell() { od -An -tu1 -N2 "$1" | tr -s ' ' | sed 's/^ //'; }
# PNG width and height from the header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print ($1*2^24+$2*2^16+$3*2^8+$4) "x" ($5*2^24+$6*2^16+$7*2^8+$8)}'; }
# A valid PNG to strict readers: pngcheck (every chunk and CRC), and
# ImageMagick decoding it to the end.
valid_png() { pngcheck -q "$1" > /dev/null && convert "$1" ppm:- > /dev/null 2>&1; }

# ESC[31m then A: red "A" through the ANSI interpreter, the escape character
# itself through the plain loader.
for case in "A.ANS 65 4" "B.ans 65 4" "C.AnS 65 4" "D.TXT 27 7" "E.ANSI 27 7" "F 27 7" \
            "G.ANS.TXT 27 7"; do
    set -- $case
    printf '\033[31mA' > "$work/$1"
    "$render" "$work/$1" "$work/out.png" --cells "$work/out.bin" || fail "$1: exit code"
    [ "$(first_cell "$work/out.bin")" = "$2 $3" ] || fail "$1: first cell $(first_cell "$work/out.bin")"
done

# Lines: raised to 25, cut to 1000; the cells file holds 160 bytes a line.
printf 'x\r\n%.0s' $(seq 1 30) > "$work/MID.ANS"
printf '\033[1200;1Hx' > "$work/FAR.ANS"
for case in "A.ANS 25" "MID.ANS 30" "FAR.ANS 1000"; do
    set -- $case
    "$render" "$work/$1" "$work/out.png" --cells "$work/out.bin" || fail "$1: exit code"
    [ "$(png_size "$work/out.png")" = "640x$(($2 * 16))" ] || fail "$1: picture $(png_size "$work/out.png")"
    valid_png "$work/out.png" || fail "$1: not a valid PNG: $(pngcheck "$work/out.png")"
    [ "$(stat -c %s "$work/out.bin")" = $(($2 * 160)) ] || fail "$1: cells file size"
done
[ "$("$render" "$work/FAR.ANS" "$work/out.png" --lines)" = "lines 1200" ] || fail "unclipped line count"

"$render" "$work/A.ANS" > /dev/null 2> "$work/err"
[ $? = 2 ] && grep -q '^usage: velmora-render' "$work/err" || fail "usage: exit code or message"
"$render" --help | grep -q '^usage: velmora-render' || fail "--help"
"$render" --version | grep -Eqx 'velmora-render [0-9]+\.[0-9]+' || fail "--version"
"$render" "$work/A.ANS" "$work/no/such/folder/out.png" > /dev/null 2> "$work/err"
[ $? = 29 ] || fail "unwritable output: exit code"
grep -q "no/such/folder/out.png" "$work/err" || fail "unwritable output: message names the file"
report=$("$render" "$work/none.ans" "$work/out.png" 2> "$work/err")
[ $? = 2 ] || fail "missing file: exit code"
echo "$report" | grep -Eq '^Runtime error 002 at 0000:[0-9A-F]{4}\.$' || fail "missing file: report"
grep -q "none.ans" "$work/err" || fail "missing file: message names the file"

# Failures replace nothing and leave no temporary file behind: an output
# that is the input (also in another letter case), a cells file that cannot
# be written, a disk that fills up (a file size limit stands in for it), a
# folder as output.
mkdir -p "$work/keep" "$work/keep/dir.png"
printf 'old picture' > "$work/keep/old.png"
printf '\033[1;1HART' > "$work/keep/ART.ANS"
sums() { (cd "$work/keep" && find . -type f -exec md5sum {} + | sort; ls -A | sort); }
before=$(sums)
for case in "same:ART.ANS" "case:art.ans" "cells:old.png --cells no/dir/x.bin" \
            "big:old.png" "folder:dir.png" "twice:old.png --cells old.png"; do
    name=${case%%:*} args=${case#*:}
    set -- $args
    if [ "$name" = big ]; then
        (cd "$work/keep" && ulimit -f 2 && trap '' XFSZ && "$render" "$work/FAR.ANS" "$@") > /dev/null 2> "$work/err"
    else
        (cd "$work/keep" && "$render" ART.ANS "$@") > /dev/null 2> "$work/err"
    fi
    status=$?
    [ $status != 0 ] || fail "$name: exit code 0"
    [ -s "$work/err" ] || fail "$name: no message"
    [ "$(sums)" = "$before" ] || fail "$name: files changed"
done
(cd "$work/keep" && "$render" ART.ANS old.png --cells old.bin) || fail "replacing an output: exit code"
[ "$(png_size "$work/keep/old.png")" = 640x400 ] || fail "replacing an output: picture"
valid_png "$work/keep/old.png" || fail "replacing an output: not a valid PNG"
[ "$(stat -c %a "$work/keep/old.bin")" = "$(printf '%o' $((0666 & ~0$(umask))))" ] ||
    fail "cells file: mode of a new file"

[ $failures -eq 0 ] && echo "velmora-render: all cases pass"
exit $((failures > 0))
