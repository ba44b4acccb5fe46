#!/usr/bin/env bash
# Slideshows that run by themselves under DOSBox, made by PIXOVA.EXE itself:
# a list of three pictures with /delay=1 /fadein /fadeout goes from picture
# to picture and ends without a key; with /cycle=1 it goes round the list
# until Escape, pressed 130 BIOS ticks (7.1 s) in, ends it with exit code 0
# and the text mode back. Emulated time (fixed cycles, PIT readings around a
# DOS EXEC) is reported, not asserted: the delay against a program that a
# waiting key ends, each fade against the delay alone, and how long after
# the press of Escape the looping show ended.
# Usage: check_slideshow_dos.sh DOS_DIR
set -u
. "$(dirname "$0")/../dos/dosbox.sh"
dos=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/slidecheck.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c"
cp "$dos/PIXOVA.EXE" "$dos/PITTIME.EXE" "$dos/STUFFKEY.EXE" "$dos/TIMEKEY.EXE" "$work/c/" || exit 1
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
    "STUFFKEY 27" "PITTIME LOOP.TXT C:\\LOOP.EXE > NUL" \
    "PITTIME LATER.TXT C:\\TIMEKEY.EXE ESCAPE.TXT 130 0x011B C:\\LOOP.EXE > NUL" ||
    { echo "FAIL DOSBox timed out"; exit 1; }

# seconds NAME: the program's emulated run time; its exit code must be 0.
declare -A seconds
for name in BASE DELAY FADEIN FADES SHOW LOOP LATER; do
    read -r clocks code < <(tr -d '\r' < "$work/c/$name.TXT" 2>/dev/null) ||
        { fail "$name: no result (it did not end by itself)"; continue; }
    [ "$code" = 0 ] || fail "$name: exit code $code"
    seconds[$name]=$(awk -v c="$clocks" 'BEGIN { printf "%.3f", c / 1193182 }')
done
read -r mode code < <(tr -d '\r' < "$work/c/ESCAPE.TXT" 2>/dev/null)
[ "${code:-}" = 0 ] && [ "${mode:-}" = 3 ] || fail "Escape: exit code ${code:-none}, mode ${mode:-none}"
[ $status = 0 ] || { cat "$work/c/MAKE.TXT"; exit 1; }
grep -q "Option: fadein" "$work/c/MAKE.TXT" || fail "the maker's report names no fade"

diff() { awk -v a="${seconds[$1]}" -v b="${seconds[$2]}" 'BEGIN { printf "%.3f", a - b }'; }
for name in BASE DELAY FADEIN FADES SHOW LOOP LATER; do echo "$name: ${seconds[$name]} s"; done
echo "a 1 s delay: $(diff DELAY BASE) s (one BIOS tick is 0.055 s)"
echo "a fade in: $(diff FADEIN DELAY) s; a fade out: $(diff FADES FADEIN) s"
echo "three pictures by themselves: ${seconds[SHOW]} s; Escape waiting on a looping show: $(diff LOOP BASE) s after a key on a plain picture"
echo "Escape pressed 130 ticks into a looping show: it ended $(awk -v t="${seconds[LATER]}" 'BEGIN { printf "%.3f", t - 130 * 65536 / 1193182 }') s after the tick"
exit $status
