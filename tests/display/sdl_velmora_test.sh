#!/usr/bin/env bash
# VELMORA in the window display as a user drives it (xdotool on a private
# Xvfb server, each key held 0.12 s): in an art folder, Down three times and
# Enter open a piece in the text view, Escape goes back to the browser, and
# from then on Down moves the browser's bar and Escape ends the program.
# Ten rounds, each a new run; all ten must pass. The first round also
# checks the keypad's + (it changes the video mode shown).
# Usage: [ROUNDS=N] sdl_velmora_test.sh VELMORA. Exit 77 (skip) when Xvfb,
# xdotool or ImageMagick is missing.
set -uo pipefail
velmora=$(realpath "$1")
ROUNDS=${ROUNDS:-10}
for tool in Xvfb xdotool import compare; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: skipped"; exit 77; }
done

work=$(mktemp -d)
failures=0
fail() {
    echo "FAIL: round $round: $*"
    failures=$((failures + 1))
}

here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/xvfb.sh"
xvfb_pid=""
running=""
cleanup() {
    [ -z "$running" ] || { kill "$running" 2>/dev/null; wait "$running" 2>/dev/null; }
    [ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; }
    rm -rf "$work"
}
trap cleanup EXIT
start_xvfb 1024x768x24 "$work/xvfb.log" ||
    { echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")"; exit 1; }

# Six pieces of 40 coloured lines: the text view of the third shows
# something no browser screen does.
mkdir "$work/art"
for n in 1 2 3 4 5 6; do
    for line in $(seq 40); do printf '\033[3%dmpiece %d line %d\r\n' "$n" "$n" "$line"; done \
        >"$work/art/PIECE$n.ANS"
done

tap() {
    xdotool keydown "$1" 2>/dev/null
    sleep 0.12
    xdotool keyup "$1" 2>/dev/null
}
shot() { import -window "$window" "$work/$1.png" 2>/dev/null; }
same() { compare -metric AE "$work/$1.png" "$work/$2.png" null: >/dev/null 2>&1; }
# Screenshots as NAME until one differs from REF (up to 10 s); false if none does.
wait_for_change() {
    for _ in $(seq 50); do
        shot "$1" && ! same "$1" "$2" && return 0
        sleep 0.2
    done
    return 1
}
# Screenshots as NAME until the window holds still (two alike 0.3 s apart).
settle() {
    shot "$1"
    for _ in $(seq 30); do
        sleep 0.3
        shot now
        same now "$1" && return
        cp "$work/now.png" "$work/$1.png"
    done
}
ended() {
    for _ in $(seq 50); do
        kill -0 "$running" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

# One run; false when a step fails (the run is then closed).
round_passes() {
    (cd "$work/art" && PCBOARD="display=sdl" exec "$velmora" >"$work/out" 2>&1) &
    running=$!
    window=""
    for _ in $(seq 200); do
        window=$(xdotool search --onlyvisible --name velmora 2>/dev/null | head -1)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { fail "no window: $(cat "$work/out")"; return 1; }
    xdotool windowfocus --sync "$window" 2>/dev/null
    settle start
    tap Down
    tap Down
    tap Down
    settle browser
    tap Return
    wait_for_change view browser || { fail "Enter opened no view"; return 1; }
    settle view
    tap Escape
    wait_for_change back view || { fail "Escape did not end the view"; return 1; }
    settle back
    tap Down
    wait_for_change moved back || { fail "Down did not move the bar after the view"; return 1; }
    if [ "$round" -eq 1 ]; then
        settle moved
        tap KP_Add
        wait_for_change mode moved || { fail "the keypad's + did not change the mode"; return 1; }
    fi
    tap Escape
    ended || { fail "Escape did not end the program"; return 1; }
    wait "$running"
    local status=$?
    running=""
    [ "$status" -eq 0 ] || { fail "exit status $status: $(cat "$work/out")"; return 1; }
}

passed=0
for round in $(seq $ROUNDS); do
    if round_passes; then
        passed=$((passed + 1))
    elif [ -n "$running" ]; then
        xdotool windowclose "$window" 2>/dev/null
        ended || kill "$running" 2>/dev/null
        wait "$running" 2>/dev/null
        running=""
    fi
done
echo "velmora in a window: $passed of $ROUNDS rounds passed"
exit $((failures > 0))
