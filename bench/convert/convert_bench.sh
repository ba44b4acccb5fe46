#!/usr/bin/env bash
# The host maker's conversion against two routes users take today, on the
# benchmark's pictures (drawn by make_convert_pictures):
#   ImageMagick: convert IN -resize 640x480 -colors 256 OUT.gif, then pixova
#   pngquant:    convert IN -resize 640x480 R.png, pngquant 256 R.png, the
#                result converted to GIF, then pixova
# Quality: SSIM and PSNR of each produced program's screen (the board's
# snapshot, DAC colours) against the source scaled to 640x480 in linear
# light. Speed: whole processes on a 4000x3000 JPEG, ROUNDS alternating
# rounds of each route (CPU seconds, user and system, min and median);
# memory: the peak resident size for an 8000x8000 JPEG.
# Usage: convert_bench.sh PIXOVA BENCH_BUILD [ROUNDS]
set -eu
maker=$(realpath "$1")
tools=$(realpath "$2")
rounds=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export PCBOARD="display=none"
mkdir pictures
"$tools/make_convert_pictures" pictures

screen() {  # screen PROGRAM SNAPSHOT: the program's first screen
    local folder
    folder=$(mktemp -d -p "$work")
    PCBOARD="display=none keys=space snap=$folder" "./$1" > /dev/null
    mv "$folder/0001.png" "$2"
    rm -rf "$folder"
}
score() { "$tools/compare_pictures" "$1" reference.png; }

printf '%-10s | %-15s | %-15s | %-15s\n' picture "ours SSIM PSNR" "IM SSIM PSNR" "pngquant SSIM PSNR"
for picture in pictures/*.png; do
    name=$(basename "$picture" .png)
    convert "$picture" -colorspace RGB -resize '640x480!' -colorspace sRGB reference.png
    "$maker" "$picture" ours /mode=2 > /dev/null
    screen OURS.EXE ours.png
    convert "$picture" -resize 640x480 -colors 256 im.gif
    "$maker" im.gif improg /mode=2 > /dev/null
    screen IMPROG.EXE im.png
    convert "$picture" -resize 640x480 resized.png
    pngquant --force 256 resized.png
    convert resized-fs8.png pq.gif
    "$maker" pq.gif pqprog /mode=2 > /dev/null
    screen PQPROG.EXE pq.png
    printf '%-10s | %-15s | %-15s | %-15s\n' "$name" "$(score ours.png)" "$(score im.png)" "$(score pq.png)"
done

# Whole processes, timed by GNU time, the two routes in alternating rounds:
# CPU seconds (user + system, all threads) min and median, the median
# elapsed seconds, and the peak resident size.
route() {  # route NAME COMMAND...: one round of a route, "NAME cpu elapsed peak"
    local name=$1
    shift
    /usr/bin/time -f '%U %S %e %M' -o timing.txt "$@" > /dev/null 2>&1
    awk -v name="$name" '{ printf "%s %.2f %.2f %d\n", name, $1 + $2, $3, $4 }' timing.txt
}
summary() {  # summary NAME: the line of a route's rounds
    awk -v name="$1" '$1 == name { print $2, $3, $4 }' rounds.txt | sort -n | awk '
        { cpu[NR] = $1; peak = $3 > peak ? $3 : peak; print $2 > "elapsed.txt" }
        END { printf "CPU min %.2f, median %.2f; peak %d KiB", cpu[1], cpu[int((NR + 1) / 2)], peak }'
    printf '; elapsed median %s\n' "$(sort -n elapsed.txt | sed -n "$(((rounds + 1) / 2))p")"
}
for _ in $(seq "$rounds"); do
    route ours "$maker" pictures/photo4000.jpg photo /mode=2
    route im bash -c "convert pictures/photo4000.jpg -resize 640x480 -colors 256 im.gif && '$maker' im.gif imphoto /mode=2"
done > rounds.txt
echo
echo "4000x3000 JPEG to a 640x480 program, $rounds alternating rounds (seconds):"
echo "  ours:        $(summary ours)"
echo "  ImageMagick: $(summary im)"
echo "8000x8000 JPEG to a 640x480 program (seconds):"
route big "$maker" pictures/photo8000.jpg big /mode=2 > rounds.txt
echo "  ours:        $(rounds=1 summary big)"
