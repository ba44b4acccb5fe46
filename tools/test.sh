#!/usr/bin/env bash
# Runs every test: builds both machines (with the DOS pack build/dist/PIXOVA.ZIP)
# and the Debian package, runs CTest (unit, host end-to-end, DOS under
# DOSBox and the web site in headless Chromium), gives every fuzz target a bounded run, then runs the unit tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
(cd build && cpack -G DEB > /dev/null)
(cd build && ctest -j"$jobs" --output-on-failure)

bash fuzz/run.sh build-fuzz "${FUZZ_SECONDS:-30}"

cmake -S . -B build-sanitize -DPC_SANITIZE=ON -DPC_BUILD_DOS=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"
(cd build-sanitize && ctest -j"$jobs" -L unit --output-on-failure)
