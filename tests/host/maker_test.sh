#!/usr/bin/env bash
# The host maker end to end: programs written from one picture and from a
# list, the report byte for byte, the container laid out as the tools lay it
# out, and every refusal with its message, exit code and output state.
# Usage: maker_test.sh PIXOVA_MAKER PIXOVA_STUB APPEND_CONTAINER [DOS_STUB]
set -u
maker=$(realpath "$1")
stub=$(realpath "$2")
append=$(realpath "$3")
dos_stub=$(realpath "${4:-/nonexistent}" 2> /dev/null)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export PCBOARD="display=none"
passed=0
failed=0

check() {  # check NAME CONDITION-COMMAND...
    local name=$1
    shift
    if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL $name"; fi
}
same_text() { [ "$1" = "$2" ] || { printf 'got:\n%s\nwanted:\n%s\n' "$1" "$2"; false; }; }

banner_line=$("$stub" | sed -n 2p)
banner=$'\n'"$banner_line"$'\n'
stub_size=$(stat -c %s "$stub")

# Pictures of a given size: a GIF of one pixel, then random bytes after its
# trailer, which the maker copies and every reader leaves unread.
one_pixel_gif() {
    printf 'GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff'
    printf '\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b'
}
gif_of() {  # gif_of SIZE NAME
    { one_pixel_gif; head -c $(($1 - 35)) /dev/urandom; } > "$2"
}
gif_of 1500 pic.gif
gif_of 2345 a.gif
gif_of 3456 b.gif
gif_of 4567 c.gif
head -c 9 /dev/urandom > small.gif

# One picture: file size, report, container, execute bits.
out=$("$maker" pic.gif; echo "=$?")
size=$(stat -c %s PIC.EXE 2>/dev/null || echo 0)
check "single: exit 0" [ "${out##*=}" = 0 ]
check "single: size is stub + picture + 266" [ "$size" = $((stub_size + 1500 + 266)) ]
check "single: report" same_text "${out%$'\n'=*}" "$banner
 Input: pic.gif, length 1500

Output: PIC.EXE, length $size"
check "single: executable" [ -x PIC.EXE ]
"$append" "$stub" expected.exe --name PIC.GIF pic.gif
# Only the stored offset of the record may differ (it holds the stub size).
differing=$(cmp -l PIC.EXE expected.exe | awk -v o=$((stub_size + 1500 + 90)) '$1 - 1 < o || $1 - 1 > o + 3' | wc -l)
check "single: container as laid out" [ "$differing" = 0 ]

# Options in the report.
out=$("$maker" pic /mode=9 /autoscale)
check "options: report" same_text "$out" "$banner
 Input: pic.GIF, length 1500
  Mode: 5
Option: autoscale

Output: PIC.EXE, length $((stub_size + 1500 + 266))"

# Slideshow options: their report lines, and the record fields fadein (76),
# fadeout, dissolve, autoscale, stopkey and delay (86, whole seconds).
out=$("$maker" pic /delay=3 /fadeout /dissolve /fadein)
check "slideshow options: report" same_text "$out" "$banner
 Input: pic.GIF, length 1500
Option: fadein
Option: fadeout
Option: dissolve
 Delay: 3

Output: PIC.EXE, length $((stub_size + 1500 + 266))"
fields=$(od -An -tx1 -j $((stub_size + 1500 + 76)) -N 14 PIC.EXE | tr -d ' \n')
check "slideshow options: record fields" same_text "$fields" 0100010001000000000003000000

# A list of three: three report blocks, pictures in list order.
printf 'a\r\nb.gif /mode=2\n/autoscale c\n' > show.lst
out=$("$maker" @show.lst /cycle=1 /stopkey=32)
total=$((stub_size + 2345 + 3456 + 4567 + 3 * 250 + 16))
check "list: report" same_text "$out" "$banner
 Input: a.GIF, length 2345

 Input: b.gif, length 3456
  Mode: 2

 Input: c.GIF, length 4567
Option: autoscale

Output: SHOW.EXE, length $total"
"$append" "$stub" expected.exe --cycle 1 --stopkey 32 --name A.GIF a.gif --name B.GIF b.gif --name C.GIF c.gif
# The records carry the modes given in the list.
printf '\x02\x00' | dd of=expected.exe bs=1 seek=$((stub_size + 2345 + 250 + 3456 + 74)) conv=notrunc status=none
printf '\xff\xff' | dd of=expected.exe bs=1 seek=$((stub_size + 2345 + 250 + 3456 + 250 + 4567 + 74)) conv=notrunc status=none
printf '\x01\x00' | dd of=expected.exe bs=1 seek=$((stub_size + 2345 + 250 + 3456 + 250 + 4567 + 82)) conv=notrunc status=none
check "list: file equals the laid-out container" cmp -s SHOW.EXE expected.exe
check "list: list file untouched" [ "$(head -c 1 show.lst)" = a ]

# Refusals: message, exit code 1, no output left behind.
refused() {  # refused NAME OUTPUT-FILE EXPECTED-TAIL ARGS...
    local name=$1 file=$2 wanted=$3
    shift 3
    rm -f "$file"
    local got
    got=$("$maker" "$@"; echo "=$?")
    check "$name: exit 1" [ "${got##*=}" = 1 ]
    check "$name: message" same_text "$(printf '%s' "${got%=*}" | tail -n 1)" "$wanted"
    check "$name: no output" [ ! -e "$file" ]
}
refused "damaged input" SMALL.EXE "Damaged input file small.gif?" small.gif
printf 'a\nmissing\n' > broken.lst
refused "missing list picture" BROKEN.EXE "Can't open input file missing.GIF" @broken.lst
refused "missing picture" NOPE.EXE "Can't open input file nope.gif" nope.gif
refused "unwritable output" X "Unable to open output file /no/such/dir/X.EXE" pic.gif /no/such/dir/x.exe
got=$("$maker" @broken.lst; true)
check "missing list picture: first report printed" same_text "$(printf '%s' "$got" | sed -n 4p)" " Input: a.GIF, length 2345"

# Every file of the folder, its kind and its checksum: a failed run must
# leave this as it was, with no file of its own.
state() {
    find . -mindepth 1 -printf '%y %p %l\n' | sort
    find . -type f -exec md5sum {} + | sort
}
untouched() {  # untouched NAME EXPECTED-LAST-LINE ARGS...
    local name=$1 wanted=$2
    shift 2
    local before got
    before=$(state)
    got=$(timeout 10 "$maker" "$@"; echo "=$?")
    check "$name: exit 1" [ "${got##*=}" = 1 ]
    check "$name: message" same_text "$(printf '%s' "${got%=*}" | tail -n 1)" "$wanted"
    check "$name: files untouched" same_text "$(state)" "$before"
}
printf 'an earlier program' > OLD.EXE
untouched "missing picture, earlier output" "Can't open input file nope.gif" nope.gif old.exe
untouched "damaged picture, earlier output" "Damaged input file small.gif?" small.gif old.exe
untouched "missing list picture, earlier output" "Can't open input file missing.GIF" @broken.lst old.exe
mkfifo pipe.exe
ln -s /dev/null device.exe
for output in pipe device; do
    untouched "output is a $output" "Unable to open output file ${output^^}.EXE: it is not a file" \
        pic.gif $output.exe
done
rm -rf pipe.exe device.exe

# Interrupted while writing: the earlier program stays, the unfinished one
# goes (caught with the temporary file begun, then signalled).
one_pixel_gif > big.gif
truncate -s 150M big.gif
for signal in INT TERM; do
    printf 'an earlier program' > BIG.EXE
    before=$(state)
    env --default-signal=INT "$maker" big.gif > /dev/null &  # a script's jobs ignore INT
    pid=$!
    for _ in $(seq 500); do [ -s PIXOVA00.TMP ] && break; sleep 0.01; done
    kill -STOP $pid
    check "$signal: caught while writing" [ -s PIXOVA00.TMP ]
    kill -$signal $pid
    kill -CONT $pid
    wait $pid
    check "$signal: ended by it" [ $? = $((128 + $(kill -l $signal))) ]
    check "$signal: files untouched" same_text "$(state)" "$before"
done
rm big.gif BIG.EXE

# The output takes the place of a link to nothing; nothing appears where
# the link pointed.
ln -s target.bin LINK.EXE
"$maker" pic.gif link.exe > /dev/null
check "link: replaced by the program" [ -f LINK.EXE ]
check "link: no longer a link" [ ! -L LINK.EXE ]
check "link: nothing at its target" [ ! -e target.bin ]

# Replacing an output keeps its permission bits; a program gains execute
# bits only for the classes that may read it.
for modes in 600:700 640:750 604:705; do
    printf 'an earlier program' > MODE.EXE
    chmod "${modes%:*}" MODE.EXE
    "$maker" pic.gif mode.exe > /dev/null
    check "mode ${modes%:*}: becomes ${modes#*:}" [ "$(stat -c %a MODE.EXE)" = "${modes#*:}" ]
done
rm MODE.EXE

# Pictures too long for the record's 32-bit length are refused by name
# (sparse files): not packed with a wrapped length, nor called damaged.
for size in $((4 * 1024 ** 3 + 6144)) $((3 * 1024 ** 3)); do
    one_pixel_gif > huge.gif
    truncate -s "$size" huge.gif
    refused "picture of $size bytes" HUGE.EXE "Input file too large: huge.gif" huge.gif
done
rm huge.gif

# Paths in messages as typed: the folders keep their case, the output's own
# name is upper-cased as the file is created.
mkdir -p Art/Out
cp pic.gif Art/pic.gif
got=$("$maker" Art/pic Art/Out/pic; echo "=$?")
check "typed path: output line" grep -qx "Output: Art/Out/PIC.EXE, length $((stub_size + 1500 + 266))" <<<"$got"
check "typed path: input line" grep -qx " Input: Art/pic.GIF, length 1500" <<<"$got"
check "typed path: written as shown" [ -f Art/Out/PIC.EXE ]
got=$("$maker" Art/gone; true)
check "typed path: missing picture" grep -qx "Can't open input file Art/gone.GIF" <<<"$got"
rm -rf Art

# Linux paths are read as a Linux user means them: the extension rule looks
# at the file's own name only (a folder's dot is no extension), an output
# that names a folder is written inside it, and words that begin with "-"
# are options. Each case runs in a folder of its own, with a dotted folder,
# a folder, a picture of each kind and a user's README; only the output
# named may appear, and no file of the user's changes.
# Case: ARGS | OUTPUT WRITTEN (or "-" when refused) | LAST LINE OF STDERR (or "")
paths_case() {
    local args=$1 wanted=$2 cause=$3
    rm -rf paths && mkdir -p paths/dot.dir paths/a.b paths/adir paths/x
    cp pic.gif paths/pic.gif
    cp pic.gif paths/a.b/photo.jpg  # GIFs named as JPEGs: read by their bytes
    cp pic.gif paths/x/photo.jpg
    gif_of 1600 paths/pic.png  # a GIF named .png: read by its bytes
    printf "a user's readme" > paths/dot.dir/README
    printf 'pic.gif\n' > paths/list.lst
    local before err status
    before=$(cd paths && state)
    err=$(cd paths && eval "\"\$maker\" $args" 2>&1 > /dev/null)
    status=$?
    local after
    after=$(cd paths && state)
    if [ "$wanted" = - ]; then
        check "paths $args: refused" [ "$status" = 1 ]
        check "paths $args: nothing written" same_text "$after" "$before"
    else
        check "paths $args: exit 0" [ "$status" = 0 ]
        check "paths $args: writes $wanted" [ -f "paths/$wanted" ]
        check "paths $args: nothing else changed" same_text \
            "$(grep -v -F -e " ./$wanted" -e "./${wanted%/*} " <<<"$after")" \
            "$(grep -v -F -e "./${wanted%/*} " <<<"$before")"
    fi
    check "paths $args: says" same_text "$(tail -n 1 <<<"$err")" "$cause"
}
while IFS='|' read -r args wanted cause; do
    paths_case "$(echo $args)" "$(echo $wanted)" "$(echo $cause)"
done <<'CASES'
pic.gif dot.dir/readme          | dot.dir/README.EXE |
./pic.gif                       | PIC.EXE            |
a.b/photo.jpg                   | a.b/PHOTO.EXE      |
../paths/x/photo.jpg            | x/PHOTO.EXE        |
"$PWD/a.b/photo.jpg" out        | OUT.EXE            |
pic.gif ./show                  | SHOW.EXE           |
pic.gif adir                    | adir/PIC.EXE       |
pic.gif adir/                   | adir/PIC.EXE       |
@list.lst adir                  | adir/LIST.EXE      |
pic.gif --delay=2               | -                  | pixova: --delay=2: unknown option (a file whose name begins with "-" is named ./NAME)
-x pic.gif                      | -                  | pixova: -x: unknown option (a file whose name begins with "-" is named ./NAME)
pic.gif --show x                | -                  | pixova: --show: comes first: pixova --show PROGRAM [options]
pic.gif pic.png                 | -                  | pixova: PIC.PNG: an output named as a picture; a slideshow of several pictures is made from a list (@LIST)
pic.gif a.b/photo.jpg           | -                  | pixova: a.b/PHOTO.JPG: an output named as a picture; a slideshow of several pictures is made from a list (@LIST)
adir                            | -                  | pixova: adir: a folder, not a picture
@adir                           | -                  | pixova: adir: a folder, not a list file
--show adir                     | -                  | pixova: adir: a folder, not a program
CASES
# A GIF named .png beside a picture of the name the old rule made: the
# picture named is the one read.
rm -rf paths && mkdir paths && gif_of 1600 paths/pic.png && gif_of 1700 paths/pic.gif
got=$(cd paths && "$maker" ./pic.png out)
check "paths: ./pic.png read as named" grep -qx " Input: ./pic.png, length 1600" <<<"$got"
# An existing file that holds a picture is never the output.
cp pic.gif paths/SHOT.DAT
got=$(cd paths && "$maker" pic.gif shot.dat 2>&1; echo "=$?")
check "paths: a picture as output refused" grep -qx "pixova: SHOT.DAT: a picture, which the output would replace; a slideshow of several pictures is made from a list (@LIST)" <<<"$got"
check "paths: the picture stays" cmp -s paths/SHOT.DAT pic.gif
rm -rf paths

# The program a single picture makes, to compare the runs below with.
"$maker" pic.gif ref.exe > /dev/null

# Two makers at once in one folder each write their own program, every round.
mkdir race
gif_of 3000000 race/a.gif
gif_of 2000000 race/b.gif
(cd race && "$maker" a.gif want_a > /dev/null && "$maker" b.gif want_b > /dev/null)
good=0
for round in $(seq 20); do
    rm -f race/OA.EXE race/OB.EXE
    (cd race && "$maker" a.gif oa > /dev/null) & first=$!
    (cd race && "$maker" b.gif ob > /dev/null) & second=$!
    wait $first && wait $second && cmp -s race/OA.EXE race/WANT_A.EXE &&
        cmp -s race/OB.EXE race/WANT_B.EXE && good=$((good + 1))
done
check "two makers: 20 rounds of two correct programs ($good)" [ "$good" = 20 ]
check "two makers: no temporary file left" [ -z "$(ls race | grep TMP)" ]
rm -rf race

# A link planted at the first temporary name is not followed: the maker
# takes the next name and nothing appears at the link's target. Planted
# again and again while makers run, it never becomes the output, and a
# maker that loses its file to it says so.
mkdir plant
cp pic.gif plant/
ln -s "$work/planted" plant/PIXOVA00.TMP
(cd plant && "$maker" pic.gif > /dev/null)
check "planted link: program written" cmp -s plant/PIC.EXE REF.EXE
check "planted link: target not created" [ ! -e planted ]
check "planted link: left alone" [ -L plant/PIXOVA00.TMP ]
(cd plant && while :; do
    for n in 00 01 02; do ln -sfn "$work/planted" PIXOVA$n.TMP; done
done) 2> /dev/null &
planter=$!
bad=0
for round in $(seq 20); do
    (cd plant && "$maker" pic.gif > /dev/null)
    status=$?
    [ ! -L plant/PIC.EXE ] && { [ $status != 0 ] || cmp -s plant/PIC.EXE REF.EXE; } || bad=$((bad + 1))
done
kill $planter
wait $planter 2> /dev/null
check "re-planted links: every output the program or the earlier one ($bad bad)" [ "$bad" = 0 ]
check "re-planted links: target never created" [ ! -e planted ]
rm -rf plant

# A file size limit makes a write fail: the maker says so and leaves nothing
# of its own (the signal is not let end it with its file in place).
gif_of 600000 limit.gif  # past the limit below whatever the stub's size
printf 'an earlier program' > LIMIT.EXE
before=$(state)
got=$( (ulimit -f 500 && "$maker" limit.gif); echo "=$?")
check "size limit: exit 1" [ "${got##*=}" = 1 ]
check "size limit: message" same_text "$(printf '%s' "${got%=*}" | tail -n 1)" "Error writing to file LIMIT.EXE"
check "size limit: files untouched" same_text "$(state)" "$before"
rm limit.gif LIMIT.EXE

# Temporary files that makers killed outright left behind take every name:
# the next maker clears one and takes it. A name holding anything but the
# start of a program, one still held by its writer, and one written a moment
# ago stay as they were.
mkdir stale
cp pic.gif stale/
for n in $(seq -w 0 99); do head -c 5000 "$maker" > stale/PIXOVA$n.TMP; done
printf 'not a program' > stale/PIXOVA00.TMP
touch -d '-2 minutes' stale/*.TMP
touch stale/PIXOVA02.TMP
exec 9< stale/PIXOVA01.TMP
flock 9
kept=$(cd stale && md5sum PIXOVA00.TMP PIXOVA01.TMP PIXOVA02.TMP)
got=$(cd stale && "$maker" pic.gif; echo "=$?")
check "stale names: exit 0" [ "${got##*=}" = 0 ]
check "stale names: program written" cmp -s stale/PIC.EXE REF.EXE
check "stale names: the others stay" same_text "$(cd stale && md5sum PIXOVA00.TMP PIXOVA01.TMP PIXOVA02.TMP)" "$kept"
check "stale names: one cleared" [ "$(ls stale | grep -c TMP)" = 99 ]
exec 9<&-
rm -rf stale REF.EXE

# Names that differ only in case: the picture named is the one read, and the
# output is created as named, next to a file whose name differs in case.
mkdir cases
gif_of 1111 cases/pic.gif
gif_of 2222 cases/PIC.GIF
printf 'lower case' > cases/pic.exe
(cd cases && "$maker" pic.gif > /dev/null)
check "case: the picture named is read" [ "$(stat -c %s cases/PIC.EXE)" = $((stub_size + 1111 + 266)) ]
check "case: the other output stays" [ "$(cat cases/pic.exe)" = "lower case" ]
(cd cases && "$maker" PIC.GIF > /dev/null)
check "case: the other picture named is read" [ "$(stat -c %s cases/PIC.EXE)" = $((stub_size + 2222 + 266)) ]

# A maker whose path is longer than 99 characters, started by its relative
# and by its absolute path, finds its own file.
deep=$(printf 'folder%03d/' $(seq 1 15))
mkdir -p "$deep"
cp "$maker" "$deep/pixova"
got=$("./$deep/pixova" pic.gif deep1; echo "=$?")
check "long relative own path" [ "${got##*=}" = 0 ]
got=$("$work/$deep/pixova" pic.gif deep2; echo "=$?")
check "long absolute own path" [ "${got##*=}" = 0 ]
check "long own path: written" [ "$(stat -c %s DEEP2.EXE)" = $((stub_size + 1500 + 266)) ]
rm -rf folder001 DEEP1.EXE DEEP2.EXE

# --help, -h and --version answer whatever PCBOARD holds (a stale setting
# stops the board with exit 2): they never need the board's settings.
for program in "$maker" "$(dirname "$maker")/velmora"; do
    [ -x "$program" ] || continue
    for word in --help -h --version; do
        got=$(PCBOARD="display=none bogus=1" "$program" $word 2>&1; echo "=$?")
        check "$(basename "$program") $word with a stale PCBOARD" [ "${got##*=}" = 0 ]
    done
    got=$(PCBOARD="bogus=1" "$program" --version)
    check "$(basename "$program") --version" [ "$got" = "$(basename "$program") 4.4" ]
done

# A list of more pictures than a program holds names the lines left out; a
# line that names no picture is named before the writer refuses it.
printf 'a\nb\nc\na\nb\nc\n\na\n' > long.lst
got=$("$maker" @long.lst 2>&1 > /dev/null; echo "=$?")
check "list of eight: written" [ "${got##*=}" = 0 ]
check "list of eight: lines left out" same_text "${got%$'\n'=*}" \
    "pixova: long.lst: lines 6 to 8 left out: a program holds at most five pictures"
printf 'a\n\n' > blank.lst
got=$("$maker" @blank.lst 2>&1; echo "=$?")
check "blank list line: refused" [ "${got##*=}" = 1 ]
check "blank list line: named" grep -qx "pixova: blank.lst: line 2 names no picture" <<<"$got"
rm -f long.lst blank.lst LONG.EXE

# The information screen.
got=$("$maker" '?' /whatever; echo "=$?")
check "information: exit 0" [ "${got##*=}" = 0 ]
check "information: usage shown" grep -q "^Usage:  PIXOVA \[?\] infilename" <<<"$got"

# An absolute input path is a path, not an option.
cp pic.gif "$work/abs.gif"
got=$("$maker" "$work/abs.gif" out; echo "=$?")
check "absolute path input: written" [ "${got##*=}" = 0 ] 
check "absolute path input: output" [ -e OUT.EXE ]

# On the host one line on standard error names a refusal's cause; a file
# that is no GIF picture is refused before anything is written.
printf 'hello world\n' > note.gif
: > empty.lst
caused() {  # caused NAME EXPECTED-STANDARD-ERROR ARGS...
    local name=$1 wanted=$2
    shift 2
    local before err
    before=$(state)
    err=$("$maker" "$@" 2>&1 > /dev/null; echo "=$?")
    check "$name: exit 1" [ "${err##*=}" = 1 ]
    check "$name: cause" same_text "${err%$'\n'=*}" "$wanted"
    check "$name: files untouched" same_text "$(state)" "$before"
}
caused "text named .gif" "pixova: note.gif: not a picture the maker reads (GIF, PNG, JPEG, WebP, BMP)" note.gif
caused "empty list" "pixova: empty.lst: no pictures listed" @empty.lst
caused "missing list" "pixova: nope.lst: No such file or directory" @nope.lst
caused "unknown option" "pixova: /x: unknown option" pic /x
printf 'a\nnote\n' > note.lst
caused "listed text file" "pixova: note.GIF: not a picture the maker reads (GIF, PNG, JPEG, WebP, BMP)" @note.lst
mkdir full && cp pic.gif full/
for n in $(seq -w 0 99); do printf "someone's file" > full/PIXOVA$n.TMP; done
(cd full && caused "temporary names taken" \
    "pixova: PIC.EXE: no temporary name is free beside it (PIXOVA00.TMP to PIXOVA99.TMP)" pic.gif)
rm -rf full note.gif note.lst empty.lst

# An animation is written as it is and pointed out: its images are drawn
# one over another.
{
    printf 'GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff'
    for _ in 1 2 3; do printf '\x21\xf9\x04\x00\x0a\x00\x00\x00\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00'; done
    printf '\x3b'
} > anim.gif
got=$("$maker" anim.gif 2>&1 > /dev/null; echo "=$?")
check "animation: exit 0" [ "${got##*=}" = 0 ]
check "animation: said" same_text "${got%$'\n'=*}" \
    "pixova: anim.gif: an animation of 3 images; the program draws them one over another (/convert shows its first frame)"
check "animation: written" [ -s ANIM.EXE ]
rm anim.gif ANIM.EXE

# A damaged GIF is written as it is, and the maker says which picture,
# where and how: after the clear code comes 7 where the next free code is 6,
# in the first data byte (offset 31); then the end code.
{
    printf 'GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff'
    printf '\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x7c\x01\x00\x3b'
} > bad.gif
damage="damaged at byte 31, in image 1 after 0 of 1 rows: a code outside the string table; the program shows what comes before it"
got=$("$maker" bad.gif 2>&1 > /dev/null; echo "=$?")
check "damaged: exit 0" [ "${got##*=}" = 0 ]
check "damaged: said" same_text "${got%$'\n'=*}" "pixova: bad.gif: $damage"
check "damaged: written" [ "$(stat -c %s BAD.EXE)" = $((stub_size + 35 + 266)) ]
printf 'pic\nbad\n' > two.lst
got=$("$maker" @two.lst 2>&1 > /dev/null; echo "=$?")
check "damaged in a list: named" same_text "$got" "pixova: bad.GIF: $damage"$'\n'"=0"
rm bad.gif BAD.EXE two.lst TWO.EXE

# An output name that is a link to the picture is refused; no other name
# (PIXOVA.EXE) is written in its place.
printf 'an earlier program' > PIXOVA.EXE
ln -s pic.gif LINKED.EXE
untouched "output linked to the picture" "The output LINKED.EXE would replace the picture pic.gif" \
    pic.gif linked
rm PIXOVA.EXE LINKED.EXE

# A name that the extension rule changes in case only is reported as typed.
cp pic.gif a.b.gif
got=$("$maker" a.b.gif)
check "two dots: input as typed" grep -qx " Input: a.b.gif, length 1500" <<<"$got"
check "two dots: output" grep -q "^Output: A.B.EXE, " <<<"$got"
rm a.b.gif A.B.EXE

# A produced program answers "?" with who produced it, exit code 1.
"$maker" pic.gif shown > /dev/null
got=$(./SHOWN.EXE '?'; echo "=$?")
check "produced ?: exit 1" [ "${got##*=}" = 1 ]
check "produced ?: producer" grep -qx "Produced by:" <<<"$got"

# pixova --show shows a produced program whatever stub carries its container
# (the DOS stub as the DOS maker and the web page write it, or any bytes),
# with its own options: the same screens as the program's own run.
{ if [ -f "$dos_stub" ]; then cat "$dos_stub"; else printf 'MZ'; head -c 30000 /dev/urandom; fi
  tail -c +$((stub_size + 1)) SHOWN.EXE; } > DOSMADE.EXE
snapshots() {  # snapshots FOLDER COMMAND...
    local folder=$1
    shift
    mkdir "$folder"
    PCBOARD="display=none keys=space snap=$folder" "$@" /mode=2 > /dev/null
}
snapshots own ./SHOWN.EXE
snapshots host "$maker" --show SHOWN.EXE
snapshots dos "$maker" --show DOSMADE.EXE
check "show: the program's screens" [ -s own/0001.png ] && [ -s own/exit.png ]
check "show: a host program" diff -r own host
check "show: a DOS program" diff -r own dos
# It plays the program's delay and fades too: with no key at all the picture
# fades in, stays a second, fades out and the run ends by itself (a wait for
# a key would end it with 124).
"$maker" pic.gif timed /delay=1 /fadein /fadeout > /dev/null
{ head -c $(($(stat -c %s DOSMADE.EXE) - 1500 - 266)) DOSMADE.EXE  # the stub
  tail -c +$((stub_size + 1)) TIMED.EXE; } > DOSTIMED.EXE
mkdir timed
PCBOARD="display=none keys= snap=timed snapevery=7" "$maker" --show DOSTIMED.EXE > /dev/null
check "show: a delay ends the picture without a key" [ $? = 0 ]
check "show: a snapshot every 7 frames of 2 seconds" [ "$(ls timed | grep -c '^0.*png$')" -ge 15 ]
printf 'hello world\n' > note.txt
for refusal in "note.txt:not a program that a PIXOVA maker wrote" \
               "$maker:the maker itself, not a program it wrote" \
               "gone.exe:No such file or directory"; do
    got=$("$maker" --show "${refusal%%:*}" 2>&1 > /dev/null; echo "=$?")
    check "show refused: ${refusal#*:}" same_text "$got" "pixova: ${refusal%%:*}: ${refusal#*:}"$'\n'"=1"
done
rm -rf own host dos timed SHOWN.EXE DOSMADE.EXE TIMED.EXE DOSTIMED.EXE note.txt

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
