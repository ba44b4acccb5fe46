#!/usr/bin/env bash
# The loaders give the same virtual screen on both machines: every sample is
# loaded by ARTDUMP.EXE under DOSBox and by artdump on the host board, and
# the cells and line counts must be equal. A missing file must give the
# run-time error report with error number 2 under DOS, and velmora-render's
# "no such file" with exit status 1.
# Usage: check_artdump.sh DOS_OUTPUT_DIR VELMORA_RENDER ART_SAMPLES RUN_DOS HOST_ARTDUMP
set -u
dos_dir=$1 render=$2 samples=$3 run_dos=$4 artdump=$5
work=$(mktemp -d "${TMPDIR:-/tmp}/artdump.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

"$samples" "$work" || exit 1
for art in "$work"/*.*; do
    name=$(basename "$art")
    cells=${name%.*}.BIN
    host_lines=$("$artdump" "$art" "$work/$cells") || { fail "$name: artdump failed"; continue; }
    bash "$run_dos" -o "$work/dos_$name" -c 300000 -t 60 -T "$dos_dir" -f "$art" \
        "$dos_dir/ARTDUMP.EXE" "$name" "$cells" || { fail "$name: DOSBox run failed"; continue; }
    dos_lines=$(cat "$work/dos_$name/stdout.txt")
    [ "$(cat "$work/dos_$name/exitcode")" = 0 ] || fail "$name: ARTDUMP exit code"
    [ "$dos_lines" = "$host_lines" ] || fail "$name: DOS '$dos_lines', host '$host_lines'"
    cmp -s "$work/dos_$name/drive/$cells" "$work/$cells" || fail "$name: cells differ"
    echo "$name: $host_lines, $(stat -c %s "$art") bytes"
done

report='^Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\.$'
bash "$run_dos" -o "$work/dos_missing" -T "$dos_dir" "$dos_dir/ARTDUMP.EXE" NOFILE.ANS OUT.BIN
[ "$(cat "$work/dos_missing/exitcode")" = 2 ] || fail "missing file: DOS exit code"
grep -Eq "$report" "$work/dos_missing/stdout.txt" || fail "missing file: DOS report"
host_report=$("$render" "$work/NOFILE.ANS" "$work/none.png" 2>&1)
[ $? = 1 ] || fail "missing file: host exit code"
[ "$host_report" = "velmora-render: $work/NOFILE.ANS: no such file" ] || fail "missing file: host report"

[ $failures -eq 0 ] && echo "all equal"
exit $((failures > 0))
