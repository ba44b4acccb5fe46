#!/usr/bin/env bash
# A board font's graphic characters against DOSBox's: the shades,
# line-drawing characters, blocks and half blocks (B0h-DFh) and the filled
# square (FEh) must be those a DOS helper captures under DOSBox (FONTDUMP:
# the 8x16 font from plane 2; ROMFONT: the video BIOS's 8x8 font), pixel for
# pixel. The host command writes the board's font to the file named after
# its own arguments.
# Usage: check_font_dos.sh HEIGHT DOS_DIR HELPER.EXE "MACHINE..." HOST_COMMAND...
set -u
here=$(cd "$(dirname "$0")" && pwd)
height=$1 dos=$2 helper=$3 machines=$4
shift 4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && PCBOARD="display=none" "$@" host.font) || { echo "FAIL: $* host.font"; exit 1; }
# The graphic glyphs, one a line: the code and the row bytes in hex.
graphic() {
    od -An -v -tx1 -w"$height" -N $((256 * height)) "$1" |
        awk '{ c = NR - 1 } (c >= 176 && c <= 223) || c == 254 { printf "%02X%s\n", c, $0 }'
}
graphic "$work/host.font" > "$work/host.txt"
failures=0
for machine in $machines; do
    "$here/../dos/run_dos.sh" -o "$work/$machine" -m "$machine" -T "$dos" "$dos/$helper" \
        FONT.BIN > /dev/null || { echo "FAIL: $helper on $machine"; failures=$((failures + 1)); continue; }
    graphic "$work/$machine/drive/FONT.BIN" > "$work/$machine.txt"
    differing=$(diff "$work/host.txt" "$work/$machine.txt" | awk '/^>/ { printf " %s", substr($2, 1, 2) }')
    if [ -n "$differing" ] || [ "$(wc -l < "$work/host.txt")" != 49 ]; then
        echo "FAIL: $machine: glyphs that differ:$differing"
        failures=$((failures + 1))
    else
        echo "$machine: the 49 graphic glyphs of the 8x$height font are DOSBox's"
    fi
done
exit $((failures > 0))
