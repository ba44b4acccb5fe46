#!/usr/bin/env bash
# The 8x8 font's graphic characters against DOSBox's: the shades,
# line-drawing characters, blocks and half blocks (B0h-DFh) and the filled
# square (FEh) of the font the renderer takes for "80x50" must be those of
# the video BIOS's 8x8 font (ROMFONT.EXE), pixel for pixel.
# Usage: check_font8_dos.sh DUMP_TEXT_FONT DOS_DIR MACHINE...
set -u
here=$(cd "$(dirname "$0")" && pwd)
dump=$1 dos=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$dump" 80x50 "$work/host.font" || { echo "FAIL: dump_text_font 80x50"; exit 1; }
# The graphic glyphs, one a line: the code and the 8 row bytes in hex.
graphic() {
    od -An -v -tx1 -w8 -N 2048 "$1" |
        awk '{ c = NR - 1 } (c >= 176 && c <= 223) || c == 254 { printf "%02X%s\n", c, $0 }'
}
graphic "$work/host.font" > "$work/host.txt"
failures=0
for machine in "$@"; do
    "$here/../dos/run_dos.sh" -o "$work/$machine" -m "$machine" -T "$dos" "$dos/ROMFONT.EXE" \
        FONT.BIN > /dev/null || { echo "FAIL: ROMFONT on $machine"; failures=$((failures + 1)); continue; }
    graphic "$work/$machine/drive/FONT.BIN" > "$work/$machine.txt"
    differing=$(diff "$work/host.txt" "$work/$machine.txt" | awk '/^>/ { printf " %s", substr($2, 1, 2) }')
    if [ -n "$differing" ] || [ "$(wc -l < "$work/host.txt")" != 49 ]; then
        echo "FAIL: $machine: glyphs that differ:$differing"
        failures=$((failures + 1))
    else
        echo "$machine: the 49 graphic glyphs of the 8x8 font are DOSBox's"
    fi
done
exit $((failures > 0))
