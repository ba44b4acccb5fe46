#!/usr/bin/env bash
# VELMORA.EXE's own keyboard interrupt under DOSBox with real key events:
# DOSBox runs in a window on a private Xvfb server and xdotool holds Down in
# a text view (the screen must scroll), then Escape ends the view and Escape
# the browser. INTVEC, run before and after VELMORA, shows interrupt 9 as
# VELMORA found it. Skipped (77) without Xvfb, xdotool or ImageMagick.
# Usage: check_velmora_keys.sh DOS_OUTPUT_DIR
set -uo pipefail
dos_dir=$1
for tool in Xvfb xdotool import compare dosbox; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: skipped"; exit 77; }
done
work=$(mktemp -d)
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

. "$(dirname "$0")/../support/xvfb.sh"
xvfb_pid=""
dosbox_pid=""
cleanup() {
    [ -n "$dosbox_pid" ] && kill "$dosbox_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
start_xvfb 1024x768x24 "$work/xvfb.log" ||
    { echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")"; exit 1; }

# One picture of 300 numbered lines; End and Enter in the browser open it.
mkdir -p "$work/c"
for n in $(seq 1 300); do printf 'line %d of the long picture\r\n' "$n"; done > "$work/c/LONG.ANS"
cp "$dos_dir/VELMORA.EXE" "$dos_dir/STUFFKEY.EXE" "$dos_dir/INTVEC.EXE" "$work/c/"
cat > "$work/run.conf" <<CONF
[sdl]
output=surface
[dosbox]
machine=vgaonly
[cpu]
core=normal
cycles=fixed 30000
[mixer]
nosound=true
[speaker]
pcspeaker=false
[dos]
keyboardlayout=none
[autoexec]
@echo off
mount c "$work/c"
c:
INTVEC 9 BEFORE.TXT
STUFFKEY 0x4F00 0x1C0D
VELMORA
INTVEC 9 AFTER.TXT
exit
CONF
SDL_AUDIODRIVER=dummy HOME=$work timeout --foreground -k 2 60 dosbox -conf "$work/run.conf" -noconsole \
    >"$work/dosbox.log" 2>&1 &
dosbox_pid=$!
window=""
for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --name DOSBox 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "FAIL: no DOSBox window"; exit 1; }
shot() { import -window "$window" "$work/$1.png" 2>/dev/null; }
same() { compare -metric AE "$work/$1.png" "$work/$2.png" null: >/dev/null 2>&1; }
# Takes screenshots as NAME until the window shows something other than REF
# (up to 10 s); false if it never does.
wait_for_change() {
    for _ in $(seq 50); do
        shot "$1"
        same "$1" "$2" || return 0
        sleep 0.2
    done
    return 1
}
# Takes screenshots as NAME until the window holds still (up to 15 s).
settle() {
    shot "$1"
    for _ in $(seq 50); do
        sleep 0.3
        shot now
        same now "$1" && return
        cp "$work/now.png" "$work/$1.png"
    done
}
# The view of LONG.ANS once the browser has taken the stuffed End and Enter.
settle settled
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool keydown Down
wait_for_change scrolled settled || fail "holding Down did not scroll the view"
sleep 0.5
xdotool keyup Down
settle scrolled
# Escape held until the view has gone: a tap, or a key held for a fixed
# time, can reach a busy DOSBox as press and release between two looks of
# the view at its table, and a view acts on held keys.
xdotool keydown Escape
wait_for_change browser scrolled || fail "Escape did not end the view"
xdotool keyup Escape
# Escape again until VELMORA has ended and DOSBox with it: one that comes
# while the view is still closing goes to its handler and is lost.
for _ in $(seq 20); do
    kill -0 "$dosbox_pid" 2>/dev/null || break
    xdotool key Escape
    sleep 1
done
wait "$dosbox_pid"
dosbox_pid=""
[ -s "$work/c/AFTER.TXT" ] || fail "VELMORA did not end (no vector written after it)"
cmp -s "$work/c/BEFORE.TXT" "$work/c/AFTER.TXT" ||
    fail "interrupt 9 was $(cat "$work/c/BEFORE.TXT"), after VELMORA $(cat "$work/c/AFTER.TXT")"
[ $failures -eq 0 ] && echo "velmora keys: the view scrolled, Escape ended it, interrupt 9 restored"
[ $failures -eq 0 ]
