#!/usr/bin/env bash
# The main job: builds both machines, draws the sample pictures, has the host
# maker and the DOS maker (under DOSBox) each turn them into a slideshow
# program, and runs the host one: in a window or the terminal when there is
# one, else headless with scripted keys, writing snapshots. Before that,
# VELMORA browses a sample art pack and shows two pieces, headless, writing
# snapshots of the browser and the views.
# Each stage says what it does in a line; on a terminal the build's own
# progress follows on one line, and the whole build output goes to
# build/demo-build.log.
set -euo pipefail
cd "$(dirname "$0")/.."
log=build/demo-build.log

# progress: shows each line read over the last, cut to the terminal's width.
progress() {
    local width line
    width=$(($(tput cols 2> /dev/null || echo 80) - 1))
    while IFS= read -r line; do
        printf '\r\033[K%s' "${line:0:width}"
    done
    printf '\r\033[K'
}

# build TARGET...: builds the targets, with their progress on a terminal;
# a failed build shows the end of the log and ends the demo.
build() {
    local status=0
    if [ -t 1 ]; then
        cmake --build build -j"$(nproc)" --target "$@" 2>&1 | tee -a "$log" | progress ||
            status=$?
    else
        cmake --build build -j"$(nproc)" --target "$@" >> "$log" 2>&1 || status=$?
    fi
    [ "$status" -eq 0 ] && return 0
    tail -n 30 "$log"
    echo "demo: the build failed (the whole output is in $log)"
    exit 1
}

echo "== Dependencies: the Debian packages the build needs (tools/install-deps.sh)"
bash tools/install-deps.sh
echo "== Host build: pixova, velmora and velmora-render on the simulated board (build/host)"
mkdir -p build
: > "$log"
cmake -S . -B build >> "$log" 2>&1 || { tail -n 30 "$log"; exit 1; }
build pixova_maker velmora velmora-render make_samples make_art_pack
echo "== DOS build: PIXOVA.EXE, VELMORA.EXE and the DOS tests' programs (build/dos)"
build pixova_dos_maker
if cmake --build build --target help 2> /dev/null | grep "web_site" > /dev/null; then
    echo "== Web build: the programs in WebAssembly and the page (build/web)"
    build web_site
else
    echo "== Web build: skipped (emscripten is not installed)"
fi
echo "== The rest of the build: tools and tests"
build all
echo "Build done (its output: $log)"
echo

demo=build/demo
rm -rf "$demo"
mkdir -p "$demo"
build/tools/make_samples "$demo"

echo "== The host maker writes SHOW.EXE from three sample pictures"
(cd "$demo" && PCBOARD="display=none" ../host/pixova @SHOW.LST)

echo
echo "== PIXOVA.EXE does the same under DOSBox"
files=()
for f in "$demo"/*.GIF "$demo"/SHOW.LST; do files+=(-f "$f"); done
tests/dos/run_dos.sh -o "$demo/dos" -T build/dos "${files[@]}" build/dos/PIXOVA.EXE @SHOW.LST
cat "$demo/dos/stdout.txt"
echo "(DOSBox exit code $(cat "$demo/dos/exitcode"); its SHOW.EXE is in $demo/dos/drive)"

echo
echo "== VELMORA in a sample art pack: the browser, two pieces scrolled, the exit lines"
build/tools/make_art_pack "$demo/art"
cp build/dos/VELMORA.EXE "$demo/art/"
(cd "$demo/art" && PCBOARD="display=none snap=../velmora_snapshots keys=down down down down enter \
    +down ~40 -down ~10 esc down enter +end ~10 -end ~10 esc esc" ../../host/velmora)
echo "Snapshots of the browser and the views: $demo/velmora_snapshots"
echo "(by hand: cd $demo/art && ../../host/velmora; or tools/dosbox.sh $demo/art, then VELMORA)"

echo
if [ -n "${PCBOARD:-}" ] || [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ -t 1 ]; then
    echo "== Running SHOW.EXE: any key for the next picture, Escape to stop"
    (cd "$demo" && ./SHOW.EXE) || true
else
    echo "== Running SHOW.EXE headless, one key per picture"
    (cd "$demo" && PCBOARD="display=none keys=space space space snap=snapshots" ./SHOW.EXE)
    echo "Snapshots of the three pictures and the screen at exit: $demo/snapshots"
    ls "$demo/snapshots"
fi
