#!/usr/bin/env bash
# The screen dump helper: GFXCHECK leaves a known mode 13h picture and
# palette; VIDDUMP, run after it, must save exactly those bytes.
# Usage: check_screen_dump.sh DOS_OUTPUT_DIR
set -u
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$here/run_dos.sh" -o "$work/out" -d "$1/GFXCHECK.EXE" || exit 1
perl -e 'for $y (0..199) { print pack("C*", map { ($_ ^ $y) & 255 } 0..319) }
         print pack("C*", map { ($_ & 63, 2 * $_ & 63, 3 * $_ & 63) } 0..255)' \
    > "$work/expected.bin"
if ! cmp "$work/expected.bin" "$work/out/drive/SCREEN.BIN"; then
    echo "FAIL: the dump differs from the picture GFXCHECK drew"
    exit 1
fi
