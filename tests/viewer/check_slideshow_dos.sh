#!/usr/bin/env bash
# Slideshows that run by themselves under DOSBox, made by PIXOVA.EXE itself:
# a list of three pictures with /delay=1 /fadein /fadeout goes from picture
# to picture and ends without a key; with /cycle=1 and Escape waiting, the
# show ends at once with exit code 0. Emulated time (fixed cycles, PIT
# readings around a DOS EXEC) is reported, not asserted: the delay against
# a program that a waiting key ends, and each fade against the delay alone.
# Usage: check_slideshow_dos.sh DOS_DIR
set -u
. "$(dirname "$0")/../dos/dosbox.sh"
dos=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/slidecheck.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c"
cp "$dos/PIXOVA.EXE" "$dos/PITTIME.EXE" "$dos/STUFFKEY.EXE" "$work/c/" || exit 1
for colour in red lime blue; do
    convert -size 8x8 "xc:$colour" "$work/c/${colour:0:1}.gif" || exit 1
done
(cd "$work/c" && mv r.gif R.GIF && mv l.gif L.GIF && mv b.gif B.GIF)
printf 'R /delay=1 /fadein /fadeout\r\nL /delay=1 /fadein /fadeout\r\nB /delay=1 /fadein /fadeout\r\n' \
    > "$work/c/SHOW.LST"

status=0
fail() { echo "FAIL $*"; status=1; }

dosbox_session vgaonly 30000 "$work/c" "$work" 120 \
    "PIXOVA @SHOW.LST SHOW.EXE > MAKE.TXT" \
    "PIXOVA @SHOW.LST LOOP.EXE /cycle=1 >> MAKE.TXT" \
    "PIXOVA R.GIF BASE.EXE >> MAKE.TXT" \
    "PIXOVA R.GIF DELAY.EXE /delay=1 >> MAKE.TXT" \
    "PIXOVA R.GIF FADEIN.EXE /delay=1 /fadein >> MAKE.TXT" \
    "PIXOVA R.GIF FADES.EXE /delay=1 /fadein /fadeout >> MAKE.TXT" \
    "STUFFKEY 32" "PITTIME BASE.TXT C:\\BASE.EXE > NUL" \
    "PITTIME DELAY.TXT C:\\DELAY.EXE > NUL" \
    "PITTIME FADEIN.TXT C:\\FADEIN.EXE > NUL" \
    "PITTIME FADES.TXT C:\\FADES.EXE > NUL" \
    "PITTIME SHOW.TXT C:\\SHOW.EXE > NUL" \
    "STUFFKEY 27" "PITTIME LOOP.TXT C:\\LOOP.EXE > NUL" ||
    { echo "FAIL DOSBox timed out"; exit 1; }

# seconds NAME: the program's emulated run time; its exit code must be 0.
declare -A seconds
for name in BASE DELAY FADEIN FADES SHOW LOOP; do
    read -r clocks code < <(tr -d '\r' < "$work/c/$name.TXT" 2>/dev/null) ||
        { fail "$name: no result (it did not end by itself)"; continue; }
    [ "$code" = 0 ] || fail "$name: exit code $code"
    seconds[$name]=$(awk -v c="$clocks" 'BEGIN { printf "%.3f", c / 1193182 }')
done
[ $status = 0 ] || { cat "$work/c/MAKE.TXT"; exit 1; }
grep -q "Option: fadein" "$work/c/MAKE.TXT" || fail "the maker's report names no fade"

diff() { awk -v a="${seconds[$1]}" -v b="${seconds[$2]}" 'BEGIN { printf "%.3f", a - b }'; }
for name in BASE DELAY FADEIN FADES SHOW LOOP; do echo "$name: ${seconds[$name]} s"; done
echo "a 1 s delay: $(diff DELAY BASE) s (one BIOS tick is 0.055 s)"
echo "a fade in: $(diff FADEIN DELAY) s; a fade out: $(diff FADES FADEIN) s"
echo "three pictures by themselves: ${seconds[SHOW]} s; Escape on a looping show: $(diff LOOP BASE) s after a key on a plain picture"
exit $status
