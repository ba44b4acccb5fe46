#!/usr/bin/env bash
# Runs GFXDIAG.EXE under DOSBox on one machine type: the first run sets a
# mode and draws the pattern, the second (still in that mode) saves video
# memory. Leaves INFO.TXT and DUMP.BIN in the output folder.
# Usage: run_gfxdiag.sh GFXDIAG.EXE MACHINE MODE OUTDIR
set -u
. "$(dirname "$0")/../dos/dosbox.sh"
[ $# -eq 4 ] || { echo "usage: $0 GFXDIAG.EXE MACHINE MODE OUTDIR" >&2; exit 2; }
program=$1 machine=$2 mode=$3 out=$4

work=$(mktemp -d "${TMPDIR:-/tmp}/gfxdiag.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c" "$out"
rm -f "$out/INFO.TXT" "$out/DUMP.BIN"
cp "$program" "$work/c/GFXDIAG.EXE" || exit 3

dosbox_session "$machine" 50000 "$work/c" "$work" 60 "GFXDIAG $mode INFO.TXT" \
    "GFXDIAG S DUMP.BIN INFO.TXT" || { echo "run_gfxdiag: timed out" >&2; exit 3; }
for f in INFO.TXT DUMP.BIN; do
    [ -f "$work/c/$f" ] || { echo "run_gfxdiag: no $f on $machine" >&2; exit 3; }
    cp "$work/c/$f" "$out/$f"
done
