#!/usr/bin/env bash
# Checks that every C++ source of the project is as clang-format (with the
# project's .clang-format) writes it; names each file that differs and fails.
# To reformat: clang-format -i FILE.
set -uo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is not installed (Debian package clang-format)"; exit 1; }
status=0
while IFS= read -r file; do
    if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
        echo "formatting differs from .clang-format: $file"
        status=1
    fi
done < <(git ls-files '*.cpp' '*.h' '*.c')
[ $status -eq 0 ] && echo "formatting: every C++ file as .clang-format writes it"
exit $status
