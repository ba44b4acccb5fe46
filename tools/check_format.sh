#!/usr/bin/env bash
# Checks that every C++ source of the project is as clang-format (with the
# project's .clang-format) writes it; names each file that differs and fails.
# One clang-format run checks every file. To reformat: clang-format -i FILE.
set -uo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is not installed (Debian package clang-format)"; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
report=$(clang-format --dry-run --Werror "${files[@]}" 2>&1)
status=$?
differing=$(printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if [ $status -ne 0 ]; then
    if [ -n "$differing" ]; then
        printf 'formatting differs from .clang-format: %s\n' $differing
    else
        printf '%s\n' "$report"
    fi
    exit 1
fi
echo "formatting: every C++ file as .clang-format writes it"
