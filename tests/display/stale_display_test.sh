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
. "$(dirname "$0")/../support/tmux.sh"

# A display number no server holds.
number=190
while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do
    number=$((number + 1))
done
export DISPLAY=":$number"
unset WAYLAND_DISPLAY PCBOARD

# No terminal: headless, ended by the board for want of keys.
for program in "$probe graphics" "$velmora"; do
    (cd "$work" && timeout --foreground -k 5 60 $program </dev/null >"$work/out" 2>"$work/err")
    status=$?
    [ "$status" = 124 ] && grep -q "no more keys" "$work/err" ||
        fail "$program: exit $status, stderr: $(cat "$work/err")"
    grep -qF "no window opens on the desktop ':$number'; running headless" "$work/err" ||
        fail "$program: no reason given: $(cat "$work/err")"
done

# A desktop name carrying terminal commands is told escaped.
(cd "$work" && DISPLAY=":$number$(printf '\033]0;T\007')" timeout --foreground -k 5 60 "$velmora" \
    </dev/null >"$work/out" 2>"$work/err")
grep -qF "desktop ':$number\x1b]0;T\x07'; running headless" "$work/err" &&
    ! grep -q "$(printf '\033')" "$work/err" || fail "escaped desktop name: $(cat -v "$work/err")"

# In a terminal: the terminal display, and a key ends the probe.
if command -v tmux >/dev/null; then
    tmux_start stale 80 24 "DISPLAY=:$number $probe graphics 2>$work/err; echo \"status \$?\"; sleep 60"
    wait_for_pane "▀" 10 || fail "tmux: the terminal display did not show the picture"
    pane send-keys x
    wait_for_pane "status 0" 10 || fail "tmux: the probe did not end on a key"
    grep -qF "; using the terminal" "$work/err" || fail "tmux: no reason given: $(cat "$work/err")"
else
    echo "tmux is missing: the terminal fallback is not checked"
fi

tmux_finish "stale display"
