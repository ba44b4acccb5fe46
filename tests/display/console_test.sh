#!/usr/bin/env bash
# The programs' console text on Linux: VELMORA's closing lines (code page
# 437, FEh first) reach a UTF-8 terminal as UTF-8, reach pipes as the bytes
# written unless console=utf8 asks, and console=raw keeps the bytes.
# Usage: console_test.sh VELMORA
set -uo pipefail
velmora=$1
work=$(mktemp -d)
failures=0
socket="console-test-$$"
cleanup() {
    command -v tmux >/dev/null && tmux -L "$socket" kill-server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
mkdir "$work/art"
unset DISPLAY WAYLAND_DISPLAY LC_ALL LC_CTYPE

# The first bytes of the closing lines through a pipe, by settings and locale.
title=" Velmora ANSI Viewer v. 1.0"
square_utf8=$'\xe2\x96\xa0'
while read -r lang console expected; do
    [ "$expected" = utf8 ] && want="$square_utf8$title" || want=$'\xfe'"$title"
    got=$(cd "$work/art" && LANG=$lang PCBOARD="display=none keys=esc console=$console" \
        "$velmora" | head -1)
    [ "$got" = "$want" ] || fail "LANG=$lang console=$console: $(printf '%s' "$got" | od -c | head -1)"
done <<'CASES'
C.UTF-8 auto raw
C.UTF-8 raw raw
C       utf8 utf8
C.UTF-8 utf8 utf8
CASES

# A UTF-8 terminal: the closing lines start with the filled square.
if command -v tmux >/dev/null; then
    tmux -L "$socket" -f /dev/null new-session -d -s console -x 80 -y 24 \
        "cd $work/art && LANG=C.UTF-8 $velmora; echo status \$?; sleep 60"
    tmux -L "$socket" set -g escape-time 10 >/dev/null
    for _ in $(seq 100); do
        [ "$(tmux -L "$socket" display -p -t console '#{alternate_on}')" = 1 ] && break
        sleep 0.1
    done
    tmux -L "$socket" send-keys -t console Escape
    for _ in $(seq 100); do
        tmux -L "$socket" capture-pane -p -t console | grep -qF "status" && break
        sleep 0.1
    done
    tmux -L "$socket" capture-pane -p -t console | grep -qxF "■$title" ||
        fail "tmux: $(tmux -L "$socket" capture-pane -p -t console | head -3)"
else
    echo "tmux is missing: the terminal is not checked"
fi

[ "$failures" -eq 0 ] && echo "console: all checks passed"
exit $((failures > 0))
