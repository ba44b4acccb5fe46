#!/usr/bin/env bash
# Test names must be the same on every run, or `ctest -R` and
# `ctest --rerun-failed` lose them: each test program lists its tests twice
# and the lists must agree, with no bytes of a parameter record (addresses)
# in them.
# Usage: check_test_names.sh TEST_PROGRAM...
set -u
failures=0
for program in "$@"; do
    first=$("$program" --gtest_list_tests) || { echo "FAIL: $program --gtest_list_tests"; failures=$((failures + 1)); continue; }
    second=$("$program" --gtest_list_tests)
    if [ "$first" != "$second" ]; then
        echo "FAIL: $(basename "$program"): the test list differs between two runs:"
        diff <(echo "$first") <(echo "$second") | head -6
        failures=$((failures + 1))
    fi
    if echo "$first" | grep -q -- "-byte object <"; then
        echo "FAIL: $(basename "$program"): a parameter prints as raw bytes (give its record a PrintTo):"
        echo "$first" | grep -- "-byte object <" | head -3
        failures=$((failures + 1))
    fi
done
[ $failures -eq 0 ] && echo "test names: stable in $# programs"
exit $((failures > 0))
