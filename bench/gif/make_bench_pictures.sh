#!/bin/sh
# Makes the benchmark's pictures in folder $1 with ImageMagick: photo-like
# plasma and a photo, from 640x480 up to a 2048x1536 interlaced picture.
# Seeded, so every run makes the same files.
set -eu
out=$1
convert=${2:-convert}
mkdir -p "$out"
cd "$out"
"$convert" -size 640x480 -seed 21 plasma:fractal -blur 0x2 -colors 256 plasma_640x480.gif
"$convert" wizard: -resize 640x480! -colors 256 photo_640x480.gif
"$convert" -size 1024x768 -seed 22 plasma:fractal -colors 64 -dither FloydSteinberg dithered_1024x768.gif
"$convert" -size 1600x1200 -seed 23 plasma:fractal -blur 0x3 -colors 256 plasma_1600x1200.gif
"$convert" wizard: -resize 1600x1200! -colors 256 photo_1600x1200.gif
"$convert" -size 2048x1536 -seed 24 plasma:fractal -blur 0x3 -colors 256 -interlace GIF interlaced_2048x1536.gif
"$convert" -size 320x200 -seed 25 plasma:fractal -colors 256 plasma_320x200.gif
touch stamp
