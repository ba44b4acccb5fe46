#!/usr/bin/env bash
# The window display on a private Xvfb server: the picture at a whole-number
# scale with its exact colours (a screenshot of the window), key presses and
# releases reaching the BIOS and a keyboard handler (xdotool; instant taps
# too), closing the window (or another client destroying it) ending the
# program with exit code 0 and its exit snapshot, and, on a desktop smaller
# than the screen, the window fitting the desktop with the whole picture.
# Usage: sdl_test.sh DISPLAY_PROBE CLOSE_WINDOW. Exit 77 (skip) when Xvfb,
# xdotool or ImageMagick's import is missing.
set -uo pipefail
probe=$1
close_window=$2
for tool in Xvfb xdotool import convert; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: skipped"; exit 77; }
done
[ -x "$close_window" ] || { echo "close_window was not built (no X11): skipped"; exit 77; }

work=$(mktemp -d)
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/xvfb.sh"
xvfb_pid=""
cleanup() {
    [ -z "${running:-}" ] || pkill -P "$running" 2>/dev/null
    [ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; }
    rm -rf "$work"
}
trap cleanup EXIT
start_xvfb 1280x1024x24 "$work/xvfb.log" ||
    { echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")"; exit 1; }

# Starts the probe in a window; sets window to its id once it is shown.
start() {
    wait "${running:-}" 2>/dev/null  # the window of the last run is gone
    (PCBOARD="display=sdl snap=$work/snap" "$probe" "$1" >"$work/out" 2>&1
     echo "status $?" >>"$work/out") &
    running=$!
    window=""
    for _ in $(seq 200); do
        window=$(xdotool search --onlyvisible --name display_probe 2>/dev/null | head -1)
        [ -n "$window" ] && break
        sleep 0.1
    done
    if [ -z "$window" ]; then
        # Nothing after this can work without the window: stop here, never hang.
        pkill -P "$running" 2>/dev/null
        echo "FAIL: $1: no window; the probe said: $(cat "$work/out")"
        exit 1
    fi
    sleep 0.3
    xdotool windowfocus --sync "$window" 2>/dev/null
}

# Waits up to 20 s for the probe to write TEXT. A probe that never does is
# not where the script expects it, and the waits after would time out one
# by one: the test ends there.
wait_for_output() {
    for _ in $(seq 200); do
        grep -qF -- "$1" "$work/out" && return 0
        sleep 0.1
    done
    fail "expected '$1', got: $(head -c 300 "$work/out")"
    exit 1
}

pixel() { convert "$work/window.png" -format "%[pixel:p{$1,$2}]" info:; }

# What a screenshot of the window shows that differs from the probe's
# graphics picture: mode 13h at three times its size on a 1280x1024
# desktop; bar 4 is the text colour red (AAh, 0, 0) and the lower bands
# the DAC's pure colours.
picture_faults() {
    import -window "$window" "$work/window.png" 2>/dev/null || { echo "no screenshot"; return; }
    local size
    size=$(identify -format '%wx%h' "$work/window.png")
    [ "$size" = 960x600 ] || echo "window size $size, not 960x600"
    for probe_point in "270 150 srgb(170,0,0)" "480 330 srgb(255,0,0)" \
                       "480 430 srgb(0,255,0)" "480 530 srgb(0,0,255)"; do
        read -r x y colour <<<"$probe_point"
        [ "$(pixel "$x" "$y")" = "$colour" ] || echo "pixel $x,$y is $(pixel "$x" "$y"), not $colour"
    done
}

# The window shows the screen as the program draws it (the mode set's
# black first): screenshots until one shows the whole picture, for 20 s.
start graphics
for _ in $(seq 100); do
    faults=$(picture_faults)
    [ -z "$faults" ] && break
    sleep 0.2
done
[ -z "$faults" ] || fail "$faults"
xdotool key shift+a 2>/dev/null
wait_for_output "key 1E 41"
wait_for_output "status 0"

# A keyboard handler sees makes and breaks, grey keys after E0h.
# Each key goes once the probe has seen the last one's break.
start handler
xdotool key a 2>/dev/null
wait_for_output "code 9E"
xdotool key Up 2>/dev/null
wait_for_output "code C8"
xdotool key Escape 2>/dev/null
wait_for_output "codes 1E 9E E0 48 E0 C8 01 81"

# Instant taps (make and break in one event batch) each reach a view that
# looks at its held keys once a frame, once, also a view starved of the
# CPU that misses most frames. A step too many would show within the half
# second before Escape.
for mode in view starved; do
    start $mode
    for n in 1 2; do
        xdotool key Down 2>/dev/null
        wait_for_output "seen $n"
    done
    sleep 0.5
    xdotool key Escape 2>/dev/null
    wait_for_output "steps 2"
    wait_for_output "status 0"
done

# Closing the window: Escape for the program, which ends normally.
start graphics
"$close_window" "$window"
wait_for_output "key 01 1B"
wait_for_output "status 0"
[ -f "$work/snap/exit.png" ] || fail "no exit snapshot after the window closed"

# Destroyed by another X client: the same, instead of Xlib's "BadWindow" exit.
start graphics
rm -f "$work/snap/exit.png"
xdotool windowclose "$window" 2>/dev/null
wait_for_output "key 01 1B"
wait_for_output "status 0"
grep -q "BadWindow" "$work/out" && fail "an X error was reported: $(cat "$work/out")"
[ -f "$work/snap/exit.png" ] || fail "no exit snapshot after the window was destroyed"

# A screen larger than the desktop: 1280x1024 on 1024x768 is scaled down
# smoothly into 90% of the desktop (863x691, the screen's proportions),
# centred; the white border shows on every side, and the quadrants' edges
# blend (more colours than the picture's five).
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
start_xvfb 1024x768x24 "$work/xvfb.log" ||
    { echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")"; exit 1; }
fitted() {
    geometry=$(xdotool getwindowgeometry "$window" 2>/dev/null | tr -s ' \n' ' ')
    [[ "$geometry" == *"Position: 80,38 "*"Geometry: 863x691"* ]]
}
large_picture_faults() {
    import -window "$window" "$work/window.png" 2>/dev/null || { echo "no screenshot"; return; }
    for probe_point in "8 8 srgb(255,255,255)" "854 682 srgb(255,255,255)" \
                       "215 172 srgb(255,0,0)" "647 172 srgb(0,255,0)" \
                       "215 518 srgb(0,0,255)" "647 518 srgb(255,255,0)"; do
        read -r x y colour <<<"$probe_point"
        [ "$(pixel "$x" "$y")" = "$colour" ] || echo "pixel $x,$y is $(pixel "$x" "$y"), not $colour"
    done
    [ "$(identify -format %k "$work/window.png")" -gt 5 ] || echo "not scaled smoothly"
}
start large
for _ in $(seq 50); do
    fitted && break
    sleep 0.2
done
tries=50
fitted || { fail "window at $geometry, not 863x691 at 80,38"; tries=1; }
for _ in $(seq $tries); do
    faults=$(large_picture_faults)
    [ -z "$faults" ] && break
    sleep 0.2
done
[ -z "$faults" ] || fail "$faults"
xdotool key a 2>/dev/null
wait_for_output "key 1E 61"
wait_for_output "status 0"

[ "$failures" -eq 0 ] && echo "window display: all checks passed"
exit $((failures > 0))
