#!/usr/bin/env bash
# PIXOVA.EXE as the maker under DOSBox against the host maker: for one picture
# and for a list of three, the DOS run must print the same report (apart from
# the stub size in the output line) and write the same container after its
# stub; a single picture's record may differ only in its stored offset. The
# slideshow written there then runs there, and pixova --show shows both
# programs on Linux as the host maker's own.
# Usage: check_maker.sh DOS_OUTPUT_DIR HOST_MAKER
set -u
here=$(cd "$(dirname "$0")" && pwd)
dos=$1
host=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export PCBOARD="display=none"
status=0
fail() { echo "FAIL $*"; status=1; }

convert -size 64x40 plasma:red-blue pic.gif
convert -size 80x50 gradient:red-yellow a.gif
convert -size 90x60 gradient:green-blue b.gif
convert -size 100x70 plasma:fractal c.gif
printf 'A\r\nB.GIF /MODE=2\r\n/AUTOSCALE C\r\n' > show.lst
dos_stub=$(stat -c %s "$dos/PIXSTUB.EXE")
host_stub=$(($(stat -c %s "$host") - 4976))

# The container of a written program: everything after its stub.
container() { tail -c +$(($2 + 1)) "$1"; }

printf 'an earlier program' > old.bin

# compare NAME OUTPUT SKIP_OFFSET ARGS...   (DOS replaces an earlier OUTPUT)
compare() {
    local name=$1 output=$2 skip=$3
    shift 3
    "$here/run_dos.sh" -o "dos_$name" -T "$dos" -f pic.gif=PIC.GIF -f a.gif=A.GIF -f b.gif=B.GIF \
        -f c.gif=C.GIF -f show.lst=SHOW.LST -f old.bin="$output" "$dos/PIXOVA.EXE" "$@" ||
        { fail "$name: DOS run"; return; }
    mkdir -p "host_$name" && cp pic.gif a.gif b.gif c.gif show.lst "host_$name/"
    (cd "host_$name" && "$host" "$@" > stdout.txt)
    [ "$(cat "dos_$name/exitcode")" = 0 ] || fail "$name: DOS exit code $(cat "dos_$name/exitcode")"
    # Reports alike but for the banner's notice (line 2) and the length.
    diff <(sed '2d;$d' "dos_$name/stdout.txt") <(sed '2d;$d' "host_$name/stdout.txt") > /dev/null ||
        fail "$name: reports differ"
    container "dos_$name/drive/$output" "$dos_stub" > dos.bin
    container "host_$name/$output" "$host_stub" > host.bin
    local differing
    differing=$(cmp -l dos.bin host.bin 2>&1 | awk -v o="$skip" '$1 - 1 < o || $1 - 1 > o + 3' | wc -l)
    [ "$differing" = 0 ] && [ "$(stat -c %s dos.bin)" = "$(stat -c %s host.bin)" ] ||
        fail "$name: containers differ"
}

compare single PIC.EXE $(($(stat -c %s pic.gif) + 90)) PIC.GIF
compare list SHOW.EXE -10 @SHOW.LST

# The programs PIXOVA.EXE wrote show on Linux through pixova --show, with
# the same screens as the host maker's programs of the same pictures.
for made in single/PIC.EXE list/SHOW.EXE; do
    for side in dos host; do
        program="${side}_${made%%/*}/${made#*/}"
        [ "$side" = dos ] && program="dos_${made%%/*}/drive/${made#*/}"
        mkdir "snap_${side}_${made%%/*}"
        PCBOARD="display=none keys=space space space snap=snap_${side}_${made%%/*}" \
            "$host" --show "$program" > /dev/null || fail "$made: --show of the $side program"
    done
    [ -s "snap_dos_${made%%/*}/0001.png" ] || fail "$made: no screen shown"
    diff -r "snap_dos_${made%%/*}" "snap_host_${made%%/*}" > /dev/null ||
        fail "$made: the DOS program shows other screens"
done

# The slideshow the DOS maker wrote runs there: one stuffed key a picture
# (cycle 0), then it ends with exit code 0.
"$here/run_dos.sh" -o show -T "$dos" -k 32 -k 32 -k 32 -m svga_s3 dos_list/drive/SHOW.EXE \
    || fail "show: DOS run"
[ "$(cat show/exitcode 2>/dev/null)" = 0 ] || fail "show: exit code $(cat show/exitcode 2>/dev/null)"
# The maker never writes over itself: PIC.GIF PIXOVA.EXE is refused with the
# usage text and PIXOVA.EXE is left as it was.
"$here/run_dos.sh" -o self -T "$dos" -f pic.gif=PIC.GIF "$dos/PIXOVA.EXE" PIC.GIF PIXOVA.EXE ||
    fail "self: DOS run"
[ "$(cat self/exitcode 2>/dev/null)" = 1 ] || fail "self: exit code $(cat self/exitcode 2>/dev/null)"
grep -q "^Usage:  PIXOVA" self/stdout.txt || fail "self: no usage text"
cmp -s self/drive/PIXOVA.EXE "$dos/PIXOVA.EXE" || fail "self: the maker was changed"
# A run that fails leaves the earlier program as it was and no file of its own.
"$here/run_dos.sh" -o kept -T "$dos" -f pic.gif=PIC.GIF -f old.bin=OLD.EXE "$dos/PIXOVA.EXE" NOPE.GIF OLD.EXE ||
    fail "kept: DOS run"
[ "$(cat kept/exitcode 2>/dev/null)" = 1 ] || fail "kept: exit code $(cat kept/exitcode 2>/dev/null)"
cmp -s kept/drive/OLD.EXE old.bin || fail "kept: the earlier program was changed"
! ls kept/drive | grep -q '\.TMP$' || fail "kept: left $(ls kept/drive | grep '\.TMP$')"
# Temporary names: one that holds anything but a program stays, since the
# maker creates its file new (never over a file) and takes the next name;
# one that holds the start of a program an interrupted run left is cleared
# and taken.
head -c 3000 "$dos/PIXOVA.EXE" > left.tmp
printf 'not a program' > other.tmp
"$here/run_dos.sh" -o temps -T "$dos" -f pic.gif=PIC.GIF -f other.tmp=PIXOVA00.TMP \
    -f left.tmp=PIXOVA01.TMP "$dos/PIXOVA.EXE" PIC.GIF || fail "temps: DOS run"
[ "$(cat temps/exitcode 2>/dev/null)" = 0 ] || fail "temps: exit code $(cat temps/exitcode 2>/dev/null)"
cmp -s temps/drive/PIC.EXE dos_single/drive/PIC.EXE || fail "temps: another program written"
cmp -s temps/drive/PIXOVA00.TMP other.tmp || fail "temps: the other file was changed"
[ ! -e temps/drive/PIXOVA01.TMP ] || fail "temps: the leftover stays"
exit $status
