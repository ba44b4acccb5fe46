#!/usr/bin/env bash
# Emulated time of produced programs under DOSBox (core=normal, fixed
# cycles: emulated time counts instructions and does not depend on the
# host's load). Each picture's program runs through PITTIME (a DOS EXEC
# between two readings of the timer) with a key waiting, so it ends right
# after the decode; a program of an 8x8 picture in the same mode is the
# baseline (start-up, mode set, memory clear, exit), and the difference
# divided by the picture's pixels is the decoder's instructions per pixel.
# The programs take turns within each round.
#
# Usage: run_bench.sh [-c CYCLES] [-r ROUNDS] [-m MACHINE] [-a] [-t SECONDS]
#                     DOS_DIR APPEND_CONTAINER PICTURE...
#   -a                the pictures' programs autoscale
#   -t SECONDS        time limit of one round's DOSBox session (default 600)
#   DOS_DIR           the DOS build's output (PIXSTUB.EXE, PITTIME.EXE, STUFFKEY.EXE)
#   APPEND_CONTAINER  the host build's tools/append_container
#   PICTURE           GIF files (bench/gif/make_bench_pictures.sh makes some)
# Prints per picture its mode, emulated seconds (min and median of the
# rounds), the baseline's, and instructions per pixel (from the minima).
set -u
. "$(dirname "$0")/../../tests/dos/dosbox.sh"

cycles=30000 rounds=3 machine=svga_s3 autoscale=0 limit=600
while getopts "c:r:m:at:" opt; do
    case $opt in
        a) autoscale=1 ;;
        t) limit=$OPTARG ;;
        c) cycles=$OPTARG ;;
        r) rounds=$OPTARG ;;
        m) machine=$OPTARG ;;
        *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
if [ $# -lt 3 ]; then
    sed -n '2,/^set -u/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
fi
dos=$1 append=$2
shift 2
work=$(mktemp -d "${TMPDIR:-/tmp}/dosbench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c"
cp "$dos/PITTIME.EXE" "$dos/STUFFKEY.EXE" "$work/c/" || exit 1
PIT_HZ=1193182

# size FILE: the logical screen's width and height.
size() { perl -e 'read STDIN, $h, 10; my ($w, $h2) = unpack("x6 v v", $h); print "$w $h2\n"' < "$1"; }

# The mode a produced program picks by height (the viewer's rule).
mode_for() {
    local h=$1 mode=0
    for limit in 200 400 480 600 1024; do
        [ "$h" -le "$limit" ] && break
        mode=$((mode + 1))
    done
    echo $mode
}

convert -size 8x8 xc:gray "$work/tiny.gif" || exit 1
names=() modes=() pixels=()
i=0
for picture in "$@"; do
    read -r w h < <(size "$picture")
    mode=$(mode_for "$h")
    names+=("$(basename "$picture")") modes+=("$mode") pixels+=($((w * h)))
    "$append" "$dos/PIXSTUB.EXE" "$work/c/P$i.EXE" --autoscale $autoscale "$picture" || exit 1
    "$append" "$dos/PIXSTUB.EXE" "$work/c/M$mode.EXE" --mode "$mode" "$work/tiny.gif" || exit 1
    i=$((i + 1))
done
programs=$(cd "$work/c" && ls P[0-9]*.EXE M[0-9]*.EXE | sed 's/\.EXE$//')

for round in $(seq "$rounds"); do
    commands=()
    for p in $programs; do commands+=("STUFFKEY 32" "PITTIME $p.TXT C:\\$p.EXE > NUL"); done
    dosbox_session "$machine" "$cycles" "$work/c" "$work" "$limit" "${commands[@]}" ||
        { echo "DOSBox timed out" >&2; exit 3; }
    for p in $programs; do
        read -r clocks code < <(tr -d "\r" < "$work/c/$p.TXT") || { echo "no result for $p" >&2; exit 3; }
        [ "$code" = 0 ] || { echo "$p ended with $code" >&2; exit 3; }
        echo "$clocks" >> "$work/$p.times"
    done
done

# stats PROGRAM: min and median emulated seconds.
stats() {
    sort -n "$work/$1.times" | perl -e '@t = <STDIN>; chomp @t;
        printf "%.4f %.4f\n", $t[0] / '$PIT_HZ', $t[$#t / 2] / '$PIT_HZ
}

printf "%-26s %4s %9s %9s %9s %9s %9s\n" picture mode "min s" "median s" "base s" "decode s" "instr/px"
for i in "${!names[@]}"; do
    read -r min median < <(stats "P$i")
    read -r base _ < <(stats "M${modes[$i]}")
    perl -e 'my ($name, $mode, $min, $median, $base, $cycles, $pixels) = @ARGV;
             printf "%-26s %4d %9.3f %9.3f %9.3f %9.3f %9.1f\n", $name, $mode, $min, $median,
                    $base, $min - $base, ($min - $base) * $cycles * 1000 / $pixels' \
        "${names[$i]}" "${modes[$i]}" "$min" "$median" "$base" "$cycles" "${pixels[$i]}"
done
