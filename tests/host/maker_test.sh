#!/usr/bin/env bash
# The host maker end to end: programs written from one picture and from a
# list, the report byte for byte, the container laid out as the tools lay it
# out, and every refusal with its message, exit code and output state.
# Usage: maker_test.sh PIXOVA_MAKER PIXOVA_STUB APPEND_CONTAINER
set -u
maker=$(realpath "$1")
stub=$(realpath "$2")
append=$(realpath "$3")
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
head -c 1500 /dev/urandom > pic.gif
head -c 2345 /dev/urandom > a.gif
head -c 3456 /dev/urandom > b.gif
head -c 4567 /dev/urandom > c.gif
head -c 9 /dev/urandom > small.gif

# One picture: file size, report, container, execute bits.
out=$("$maker" pic.gif; echo "=$?")
size=$(stat -c %s PIC.EXE 2>/dev/null || echo 0)
check "single: exit 0" [ "${out##*=}" = 0 ]
check "single: size is stub + picture + 266" [ "$size" = $((stub_size + 1500 + 266)) ]
check "single: report" same_text "${out%$'\n'=*}" "$banner
 Input: PIC.GIF, length 1500

Output: PIC.EXE, length $size"
check "single: executable" [ -x PIC.EXE ]
"$append" "$stub" expected.exe --name PIC.GIF pic.gif
# Only the stored offset of the record may differ (it holds the stub size).
differing=$(cmp -l PIC.EXE expected.exe | awk -v o=$((stub_size + 1500 + 90)) '$1 - 1 < o || $1 - 1 > o + 3' | wc -l)
check "single: container as laid out" [ "$differing" = 0 ]

# Options in the report.
out=$("$maker" pic /mode=9 /autoscale)
check "options: report" same_text "$out" "$banner
 Input: PIC.GIF, length 1500
  Mode: 5
Option: autoscale

Output: PIC.EXE, length $((stub_size + 1500 + 266))"

# A list of three: three report blocks, pictures in list order.
printf 'a\r\nb.gif /mode=2\n/autoscale c\n' > show.lst
out=$("$maker" @show.lst /cycle=1 /stopkey=32)
total=$((stub_size + 2345 + 3456 + 4567 + 3 * 250 + 16))
check "list: report" same_text "$out" "$banner
 Input: A.GIF, length 2345

 Input: B.GIF, length 3456
  Mode: 2

 Input: C.GIF, length 4567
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
refused "damaged input" SMALL.EXE "Damaged input file SMALL.GIF?" small.gif
printf 'a\nmissing\n' > broken.lst
refused "missing list picture" BROKEN.EXE "Can't open input file MISSING.GIF" @broken.lst
refused "missing picture" NOPE.EXE "Can't open input file NOPE.GIF" nope.gif
refused "unwritable output" X "Unable to open output file /NO/SUCH/DIR/X.EXE" pic.gif /no/such/dir/x.exe
got=$("$maker" @broken.lst; true)
check "missing list picture: first report printed" same_text "$(printf '%s' "$got" | sed -n 4p)" " Input: A.GIF, length 2345"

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
untouched "missing picture, earlier output" "Can't open input file NOPE.GIF" nope.gif old.exe
untouched "damaged picture, earlier output" "Damaged input file SMALL.GIF?" small.gif old.exe
untouched "missing list picture, earlier output" "Can't open input file MISSING.GIF" @broken.lst old.exe
mkfifo pipe.exe
mkdir folder.exe
ln -s /dev/null device.exe
for output in pipe folder device; do
    untouched "output is a $output" "Unable to open output file ${output^^}.EXE: it is not a file" \
        pic.gif $output.exe
done
rm -rf pipe.exe folder.exe device.exe

# Interrupted while writing: the earlier program stays, the unfinished one
# goes (caught with the temporary file begun, then signalled).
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

# Names that differ only in case: the picture named is the one read, and the
# output is created as named, next to a file whose name differs in case.
mkdir cases
head -c 1111 /dev/urandom > cases/pic.gif
head -c 2222 /dev/urandom > cases/PIC.GIF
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

# The information screen.
got=$("$maker" '?' /whatever; echo "=$?")
check "information: exit 0" [ "${got##*=}" = 0 ]
check "information: usage shown" grep -q "^Usage:  PIXOVA \[?\] infilename" <<<"$got"

# An absolute input path is a path, not an option.
cp pic.gif "$work/abs.gif"
got=$("$maker" "$work/abs.gif" out; echo "=$?")
check "absolute path input: written" [ "${got##*=}" = 0 ] 
check "absolute path input: output" [ -e OUT.EXE ]

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
