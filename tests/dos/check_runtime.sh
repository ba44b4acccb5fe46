#!/usr/bin/env bash
# The runtime self-test under DOSBox: RTCHECK's output must match the
# expected text, its exit code must be 7, and the text file it wrote must
# have CR LF line ends.
# Usage: check_runtime.sh DOS_OUTPUT_DIR EXPECTED_TEXT
set -u
here=$(dirname "$0")
dos=$1
expected=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf 'abcde' > "$work/FIND1.TST"
"$here/run_dos.sh" -o "$work/out" -f "$work/FIND1.TST" -k 65 -k 0x011B "$dos/RTCHECK.EXE" one two || exit 1
status=0
if ! diff -u "$expected" "$work/out/stdout.txt"; then
    echo "FAIL: output differs from $expected"
    status=1
fi
code=$(cat "$work/out/exitcode")
if [ "$code" != 7 ]; then
    echo "FAIL: exit code $code, expected 7"
    status=1
fi
if [ "$(head -c 10 "$work/out/drive/TEXT.TXT" | od -An -c | tr -s ' ')" != " l i n e o n e \r \n" ]; then
    echo "FAIL: TEXT.TXT does not start with \"line one\" CR LF"
    status=1
fi
exit $status
