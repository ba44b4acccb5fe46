#!/usr/bin/env bash
# VELMORA's text view in an 80x24 terminal (tmux), one row short of the
# text screen: the rows shown follow the view, so End shows a 30-line
# piece's last line and Home its first; in a terminal without key releases
# one tap of Down moves the view one line.
# Usage: term_view_test.sh VELMORA. Exit 77 (skip) without tmux.
set -uo pipefail
velmora=$1
command -v tmux >/dev/null || { echo "tmux is missing: skipped"; exit 77; }
. "$(dirname "$0")/../support/tmux.sh"
# Waits up to 30 s (a loaded machine may be slow) for the pane's first (or
# last) line of the piece to be N.
line_shown() { [ "$(pane capture-pane -p | grep -o 'line [0-9]*' | $1 -1)" = "line $2" ]; }
wait_for_line() { poll 30 line_shown "$@"; }
shown() { pane capture-pane -p | grep -o 'line [0-9]*' | sed -n '1p;$p' | tr '\n' ' '; }

mkdir "$work/art"
for n in $(seq 1 30); do printf 'line %d of the piece\r\n' "$n"; done >"$work/art/PIECE.ANS"
tmux_start view 80 24 \
    "cd $work/art && env -u DISPLAY -u WAYLAND_DISPLAY $velmora; echo status \$?; sleep 60"
wait_for_pane PIECE.ANS 30 || fail "the browser did not show the piece"
pane send-keys End  # the last entry of the list: the piece
sleep 0.5
pane send-keys Enter
wait_for_line head 1 || fail "the piece did not open: $(pane capture-pane -p | head -3)"

pane send-keys End
wait_for_line tail 30 || fail "End: shows $(shown)"
pane send-keys Home
wait_for_line head 1 || fail "Home: shows $(shown)"

# The first Down brings in the row below (line 26 of lines 2-26); from then
# on each tap moves the rows shown by one line.
pane send-keys Down
wait_for_line tail 26 || fail "Down: shows $(shown)"
pane send-keys Down
wait_for_line tail 27 || fail "second Down: shows $(shown)"
sleep 0.5
wait_for_line head 4 || fail "one tap moved the view more than a line: shows $(shown)"

pane send-keys Escape  # back in the browser, whose Escape ends the program
wait_for_pane PIECE.ANS 30 || fail "Escape did not leave the view: shows $(shown)"
pane send-keys Escape
wait_for_pane "status" 30 || fail "did not end: $(pane capture-pane -p | tail -3)"
pane capture-pane -p | grep -qF "status 0" || fail "did not end: $(pane capture-pane -p | tail -3)"

tmux_finish "text view in 80x24"
