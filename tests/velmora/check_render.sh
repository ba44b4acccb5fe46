#!/usr/bin/env bash
# velmora-render end to end: the loader its extension picks, the picture's
# size (the art's whole length in lines of 16 pixels, 640 wide), the cells
# file, messages and exit statuses, and outputs that replace nothing unless
# they are complete.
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
# ImageMagick decoding it to the end (its policy refuses pictures higher
# than 16000 pixels, which pngcheck alone checks).
valid_png() {
    pngcheck -q "$1" > /dev/null || return 1
    [ "${2:-0}" -gt 16000 ] || convert "$1" ppm:- > /dev/null 2>&1
}

# ESC[31m then A: red "A" through the ANSI reader (ANS, any extension not
# of another format, none) and through the text reader (which reads
# sequences as well); PCBoard text takes at-sign codes instead.
for case in "A.ANS 65 4" "B.ans 65 4" "C.AnS 65 4" "D.TXT 65 4" "E.ANSI 65 4" "F 65 4" \
            "G.ANS.TXT 65 4"; do
    set -- $case
    printf '\033[31mA' > "$work/$1"
    "$render" "$work/$1" "$work/out.png" --cells "$work/out.bin" || fail "$1: exit code"
    [ "$(first_cell "$work/out.bin")" = "$2 $3" ] || fail "$1: first cell $(first_cell "$work/out.bin")"
done

# Lines: as many as the art has; the cells file holds 160 bytes a line.
printf 'x\r\n%.0s' $(seq 1 30) > "$work/MID.ANS"
printf '\033[1200;1Hx' > "$work/FAR.ANS"
for case in "A.ANS 1" "MID.ANS 30" "FAR.ANS 1200"; do
    set -- $case
    "$render" "$work/$1" "$work/out.png" --cells "$work/out.bin" || fail "$1: exit code"
    [ "$(png_size "$work/out.png")" = "640x$(($2 * 16))" ] || fail "$1: picture $(png_size "$work/out.png")"
    valid_png "$work/out.png" $(($2 * 16)) || fail "$1: not a valid PNG: $(pngcheck "$work/out.png")"
    [ "$(stat -c %s "$work/out.bin")" = $(($2 * 160)) ] || fail "$1: cells file size"
done
[ "$("$render" "$work/FAR.ANS" "$work/out.png" --lines)" = "lines 1200" ] || fail "unclipped line count"

# Command-line manners: one line on standard error naming the file and the
# reason, nothing on standard output, an exit status for each kind of failure.
for case in "2:" "2:--bogus $work/A.ANS" "2:$work/A.ANS --cells" "2:$work/A.ANS a.png b.png"; do
    "$render" ${case#*:} > "$work/out" 2> "$work/err"
    status=$?
    [ $status = "${case%%:*}" ] && grep -q '^usage: velmora-render' "$work/err" && [ ! -s "$work/out" ] ||
        fail "usage '${case#*:}': exit code $status or message"
done
"$render" --help | grep -q '^usage: velmora-render' || fail "--help"
"$render" --version | grep -Eqx 'velmora-render [0-9]+\.[0-9]+' || fail "--version"
# The renderer starts no simulated PC: the board's settings are not read,
# and none of the board's functions is in the program.
PCBOARD=adapter=bogus "$render" --version > /dev/null 2>&1 || fail "--version with PCBOARD set"
if nm -C "$render" | grep -Eq ' [TtWw] board_'; then fail "the board is linked in"; fi
"$render" "$work/A.ANS" "$work/no/such/folder/out.png" > /dev/null 2> "$work/err"
[ $? = 4 ] || fail "unwritable output: exit code"
grep -qx "velmora-render: $work/no/such/folder/out.png: No such file or directory" "$work/err" ||
    fail "unwritable output: message $(cat "$work/err")"
mkdir "$work/folder.ans"
for case in "none.ans:no such file" "no/such.ans:no such folder" "folder.ans:not a file that may be read"; do
    "$render" "$work/${case%%:*}" "$work/out.png" > "$work/out" 2> "$work/err"
    status=$?
    [ $status = 1 ] || fail "${case%%:*}: exit code $status"
    [ ! -s "$work/out" ] || fail "${case%%:*}: standard output $(cat "$work/out")"
    [ "$(cat "$work/err")" = "velmora-render: $work/${case%%:*}: ${case#*:}" ] || fail "${case%%:*}: message $(cat "$work/err")"
done

# Without an output name the picture goes beside the art file.
"$render" "$work/MID.ANS" || fail "default output: exit code"
[ "$(png_size "$work/MID.ANS.png")" = 640x480 ] || fail "default output: picture"

# Failures replace nothing and leave no temporary file behind: an output
# that is the input (also in another letter case), one output named twice
# (also spelt otherwise), a cells file that cannot be written, a disk that
# fills up (a file size limit stands in for it; its signal must not end the
# program), a folder as output, given or the default name.
mkdir -p "$work/keep" "$work/keep/dir.png" "$work/keep/ART.ANS.png"
printf 'old picture' > "$work/keep/old.png"
printf '\033[1;1HART' > "$work/keep/ART.ANS"
sums() { (cd "$work/keep" && find . -type f -exec md5sum {} + | sort; ls -A | sort); }
before=$(sums)
for case in "same:3:ART.ANS" "case:3:art.ans" "twice:3:old.png --cells old.png" \
            "spelt:3:old.png --cells ./old.png" "dotted:3:./old.png --cells ../keep/old.png" \
            "new:3:new.png --cells ./new.png" \
            "cells:4:old.png --cells no/dir/x.bin" "big:4:old.png" "folder:3:dir.png" "default:3:"; do
    IFS=: read -r name wanted args <<<"$case"
    set -- $args
    if [ "$name" = big ]; then
        (cd "$work/keep" && ulimit -f 2 && "$render" "$work/FAR.ANS" "$@") > /dev/null 2> "$work/err"
    else
        (cd "$work/keep" && "$render" ART.ANS "$@") > /dev/null 2> "$work/err"
    fi
    status=$?
    [ $status = "$wanted" ] || fail "$name: exit code $status"
    grep -q '^velmora-render: [^ ]*: ' "$work/err" || fail "$name: message $(cat "$work/err")"
    [ "$(sums)" = "$before" ] || fail "$name: files changed"
done
(cd "$work/keep" && "$render" ART.ANS old.png --cells old.bin) || fail "replacing an output: exit code"
[ "$(png_size "$work/keep/old.png")" = 640x16 ] || fail "replacing an output: picture"
valid_png "$work/keep/old.png" || fail "replacing an output: not a valid PNG"
[ "$(stat -c %a "$work/keep/old.bin")" = "$(printf '%o' $((0666 & ~0$(umask))))" ] ||
    fail "cells file: mode of a new file"
# A replaced output keeps its permission bits.
chmod 600 "$work/keep/old.png"
chmod 640 "$work/keep/old.bin"
(cd "$work/keep" && "$render" ART.ANS old.png --cells old.bin) || fail "private outputs: exit code"
[ "$(stat -c %a "$work/keep/old.png") $(stat -c %a "$work/keep/old.bin")" = "600 640" ] ||
    fail "private outputs: modes $(stat -c %a "$work/keep/old.png") $(stat -c %a "$work/keep/old.bin")"

[ $failures -eq 0 ] && echo "velmora-render: all cases pass"
exit $((failures > 0))
