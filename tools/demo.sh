#!/usr/bin/env bash
# The main job: builds both machines, draws the sample pictures, has the host
# maker and the DOS maker (under DOSBox) each turn them into a slideshow
# program, and runs the host one: in a window or the terminal when there is
# one, else headless with scripted keys, writing snapshots. Before that,
# VELMORA browses a sample art pack and shows two pieces, headless, writing
# snapshots of the browser and the views.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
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
