#!/usr/bin/env bash
# velmora-render end to end: the loader its extension picks, the picture's
# size (25 to 1000 lines of 16 pixels, 640 wide), the cells file and the exit
# codes.
# Usage: check_render.sh VELMORA_RENDER
set -u
render=$1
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
    [ "$(stat -c %s "$work/out.bin")" = $(($2 * 160)) ] || fail "$1: cells file size"
done
[ "$("$render" "$work/FAR.ANS" "$work/out.png" --lines)" = "lines 1200" ] || fail "unclipped line count"

"$render" "$work/A.ANS" > /dev/null 2>&1
[ $? = 1 ] || fail "usage: exit code"
"$render" "$work/A.ANS" "$work/no/such/folder/out.png" > /dev/null 2>&1
[ $? = 29 ] || fail "unwritable output: exit code"
report=$("$render" "$work/none.ans" "$work/out.png")
[ $? = 2 ] || fail "missing file: exit code"
echo "$report" | grep -Eq '^Runtime error 002 at 0000:[0-9A-F]{4}\.$' || fail "missing file: report"

[ $failures -eq 0 ] && echo "velmora-render: all cases pass"
exit $((failures > 0))
