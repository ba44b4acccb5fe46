#!/bin/sh
# Makes the ImageMagick fixtures in folder $1: photos, dithered plasma, 2 to
# 256 colours, interlaced, GIF87a. Seeded, so every run makes the same files.
set -eu
out=$1
convert=${2:-convert}
mkdir -p "$out"
cd "$out"
"$convert" rose: rose_photo.gif
"$convert" rose: GIF87:rose_gif87a.gif
"$convert" logo: -resize 50% -colors 16 logo_16_colours.gif
"$convert" -size 320x200 -seed 7 plasma:fractal -colors 256 -dither FloydSteinberg plasma_dithered.gif
"$convert" -size 320x200 -seed 8 plasma:fractal -colors 256 -interlace GIF plasma_interlaced.gif
for colours in 2 3 5 16 100; do
    "$convert" -size 211x133 -seed "$colours" plasma:fractal -colors "$colours" "plasma_${colours}_colours.gif"
done
"$convert" -size 93x71 -seed 9 plasma:fractal -colors 7 -interlace GIF -scale 300% plasma_scaled_interlaced.gif
"$convert" -size 640x480 -seed 10 plasma:fractal -colors 256 -interlace GIF large_plasma_interlaced.gif
"$convert" wizard: -resize 480x480 large_wizard_photo.gif
touch stamp
