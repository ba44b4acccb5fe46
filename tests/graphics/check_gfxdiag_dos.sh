#!/usr/bin/env bash
# GFXDIAG under DOSBox on each machine type against the pattern, and against
# the host board's run with the matching adapter model, for mode requests 0
# to 5. Usage: check_gfxdiag_dos.sh GFXDIAG.EXE HOST_GFXDIAG
set -u
here=$(dirname "$0")
dos_program=$1 host_program=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/gfxcheck.XXXXXX")
trap 'rm -rf "$work"' EXIT

# DOSBox machine type and the board adapter that models it.
machines="vgaonly=vga svga_s3=vesa:2048 vesa_nolfb=vesa:2048 vesa_oldvbe=vesa:2048
          svga_et4000=et4000:1024 svga_et3000=et3000:512 svga_paradise=paradise:512"

check() {
    local machine=$1 adapter=$2 mode=$3 dir=$work/$1-$3
    mkdir -p "$dir/host"
    "$here/run_gfxdiag.sh" "$dos_program" "$machine" "$mode" "$dir" || { echo "FAIL $machine mode $mode: no run"; return 1; }
    (cd "$dir/host" && PCBOARD="adapter=$adapter display=none" "$host_program" "$mode" INFO.TXT DUMP.BIN) \
        || { echo "FAIL $machine mode $mode: host run"; return 1; }
    python3 "$here/check_gfxdiag.py" "$dir/INFO.TXT" "$dir/DUMP.BIN" \
        "$dir/host/INFO.TXT" "$dir/host/DUMP.BIN" || return 1
    echo "ok $machine mode $mode: $(head -1 "$dir/INFO.TXT")"
}

status=0
for pair in $machines; do
    for mode in 0 1 2 3 4 5; do
        check "${pair%%=*}" "${pair#*=}" "$mode" &
    done
    wait_status=0
    for job in $(jobs -p); do wait "$job" || wait_status=1; done
    [ $wait_status -eq 0 ] || status=1
done
exit $status
