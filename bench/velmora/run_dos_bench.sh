#!/usr/bin/env bash
# VELMORA's speed in DOSBox at a fixed cycle count (emulated time, the same
# from run to run): building the file list of a folder of 300 art files with
# SAUCE records (VMBENCH building it again and again; and VELMORA.EXE from
# start to exit, Esc typed at once, timed by PITTIME in that folder and in an
# empty one), and the text view's scrolling rate with Down held.
# Usage: bench/velmora/run_dos_bench.sh DOS_OUTPUT_DIR [CYCLES]   (default 30000)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dos_dir=$1 cycles=${2:-30000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/art"
extensions=(ANS ASC TXT PCX PCB)
for k in $(seq 0 299); do
    { head -c 2048 /dev/zero | tr '\0' x; printf 'SAUCE00%-35s%-20s' "Piece $k" Bench
      head -c 66 /dev/zero; } > "$work/art/A$(printf %05d $(((k * 7919) % 100000))).${extensions[$((k % 5))]}"
done
files=()
for f in "$work"/art/*; do files+=(-f "$f"); done
echo "DOSBox, vgaonly, cycles=fixed $cycles:"
for what in LIST SCROLL; do
    bash "$here/../../tests/dos/run_dos.sh" -o "$work/$what" -c "$cycles" -t 120 -T "$dos_dir" \
        "${files[@]}" "$dos_dir/VMBENCH.EXE" "$what"
    cat "$work/$what/stdout.txt"
done
for kind in full empty; do
    args=()
    [ $kind = full ] && args=("${files[@]}")
    bash "$here/../../tests/dos/run_dos.sh" -o "$work/pit_$kind" -c "$cycles" -t 120 -T "$dos_dir" \
        -k 27 -f "$dos_dir/VELMORA.EXE" "${args[@]+"${args[@]}"}" "$dos_dir/PITTIME.EXE" PIT.TXT \
        'C:\VELMORA.EXE'
    read -r clocks code < <(tr -d '\r' < "$work/pit_$kind/drive/PIT.TXT")
    echo "VELMORA.EXE start to exit, $kind folder: $(awk -v c="$clocks" 'BEGIN { printf "%.1f", c / 1193.182 }') ms (exit code $code)"
done
