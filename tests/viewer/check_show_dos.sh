#!/usr/bin/env bash
# A produced program of a 1024x768 picture under DOSBox on each machine type
# against the host board with the matching adapter: it must pick the same
# mode and leave the same pixels and DAC. The container keeps the mode at
# exit (keepmode), so the graphics diagnostic can save the screen after it.
# A first DOSBox run records the adapter and the mode's geometry; the show
# runs in a second one, so that it starts from text mode as a user's would.
# A program the Linux maker made from a JPEG (its picture converted to a
# GIF, in mode 4) is shown the same way on a VESA adapter.
# Usage: check_show_dos.sh DOS_DIR HOST_STUB APPEND_CONTAINER COMPARE_SCREEN
#                          [HOST_MAKER MAKE_TEST_PICTURES]
set -u
. "$(dirname "$0")/../dos/dosbox.sh"
dos=$1
host_stub=$(realpath "$2")
append=$(realpath "$3")
compare=$(realpath "$4")
maker=${5:+$(realpath "$5")}
pictures=${6:+$(realpath "$6")}
work=$(mktemp -d "${TMPDIR:-/tmp}/showcheck.XXXXXX")
trap 'rm -rf "$work"' EXIT

# DOSBox machine type, the board adapter that models it, the mode it shows.
machines="vgaonly=vga=320x200 svga_s3=vesa:2048=1024x768 svga_et4000=et4000:1024=1024x768
          svga_et3000=et3000:512=800x600 svga_paradise=paradise:512=640x480"

convert -seed 7 -size 1024x768 plasma:fractal -colors 200 "$work/PIC.GIF" || exit 1
"$append" "$dos/PIXSTUB.EXE" "$work/SHOW.EXE" --keepmode 1 "$work/PIC.GIF" || exit 1
"$append" "$host_stub" "$work/show" --keepmode 1 "$work/PIC.GIF" || exit 1

# run_dos MACHINE DIR: the adapter and mode, then the show with a stuffed key,
# then the screen and DAC saved.
run_dos() {
    local machine=$1 dir=$2
    mkdir -p "$dir/c"
    cp "$work/SHOW.EXE" "$dos/GFXDIAG.EXE" "$dos/STUFFKEY.EXE" "$dir/c/"
    dosbox_session "$machine" 50000 "$dir/c" "$dir" 120 "GFXDIAG 4 INFO.TXT"
    dosbox_session "$machine" 50000 "$dir/c" "$dir" 120 "STUFFKEY 32" SHOW \
        "GFXDIAG S DUMP.BIN INFO.TXT DAC.BIN"
}

check() {
    local machine=$1 adapter=$2 size=$3 dir=$work/$1$4
    run_dos "$machine" "$dir"
    for f in INFO.TXT DUMP.BIN DAC.BIN; do
        [ -f "$dir/c/$f" ] || { echo "FAIL $machine: no $f"; return 1; }
    done
    (cd "$dir" && PCBOARD="adapter=$adapter display=none keys=space snap=snaps" "$work/show") ||
        { echo "FAIL $machine: host run"; return 1; }
    [ "$(head -1 "$dir/c/INFO.TXT" | awk '{print $4 "x" $6}')" = "$size" ] ||
        { echo "FAIL $machine: not $size: $(head -1 "$dir/c/INFO.TXT")"; return 1; }
    "$compare" "$dir/snaps/exit.png" "$dir/c/INFO.TXT" "$dir/c/DUMP.BIN" "$dir/c/DAC.BIN" ||
        { echo "FAIL $machine"; return 1; }
    echo "ok $machine$4"
}

status=0
for entry in $machines; do
    IFS== read -r machine adapter size <<< "$entry"
    check "$machine" "$adapter" "$size" "" &
done
for job in $(jobs -p); do wait "$job" || status=1; done

if [ -n "$maker" ]; then
    mkdir "$work/jpeg" && cd "$work/jpeg" || exit 1
    "$pictures" write . && "$maker" turned6.jpg /mode=4 > /dev/null || exit 1
    # The converted GIF lies between the maker's stub and the record and tail.
    stub_size=$(stat -c %s "$host_stub")
    gif_size=$(($(stat -c %s TURNED6.EXE) - stub_size - 266))
    tail -c +$((stub_size + 1)) TURNED6.EXE | head -c $gif_size > "$work/PIC.GIF"
    "$append" "$dos/PIXSTUB.EXE" "$work/SHOW.EXE" --keepmode 1 --mode 4 "$work/PIC.GIF" || exit 1
    "$append" "$host_stub" "$work/show" --keepmode 1 --mode 4 "$work/PIC.GIF" || exit 1
    check svga_s3 vesa:2048 1024x768 "-jpeg" || status=1
fi
exit $status
