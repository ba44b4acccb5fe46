#!/usr/bin/env bash
# DISPLAY names a desktop that does not answer (an ssh session outliving its
# X server): the programs never wait on a window nobody sees. Without a
# terminal they run headless and end on their own (no keys: exit 124),
# saying why on standard error; in a terminal (tmux) they fall back to the
# terminal display.
# Usage: stale_display_test.sh DISPLAY_PROBE VELMORA
set -uo pipefail
probe=$1
velmora=$2
work=$(mktemp -d)
failures=0
socket="stale-display-$$"
cleanup() {
    command -v tmux >/dev/null && tmux -L "$socket" kill-server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A display number no server holds.
number=190
while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do
    number=$((number + 1))
done
export DISPLAY=":$number"
unset WAYLAND_DISPLAY PCBOARD

# No terminal: headless, ended by the board for want of keys.
for program in "$probe graphics" "$velmora"; do
    (cd "$work" && timeout -k 5 60 $program </dev/null >"$work/out" 2>"$work/err")
    status=$?
    [ "$status" = 124 ] && grep -q "no more keys" "$work/err" ||
        fail "$program: exit $status, stderr: $(cat "$work/err")"
    grep -qF "no window opens on the desktop ':$number'; running headless" "$work/err" ||
        fail "$program: no reason given: $(cat "$work/err")"
done

# In a terminal: the terminal display, and a key ends the probe.
if command -v tmux >/dev/null; then
    tmux -L "$socket" -f /dev/null new-session -d -s stale -x 80 -y 24 \
        "DISPLAY=:$number $probe graphics 2>$work/err; echo \"status \$?\"; sleep 60"
    shown=""
    for _ in $(seq 100); do
        tmux -L "$socket" capture-pane -p -t stale | grep -qF "▀" && shown=yes && break
        sleep 0.1
    done
    [ -n "$shown" ] || fail "tmux: the terminal display did not show the picture"
    tmux -L "$socket" send-keys -t stale x
    ended=""
    for _ in $(seq 100); do
        tmux -L "$socket" capture-pane -p -t stale | grep -qF "status 0" && ended=yes && break
        sleep 0.1
    done
    [ -n "$ended" ] || fail "tmux: the probe did not end on a key"
    grep -qF "; using the terminal" "$work/err" || fail "tmux: no reason given: $(cat "$work/err")"
else
    echo "tmux is missing: the terminal fallback is not checked"
fi

[ "$failures" -eq 0 ] && echo "stale display: all checks passed"
exit $((failures > 0))
