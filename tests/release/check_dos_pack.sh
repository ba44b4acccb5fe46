#!/usr/bin/env bash
# The DOS archive: it unpacks with unzip into the programs, README.TXT and
# FILE_ID.DIZ; the texts have CR LF line ends, printable ASCII (which code
# page 437 shows as it is) and at most 80 columns, the description at most
# 10 lines of 45; PIXOVA.EXE from it writes a program under DOSBox and that
# program runs; VELMORA.EXE, when packed, starts and ends with Esc.
# Usage: check_dos_pack.sh PIXOVA.ZIP DOS_DIR RUN_DOS PICTURE.GIF
set -u
zip=$1 dos_dir=$2 run_dos=$3 picture=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/dospack.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

unzip -q "$zip" -d "$work/pack" || fail "unzip"
for file in PIXOVA.EXE README.TXT FILE_ID.DIZ; do
    [ -s "$work/pack/$file" ] || fail "$file missing"
done

# check_text FILE COLUMNS LINES
check_text() {
    local file=$work/pack/$1
    [ "$(tr -cd '\n' < "$file" | wc -c)" = "$(grep -c $'\r$' "$file")" ] || fail "$1: a line without CR LF"
    [ "$(tail -c 2 "$file" | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "$1: last line not ended"
    LC_ALL=C grep -q '[^ -~'$'\r'']' "$file" && fail "$1: bytes outside printable ASCII"
    [ "$(tr -d '\r' < "$file" | awk '{ if (length($0) > m) m = length($0) } END { print m + 0 }')" -le "$2" ] ||
        fail "$1: wider than $2 columns"
    [ "$(wc -l < "$file")" -le "$3" ] || fail "$1: more than $3 lines"
}
check_text README.TXT 80 100000
check_text FILE_ID.DIZ 45 10

out=$work/run
bash "$run_dos" -o "$out/maker" -T "$dos_dir" -f "$picture=PIC.GIF" "$work/pack/PIXOVA.EXE" PIC.GIF ||
    fail "maker under DOSBox did not run"
[ "$(cat "$out/maker/exitcode" 2> /dev/null)" = 0 ] || fail "maker: exit code $(cat "$out/maker/exitcode" 2> /dev/null)"
[ -s "$out/maker/drive/PIC.EXE" ] || fail "maker wrote no PIC.EXE"
if [ -s "$out/maker/drive/PIC.EXE" ]; then
    bash "$run_dos" -o "$out/show" -T "$dos_dir" -k 27 "$out/maker/drive/PIC.EXE" ||
        fail "produced program under DOSBox did not run"
    [ "$(cat "$out/show/exitcode" 2> /dev/null)" = 0 ] || fail "produced program: exit code"
fi

if [ -e "$dos_dir/VELMORA.EXE" ]; then
    [ -s "$work/pack/VELMORA.EXE" ] || fail "VELMORA.EXE missing"
    bash "$run_dos" -o "$out/velmora" -T "$dos_dir" -k 27 "$work/pack/VELMORA.EXE" ||
        fail "VELMORA under DOSBox did not run"
    [ "$(cat "$out/velmora/exitcode" 2> /dev/null)" = 0 ] || fail "VELMORA: exit code"
fi

[ $failures -eq 0 ] && echo "DOS pack: all cases pass"
exit $((failures > 0))
