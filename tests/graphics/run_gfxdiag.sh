#!/usr/bin/env bash
# Runs GFXDIAG.EXE under DOSBox on one machine type: the first run sets a
# mode and draws the pattern, the second (still in that mode) saves video
# memory. Leaves INFO.TXT and DUMP.BIN in the output folder.
# Usage: run_gfxdiag.sh GFXDIAG.EXE MACHINE MODE OUTDIR
set -u
[ $# -eq 4 ] || { echo "usage: $0 GFXDIAG.EXE MACHINE MODE OUTDIR" >&2; exit 2; }
program=$1 machine=$2 mode=$3 out=$4

work=$(mktemp -d "${TMPDIR:-/tmp}/gfxdiag.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c" "$out"
rm -f "$out/INFO.TXT" "$out/DUMP.BIN"
cp "$program" "$work/c/GFXDIAG.EXE" || exit 3

cat > "$work/run.conf" <<CONF
[sdl]
output=surface
[dosbox]
machine=$machine
memsize=16
[render]
frameskip=0
aspect=false
scaler=none
[cpu]
core=normal
cycles=fixed 50000
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
[dos]
keyboardlayout=none
[autoexec]
@echo off
mount c "$work/c"
c:
GFXDIAG $mode INFO.TXT
GFXDIAG S DUMP.BIN INFO.TXT
exit
CONF

SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME=$work \
    timeout -k 2 60 dosbox -conf "$work/run.conf" -noconsole > "$work/dosbox.log" 2>&1
status=$?
[ $status -ne 124 ] && [ $status -ne 137 ] || { echo "run_gfxdiag: timed out" >&2; exit 3; }
for f in INFO.TXT DUMP.BIN; do
    [ -f "$work/c/$f" ] || { echo "run_gfxdiag: no $f on $machine" >&2; exit 3; }
    cp "$work/c/$f" "$out/$f"
done
