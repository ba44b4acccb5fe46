#!/usr/bin/env bash
# Builds every fuzz target with clang and gives each a bounded run.
# Usage: fuzz/run.sh BUILD_DIR [SECONDS [MAKE_ART_FIXTURES]]   (SECONDS per
# target, default 60; the GIF decoder gets three times as long; the renderer's
# targets take their seeds from MAKE_ART_FIXTURES, by default the main
# build's build/tools/make_art_fixtures, the picture conversion's from
# make_test_pictures beside it). PC_WERROR=ON in the environment
# makes compiler warnings errors.
# libFuzzer's progress goes to BUILD_DIR/logs/GROUP.log; the terminal gets one
# line per group of targets (its targets' runs, or the end of its log on a
# finding) and a last line "fuzz: N passed, N failed", counting targets that
# ran to their time and groups that failed. Exits non-zero on a finding.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
seconds=${2:-60}
fixtures=${3:-$here/../build/tools/make_art_fixtures}
logs=$build/logs
mkdir -p "$logs"

if ! { CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DPC_WERROR="${PC_WERROR:-OFF}" &&
    cmake --build "$build" -j"$(nproc)"; } \
    > "$logs/build.log" 2>&1; then
    tail -n 30 "$logs/build.log"
    echo "fuzz: the targets do not build (log: $logs/build.log)"
    echo "fuzz: 0 passed, 1 failed"
    exit 1
fi

passed=0 failed=0
# group NAME SCRIPT...: runs one group's script with its output in its log.
group() {
    local name=$1 log=$logs/$1.log
    shift
    if "$@" > "$log" 2>&1; then
        local targets runs
        targets=$(grep -c "^Done [0-9]* runs" "$log")
        runs=$(awk '/^stat::number_of_executed_units:/ { sum += $2 } END { print sum + 0 }' "$log")
        passed=$((passed + targets))
        echo "fuzz $name: $targets target(s), $runs runs, no finding (log: $log)"
    else
        failed=$((failed + 1))
        tail -n 40 "$log"
        echo "fuzz $name: FAILED (log: $log)"
    fi
}
group maker bash "$here/maker/run.sh" "$build" "$seconds"
group gif sh "$here/gif/run_fuzz.sh" "$build" $((seconds * 3))
group velmora bash "$here/velmora/run.sh" "$build" "$seconds"
group board bash "$here/board/run.sh" "$build" "$seconds"
group packs bash "$here/packs/run.sh" "$build" "$seconds"
if [ -x "$fixtures" ]; then
    group render bash "$here/velmora_render/run.sh" "$build" "$fixtures" "$seconds"
    group convert bash "$here/convert/run.sh" "$build" "$(dirname "$fixtures")/make_test_pictures" \
        "$seconds"
else
    failed=$((failed + 1))
    echo "fuzz render: $fixtures is missing (build the project first)"
fi
echo "fuzz: $passed passed, $failed failed"
[ $failed -eq 0 ]
