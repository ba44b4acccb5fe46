#!/usr/bin/env bash
# The board's graphic characters against DOSBox's: the shades, line-drawing
# characters, blocks and half blocks (B0h-DFh) and the filled square (FEh),
# as FONTDUMP captures them from plane 2, must be the same pixel for pixel.
# Usage: check_font_dos.sh HOST_FONTDUMP DOS_DIR MACHINE...
set -u
here=$(cd "$(dirname "$0")" && pwd)
fontdump=$1 dos=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && PCBOARD="display=none" "$fontdump" host.font) || { echo "FAIL: host fontdump"; exit 1; }
# The graphic glyphs, one a line: the code and the 16 row bytes in hex.
graphic() {
    od -An -v -tx1 -w16 -N 4096 "$1" |
        awk '{ c = NR - 1 } (c >= 176 && c <= 223) || c == 254 { printf "%02X%s\n", c, $0 }'
}
graphic "$work/host.font" > "$work/host.txt"
failures=0
for machine in "$@"; do
    "$here/../dos/run_dos.sh" -o "$work/$machine" -m "$machine" -T "$dos" "$dos/FONTDUMP.EXE" \
        FONT.BIN > /dev/null || { echo "FAIL: FONTDUMP on $machine"; failures=$((failures + 1)); continue; }
    graphic "$work/$machine/drive/FONT.BIN" > "$work/$machine.txt"
    differing=$(diff "$work/host.txt" "$work/$machine.txt" | awk '/^>/ { printf " %s", substr($2, 1, 2) }')
    if [ -n "$differing" ] || [ "$(wc -l < "$work/host.txt")" != 49 ]; then
        echo "FAIL: $machine: glyphs that differ:$differing"
        failures=$((failures + 1))
    else
        echo "$machine: the 49 graphic glyphs are DOSBox's"
    fi
done
exit $((failures > 0))
