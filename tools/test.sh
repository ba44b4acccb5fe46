#!/usr/bin/env bash
# Runs every test: builds both machines (with the DOS pack build/dist/PIXOVA.ZIP)
# and the Debian package, builds the host side once more in Release (warnings
# are errors in both builds), runs CTest (unit, host end-to-end, DOS under
# DOSBox and the web site in headless Chromium), gives every fuzz target a bounded run, then runs the unit tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer.
# Each stage's whole output goes to a log in build/test-logs (libFuzzer's in
# build-fuzz/logs); the terminal gets the failures, one summary line per stage
# and a last line "N passed, N failed". Exits non-zero when anything failed.
set -uo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh || exit 1
jobs=$(nproc)
logs=$PWD/build/test-logs
mkdir -p "$logs"
rm -f "$logs"/*.log

passed=0 failed=0
summary=()

# record STAGE PASSED FAILED TEXT: adds a stage's counts and summary line.
record() {
    passed=$((passed + $2))
    failed=$((failed + $3))
    summary+=("$1: $4")
}

# quiet LOG COMMAND...: runs COMMAND with its output appended to LOG; on a
# failure shows the end of the log.
quiet() {
    local log=$1
    shift
    "$@" >> "$log" 2>&1 && return 0
    echo "---- $(basename "$log"): the last lines of $log"
    tail -n 40 "$log"
    return 1
}

# failed_tests LOG: the output of each failed test in a CTest log (run with
# --output-on-failure), 60 lines each at most, and CTest's list of failures.
failed_tests() {
    awk '/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: .*\*\*\*/ { show = 1; n = 0; print "----"; print; next }
         /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / || /^ *Start +[0-9]+: / { show = 0 }
         /^The following tests FAILED:/ { show = 1; n = -1000 }
         show && n++ < 60' "$1"
}

# ctest_stage STAGE BUILD_DIR CTEST_ARGS...: runs CTest, records its counts,
# shows the failed tests.
ctest_stage() {
    local stage=$1 dir=$2 log=$logs/$1.log
    shift 2
    (cd "$dir" && ctest -j"$jobs" --output-on-failure "$@") > "$log" 2>&1
    local status=$? counts
    counts=$(grep -Eo "tests passed, [0-9]+ tests? failed out of [0-9]+" "$log" | tail -n 1)
    if [ -z "$counts" ]; then
        tail -n 40 "$log"
        record "$stage" 0 1 "CTest did not run (log: $log)"
        return
    fi
    local bad total
    bad=$(echo "$counts" | awk '{ print $3 }')
    total=$(echo "$counts" | awk '{ print $NF }')
    [ "$status" -ne 0 ] && [ "$bad" -eq 0 ] && bad=1  # CTest failed outside a test
    [ "$bad" -gt 0 ] && failed_tests "$log"
    record "$stage" $((total - bad)) "$bad" "$((total - bad)) of $total passed (log: $log)"
}

echo "tests: building (log: $logs/build.log)"
if quiet "$logs/build.log" cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPC_WERROR=ON &&
    quiet "$logs/build.log" cmake --build build -j"$jobs" &&
    quiet "$logs/build.log" bash -c "cd build && cpack -G DEB"; then
    echo "tests: running CTest (log: $logs/tests.log)"
    ctest_stage tests build
else
    record tests 0 1 "the build failed (log: $logs/build.log)"
fi

# The host programs and tests in a Release build too (-O3 warns where -O2
# does not), with warnings as errors.
echo "release build: the host side in Release (log: $logs/release-build.log)"
if quiet "$logs/release-build.log" cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DPC_WERROR=ON \
        -DPC_BUILD_DOS=OFF -DPC_BUILD_WEB=OFF &&
    quiet "$logs/release-build.log" cmake --build build-release -j"$jobs"; then
    record "release build" 1 0 "built without a warning (log: $logs/release-build.log)"
else
    record "release build" 0 1 "the build failed (log: $logs/release-build.log)"
fi

echo "fuzz: building and running every target (logs: build-fuzz/logs)"
fuzz_output=$(PC_WERROR=ON bash fuzz/run.sh build-fuzz "${FUZZ_SECONDS:-30}" build/tools/make_art_fixtures 2>&1)
echo "$fuzz_output" | sed '$d'
fuzz_counts=$(echo "$fuzz_output" | tail -n 1 | grep -Eo "[0-9]+ passed, [0-9]+ failed")
if [ -n "$fuzz_counts" ]; then
    read -r fuzz_passed _ fuzz_failed _ <<< "$fuzz_counts"
    record fuzz "$fuzz_passed" "$fuzz_failed" "$fuzz_passed targets without a finding, $fuzz_failed groups failed"
else
    record fuzz 0 1 "fuzz/run.sh ended early"
fi

echo "sanitizers: building (log: $logs/sanitize-build.log)"
if quiet "$logs/sanitize-build.log" cmake -S . -B build-sanitize -DPC_SANITIZE=ON -DPC_BUILD_DOS=OFF &&
    quiet "$logs/sanitize-build.log" cmake --build build-sanitize -j"$jobs"; then
    echo "sanitizers: running the unit tests (log: $logs/sanitizers.log)"
    ctest_stage sanitizers build-sanitize -L unit
else
    record sanitizers 0 1 "the build failed (log: $logs/sanitize-build.log)"
fi

echo
printf '%s\n' "${summary[@]}"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
