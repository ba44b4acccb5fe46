#!/usr/bin/env bash
# The host maker's conversion end to end: pictures of every format it reads,
# drawn by make_test_pictures, become programs whose screen (the board's
# snapshot) shows the scene with its colours and true proportions; a GIF
# given as it is still goes in byte for byte; the refusals name their cause.
# Usage: convert_test.sh PIXOVA_MAKER PIXOVA_STUB APPEND_CONTAINER MAKE_TEST_PICTURES
set -u
maker=$(realpath "$1")
stub=$(realpath "$2")
append=$(realpath "$3")
pictures=$(realpath "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export PCBOARD="display=none"
export TMPDIR="$work/temporary"
mkdir "$TMPDIR"
passed=0
failed=0

check() {  # check NAME CONDITION-COMMAND...
    local name=$1
    shift
    if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL $name"; fi
}
same_text() { [ "$1" = "$2" ] || { printf 'got:\n%s\nwanted:\n%s\n' "$1" "$2"; false; }; }
# The first screen of a produced program, as the board's snapshot.
screen_of() {  # screen_of PROGRAM [OPTIONS...]: prints the snapshot's path
    local folder
    folder=$(mktemp -d -p "$work" screen.XXXX)
    PCBOARD="display=none keys=space snap=$folder" "$@" > /dev/null
    echo "$folder/0001.png"
}

"$pictures" write .

# Each format gives the scene a viewer shows: 400x300, so mode 1 (640x400,
# pixels 1.2 times taller than wide), 400x250 on the screen; the JPEGs
# (progressive) are stored in each EXIF orientation.
while read -r file scene options; do
    out=$("$maker" "$file" $options 2> errors.txt; echo "=$?")
    program=$(tr a-z A-Z <<<"${file%.*}").EXE
    check "$file: made" [ "${out##*=}" = 0 ] && [ -x "$program" ] && [ ! -s errors.txt ]
    check "$file: report" grep -Eq "^ Input: $file, 400x300 [A-Za-z]+ -> 400x250, [0-9]+ colours$" <<<"$out"
    check "$file: screen" "$pictures" check "$(screen_of "./$program")" "$scene" 1.2
done <<'TABLE'
alpha.png      half
deep.png       white
turned2.jpg    white
turned3.jpg    white
turned4.jpg    white
turned5.jpg    white
turned6.jpg    white
turned7.jpg    white
turned8.jpg    white
cmyk.jpg       white
scene.webp     white
scene.bmp      white
animation.gif  clear  /convert
scene.bmp      white  /dither=0
TABLE

# 320x200: a circle stays a circle on the 4:3 screen; /size=keep keeps the
# picture's pixels as they are.
"$maker" circle.png /mode=0 > /dev/null
ratio=$("$pictures" circle "$(screen_of ./CIRCLE.EXE)" 1.2)
check "320x200: a circle stays round ($ratio)" awk -v r="$ratio" 'BEGIN { exit !(r > 0.97 && r < 1.03) }'
out=$("$maker" circle.png /size=keep)
check "/size=keep: own size" grep -q "240x240 PNG -> 240x240" <<<"$out"

# A picture of few colours keeps them: thin lines on black shown with their
# own colours, every pixel within the DAC's rounding.
convert -size 200x120 xc:black -fill 'rgb(128,128,128)' -draw 'line 0,10 199,10' \
    -draw 'line 20,0 20,119' -fill 'rgb(200,30,90)' -draw 'rectangle 50,50 90,80' lines.png
out=$("$maker" lines.png /size=keep)
check "few colours: all kept" grep -q "200x120 PNG -> 200x120, 3 colours" <<<"$out"
convert "$(screen_of ./LINES.EXE)" -crop 200x120+60+40 +repage shown.png
peak=$(compare -metric PAE shown.png lines.png null: 2>&1 | sed 's/.*(\(.*\))/\1/')
check "few colours: shown as they are (peak error $peak)" awk -v e="$peak" 'BEGIN { exit !(e < 4 / 255) }'

# A maker copied away from its conversion library says so for a picture to
# convert, writes nothing, and still makes programs of GIFs.
mkdir lone
cp "$maker" lone/pixova
got=$(cd lone && ./pixova ../lines.png 2>&1 > /dev/null; echo "=$?")
check "no conversion library: refused" same_text "$got" \
    "pixova: ../lines.png: conversion library ../lib/pixova/convert/pixova-convert.so: cannot open shared object file: No such file or directory
=1"
check "no conversion library: no program written" [ ! -e lone/LINES.EXE ]
lone/pixova animation.gif lonely > /dev/null 2>&1
check "no conversion library: a GIF still made into a program" [ -x LONELY.EXE ]

# A GIF given as it is: the file byte for byte, as before the conversion
# existed, and the animation pointed at /convert.
out=$("$maker" animation.gif 2>&1 > /dev/null)
check "GIF as it is: animation notice" same_text "$out" \
    "pixova: animation.gif: an animation of 2 images; the program draws them one over another (/convert shows its first frame)"
"$append" "$stub" expected.exe --name ANIMATION.GIF animation.gif
size=$(stat -c %s animation.gif)
stub_size=$(stat -c %s "$stub")
differing=$(cmp -l ANIMATION.EXE expected.exe | awk -v o=$((stub_size + size + 90)) '$1 - 1 < o || $1 - 1 > o + 3' | wc -l)
check "GIF as it is: the same program bytes" [ "$differing" = 0 ]

# Refusals: one line naming the cause, exit code 1, nothing written.
python3 - <<'PY'
import struct, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
def png(w, h, interlace=0):
    header = chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, interlace))
    return b"\x89PNG\r\n\x1a\n" + header + chunk(b"IDAT", b"x\x9c") + chunk(b"IEND", b"")
open("huge.png", "wb").write(png(12000, 12000))
open("woven.png", "wb").write(png(8000, 8000, 1))
open("cut.png", "wb").write(png(64, 64))
open("scan.tif", "wb").write(b"II*\x00" + bytes(60))
open("cut.jpg", "wb").write(open("turned6.jpg", "rb").read()[:300])
# A BMP whose height is the most negative number (a top-down picture's
# height is stored negated).
info = struct.pack("<IiiHHIIiiII", 40, 4, -2**31, 1, 24, 0, 0, 0, 0, 0, 0)
open("tall.bmp", "wb").write(b"BM" + struct.pack("<IHHI", 70, 0, 0, 54) + info + bytes(16))
# A BMP of 118 bytes that claims 100,000,000x1 pixels.
info = struct.pack("<IiiHHIIiiII", 40, 100000000, 1, 1, 24, 0, 0, 0, 0, 0, 0)
open("wide.bmp", "wb").write(b"BM" + struct.pack("<IHHI", 118, 0, 0, 54) + info + bytes(64))
# A JPEG whose frame header claims 12 bits a sample.
jpeg = bytearray(open("turned6.jpg", "rb").read())
at = 2
while jpeg[at + 1] not in (0xC0, 0xC1, 0xC2):
    at += 2 + (jpeg[at + 2] << 8 | jpeg[at + 3])
jpeg[at + 4] = 12
open("twelve.jpg", "wb").write(jpeg)
# GIFs whose 16x16 screen shows the corner of a 65535x65535 image of one
# colour, its LZW data as short as the format allows (1.6 MB: 12 bits for
# each 4091 pixels once the table is full).
def corner_gif(interlaced):
    out = bytearray(b"GIF89a" + struct.pack("<HHBBB", 16, 16, 0x81, 0, 0) + bytes(range(12)))
    out += b"\x2c" + struct.pack("<HHHHB", 0, 0, 65535, 65535, 0x40 if interlaced else 0) + b"\x02"
    data, bits = bytearray(), [0, 0]
    def emit(code, width):
        bits[0] |= code << bits[1]
        bits[1] += width
        while bits[1] >= 8:
            data.append(bits[0] & 255)
            bits[0] >>= 8
            bits[1] -= 8
    width, next_code, code, run, covered = 3, 6, 0, 1, 0
    emit(4, width)  # clear
    while covered < 65535 * 65535:  # codes of one pixel more each: 0, 6, 7, ... 4095
        emit(code, width)
        covered += run
        if next_code < 4096:
            if next_code >= 1 << width and width < 12:
                width += 1
            next_code += 1
        code, run = (6 if code == 0 else code + 1, code - 3) if next_code < 4096 else (4095, 4091)
    emit(5, width)  # end
    data.append(bits[0] & 255)
    for i in range(0, len(data), 255):
        out += bytes([len(data[i:i + 255])]) + data[i:i + 255]
    return out + b"\x00\x3b"
open("corner.gif", "wb").write(corner_gif(False))
open("woven.gif", "wb").write(corner_gif(True))
PY
rm -f CIRCLE.EXE
truncate -s 300M big.bmp && printf 'BM' | dd of=big.bmp conv=notrunc status=none
while IFS='|' read -r words cause; do
    first=${words%% *}
    program=$(tr a-z A-Z <<<"${first%.*}").EXE
    got=$("$maker" $words 2>&1 > /dev/null; echo "=$?")
    check "refused: $words" same_text "$got" "pixova: $cause"$'\n'"=1"
    check "refused: $words: nothing written" [ ! -e "$program" ]
done <<'TABLE'
scan.tif|scan.tif: a TIFF picture, not a picture the maker reads (GIF, PNG, JPEG, WebP, BMP)
huge.png|huge.png: 12000x12000 pixels; the maker takes up to 100 million
woven.png|woven.png: 8000x8000 pixels in a PNG decoded whole (interlaced or progressive); the maker takes these up to 40 million
big.bmp|big.bmp: 314572800 bytes; the maker takes pictures up to 256 MiB
tall.bmp|tall.bmp: broken BMP header: 4x-2147483648 pixels
wide.bmp|wide.bmp: 100000000x1 pixels; the maker takes sides up to 65535 pixels
twelve.jpg|twelve.jpg: a JPEG of 12 bits a sample, which the maker does not read (it reads 8)
woven.gif /convert|woven.gif: its image of 65535x65535 pixels needs 2148 million decoded to show the screen; the maker decodes up to 100 million
circle.png /dither=5|/dither=5: dithering is 0 (off) or 1 (on)
TABLE
# What a picture claims is bounded before anything is allocated for it:
# the 100,000,000x1 BMP within a few MB (it took 2.3 GB). Only what the
# screen shows of a GIF is decoded: its 16 rows, in well under a second of
# processor time (the whole image took 15 s), so a 5 s limit never ends it.
got=$( (ulimit -v 200000 && "$maker" wide.bmp) 2>&1 > /dev/null; echo "=$?")
check "claimed sides: refused within 200 MB" same_text "$got" \
    "pixova: wide.bmp: 100000000x1 pixels; the maker takes sides up to 65535 pixels"$'\n'"=1"
got=$( (ulimit -t 5 && "$maker" corner.gif /convert) 2>&1; echo "=$?")
check "GIF's shown part only: converted" grep -q "^ Input: corner.gif, 16x16 GIF -> 16x13, 1 colours$" <<<"$got"
check "GIF's shown part only: exit 0" [ "${got##*=}" = 0 ]
rm -f CORNER.EXE
# A TMPDIR that cannot be written is named.
got=$(TMPDIR=$work/none "$maker" scene.bmp 2>&1 > /dev/null; echo "=$?")
check "unusable TMPDIR: named" same_text "$got" \
    "pixova: $work/none (TMPDIR, the folder for converted pictures): No such file or directory"$'\n'"=1"
got=$("$maker" cut.png 2>&1 > /dev/null; echo "=$?")
check "refused: broken PNG" grep -q "^pixova: cut.png: broken PNG: .*"$'\n'"=1$" <<<"$got"
check "refused: broken PNG: nothing written" [ ! -e CUT.EXE ]
# A JPEG whose data ends early shows what it holds, and says so.
got=$("$maker" cut.jpg 2>&1 > /dev/null; echo "=$?")
check "cut JPEG: notice" same_text "$got" \
    "pixova: cut.jpg: the JPEG's data is damaged or ends early; the program shows what it holds"$'\n'"=0"
check "no temporary GIF left" [ -z "$(ls "$TMPDIR")" ]

# Whatever signal ends the maker, at whatever moment of a conversion and its
# writing, nothing is left in TMPDIR (the converted GIF has no name there)
# nor beside the output (its unfinished program is deleted from the moment
# it exists).
# Ten moments a signal, spread over a whole run; a script's background jobs
# ignore INT and QUIT unless told otherwise.
start=$(date +%s%N)
"$maker" turned6.jpg sig > /dev/null
took=$((($(date +%s%N) - start) / 1000))
left=0
for signal in TERM INT HUP QUIT XFSZ; do
    for _ in $(seq 10); do
        (ulimit -c 0 && exec env --default-signal=INT,QUIT "$maker" turned6.jpg sig > /dev/null 2>&1) &
        pid=$!
        sleep "$(awk -v t=$took -v r=$RANDOM 'BEGIN { printf "%.6f", t * r / 32768 / 1e6 }')"
        kill -$signal $pid 2> /dev/null
        wait $pid
        [ -z "$(ls -A "$TMPDIR")" ] && [ -z "$(ls | grep '^PIXOVA[0-9][0-9]\.TMP$')" ] ||
            { left=$((left + 1)); rm -rf "${TMPDIR:?}"/* "${TMPDIR:?}"/.[!.]* PIXOVA??.TMP; }
    done
done
check "signals at 50 moments: nothing left ($left runs left something)" [ "$left" = 0 ]

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
