#!/usr/bin/env bash
# Ctrl-C ends a program through its exit path with exit code 1, deleting
# the file it was writing.
# Usage: check_break.sh DOS_OUTPUT_DIR
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$(dirname "$0")/run_dos.sh" -o "$work/out" "$1/BRKCHECK.EXE" || exit 1
if [ "$(cat "$work/out/stdout.txt")" != $'break raised\nexit path ran' ] ||
   [ "$(cat "$work/out/exitcode")" != 1 ] || [ -e "$work/out/drive/UNFIN.TMP" ]; then
    echo "FAIL: exit code $(cat "$work/out/exitcode"), files: $(ls "$work/out/drive"), output:"
    cat "$work/out/stdout.txt"
    exit 1
fi
