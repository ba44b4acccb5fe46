#!/usr/bin/env bash
# The programs' console text on Linux: VELMORA's closing lines (code page
# 437, FEh first) reach a UTF-8 terminal as UTF-8, reach pipes as the bytes
# written unless console=utf8 asks, and console=raw keeps the bytes.
# Usage: console_test.sh VELMORA
set -uo pipefail
velmora=$1
. "$(dirname "$0")/../support/tmux.sh"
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
    tmux_start console 80 24 "cd $work/art && LANG=C.UTF-8 $velmora; echo status \$?; sleep 60"
    for _ in $(seq 100); do
        [ "$(pane display -p '#{alternate_on}')" = 1 ] && break
        sleep 0.1
    done
    pane send-keys Escape
    wait_for_pane "status" 10
    pane capture-pane -p | grep -qxF "■$title" || fail "tmux: $(pane capture-pane -p | head -3)"
else
    echo "tmux is missing: the terminal is not checked"
fi

tmux_finish console
