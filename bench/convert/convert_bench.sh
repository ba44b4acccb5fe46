#!/usr/bin/env bash
# The host maker's conversion against two routes users take today, on a
# folder of pictures (by default those make_convert_pictures draws):
#   ImageMagick: convert IN -resize WxH! -colors 256 OUT.gif, then pixova
#   pngquant:    convert IN -resize WxH! R.png, pngquant 256 R.png, the
#                result converted to GIF, then pixova
# where WxH is the size the maker fits the picture to in 640x480 (mode 2),
# upright and over black as the maker shows it;
# a picture whose name begins with "keep-" is kept at its size
# (/size=keep, no resize in the routes).
# Quality: SSIM of each produced program's screen (the board's snapshot, in
# the DAC's colours), cropped to the picture, against the same picture
# composed over black and fitted in linear light by ImageMagick. Speed: CPU seconds (user and
# system) of each whole route, ROUNDS rounds taking the routes in turn; the
# median per picture. One table, then the medians over the set.
# Usage: convert_bench.sh PIXOVA BENCH_BUILD [FOLDER] [ROUNDS]
set -eu
maker=$(realpath "$1")
tools=$(realpath "$2")
folder=${3:-}
rounds=${4:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -z "$folder" ]; then
    folder=$work/pictures
    mkdir "$folder"
    "$tools/make_convert_pictures" "$folder"
fi
folder=$(realpath "$folder")
cd "$work"
export PCBOARD="display=none"

# screen PROGRAM W H OUT: the program's first screen, cropped to the W x H
# picture it centres.
screen() {
    local shots
    shots=$(mktemp -d -p "$work")
    PCBOARD="display=none keys=space snap=$shots" "./$1" > /dev/null
    local size
    size=$(identify -format '%w %h' "$shots/0001.png")
    set -- "$1" "$2" "$3" "$4" $size
    convert "$shots/0001.png" -crop "$2x$3+$((($5 - $2) / 2))+$((($6 - $3) / 2))" +repage "$4"
    rm -rf "$shots"
}
ssim() { "$tools/compare_pictures" "$1" reference.png | cut -d' ' -f1; }
# cpu COMMAND...: the command's user and system seconds.
cpu() {
    /usr/bin/time -f '%U %S' -o timing.txt "$@" > /dev/null 2>&1
    awk '{ printf "%.3f\n", $1 + $2 }' timing.txt
}
median() { sort -n | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The two routes as scripts of their own, so that each is timed whole:
# ROUTE.sh PICTURE MAKER_OPTIONS CONVERT_OPTIONS.
cat > imagemagick.sh << EOF
convert "\$1" \$3 -colors 256 im.gif && "$maker" im.gif improg \$2
EOF
cat > pngquant.sh << EOF
convert "\$1" \$3 resized.png && pngquant --force 256 resized.png &&
    convert resized-fs8.png pq.gif && "$maker" pq.gif pqprog \$2
EOF

printf '%-28s %-15s | %-6s %-6s %-6s %-7s | %-6s %-6s %-6s %-5s %-5s\n' picture "size" \
    ours IM pq ours-pq "ours s" "IM s" "pq s" IM/us pq/us
: > results.txt
for picture in "$folder"/*; do
    name=$(basename "$picture")
    options=/mode=2
    case $name in keep-*) options=/size=keep ;; esac
    "$maker" "$picture" ours $options > ours.txt
    fitted=$(sed -n 's/.* -> \([0-9]*x[0-9]*\),.*/\1/p' ours.txt)
    width=${fitted%x*} height=${fitted#*x}
    resize="-auto-orient -background black -alpha remove -resize ${fitted}!"
    [ "$options" = /size=keep ] && resize="-auto-orient -background black -alpha remove"
    convert "$picture" -auto-orient -background black -alpha remove -alpha off \
        -colorspace RGB -resize "${fitted}!" -colorspace sRGB reference.png
    screen OURS.EXE "$width" "$height" ours.png
    bash imagemagick.sh "$picture" "$options" "$resize" > /dev/null
    screen IMPROG.EXE "$width" "$height" im.png
    bash pngquant.sh "$picture" "$options" "$resize" > /dev/null
    screen PQPROG.EXE "$width" "$height" pq.png
    q_ours=$(ssim ours.png) q_im=$(ssim im.png) q_pq=$(ssim pq.png)
    : > times.txt
    for _ in $(seq "$rounds"); do
        echo "ours $(cpu "$maker" "$picture" ours $options)"
        echo "im $(cpu bash imagemagick.sh "$picture" "$options" "$resize")"
        echo "pq $(cpu bash pngquant.sh "$picture" "$options" "$resize")"
    done > times.txt
    t_ours=$(awk '$1 == "ours" { print $2 }' times.txt | median)
    t_im=$(awk '$1 == "im" { print $2 }' times.txt | median)
    t_pq=$(awk '$1 == "pq" { print $2 }' times.txt | median)
    source_size=$(identify -format '%wx%h %m' "$picture[0]")
    echo "$name $q_ours $q_im $q_pq $t_ours $t_im $t_pq" >> results.txt
    awk -v n="$name" -v s="$source_size" -v qo="$q_ours" -v qi="$q_im" -v qp="$q_pq" \
        -v to="$t_ours" -v ti="$t_im" -v tp="$t_pq" 'BEGIN {
        printf "%-28s %-15s | %.4f %.4f %.4f %+.4f | %6.3f %6.3f %6.3f %5.1f %5.1f\n",
            n, s, qo, qi, qp, qo - qp, to, ti, tp, ti / to, tp / to }'
done
# Medians over the set, and the worst cases the targets are about.
awk '{ print $2 - $4, $2 - $3, $6 / $5, $7 / $5 }' results.txt > margins.txt
echo
echo "pictures: $(wc -l < results.txt), $rounds rounds each (CPU seconds, median per picture)"
echo "ours - pngquant SSIM: median $(cut -d' ' -f1 margins.txt | median), least $(cut -d' ' -f1 margins.txt | sort -g | head -1)"
echo "ours - ImageMagick SSIM: median $(cut -d' ' -f2 margins.txt | median), least $(cut -d' ' -f2 margins.txt | sort -g | head -1)"
echo "ImageMagick route CPU / ours: median $(cut -d' ' -f3 margins.txt | median), least $(cut -d' ' -f3 margins.txt | sort -g | head -1)"
echo "pngquant route CPU / ours: median $(cut -d' ' -f4 margins.txt | median), least $(cut -d' ' -f4 margins.txt | sort -g | head -1)"
