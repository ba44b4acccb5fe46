#!/usr/bin/env bash
# The terminal display in tmux: the picture drawn in coloured half blocks
# (24-bit and 256 colours) and text in code page 437 characters, keys typed
# into the pane reaching the program as the PC's keyboard types them (and a
# keyboard handler, with releases, one step a tap), the terminal restored after a normal exit and after
# SIGTERM, and given back and taken again around a stop (SIGTSTP, fg).
# Usage: term_test.sh DISPLAY_PROBE. Exit 77 (skip) without tmux.
set -uo pipefail
probe=$1
command -v tmux >/dev/null || { echo "tmux is missing: skipped"; exit 77; }

. "$(dirname "$0")/../support/tmux.sh"

# Waits up to 20 s (a loaded machine may be slow) for a tmux format (e.g.
# #{alternate_on}) to read value.
state_is() { [ "$(pane display -p "$1")" = "$2" ]; }
wait_for_state() { poll 20 state_is "$@"; }

# Waits up to 20 s for the pane to show a cell in a colour (an escape
# sequence of capture-pane -e); the pane's last capture is left in FILE.
# The first picture may be the mode set's black screen, half blocks too.
coloured() { pane capture-pane -p -e >"$2" && grep -qF -- "$1" "$2"; }
wait_for_colour() { poll 20 coloured "$@"; }  # SEQUENCE FILE

# Waits up to 20 s for the probe to report the line (its standard error).
reported() { grep -qx -- "$1" "$work/err" 2>/dev/null; }
wait_for_report() { poll 20 reported "$1"; }

# Starts the probe in a fresh 100x40 pane; the shell around it keeps the
# terminal modes before and after, the probe's pid and its exit status.
start() {
    local colourterm=$1 mode=$2
    rm -f "$work"/*
    tmux_start probe 100 40 \
        "stty -g > $work/before; COLORTERM=$colourterm PCBOARD=display=term $probe $mode 2>$work/err &
         echo \$! > $work/pid; wait \$!; echo \"status \$?\"; stty -g > $work/after; sleep 60"
    wait_for_state '#{alternate_on}' 1 || fail "$mode: the alternate screen was not entered"
    case $mode in text | view | starved) ;; *) wait_for_pane "▀" || fail "$mode: no half blocks drawn" ;; esac
}

expect_restored() {
    local what=$1
    wait_for_state '#{alternate_on}' 0 || fail "$what: still on the alternate screen"
    [ "$(pane display -p '#{cursor_flag}')" = 1 ] || fail "$what: cursor left hidden"
    poll 20 test -s "$work/after"
    cmp -s "$work/before" "$work/after" || fail "$what: terminal modes not restored"
}

# 24-bit colour: the red band is exactly red; a key ends the program, whose
# output appears on the normal screen afterwards.
start truecolor graphics
wait_for_colour $'\e[38;2;255;0;0m' "$work/graphics.txt" || fail "graphics: no 24-bit red cell"
pane send-keys x
wait_for_pane "key 2D 78" || fail "graphics: key x not reported"
wait_for_pane "status 0" || fail "graphics: exit status not 0"
expect_restored "exit"

# 256 colours when the terminal does not announce 24-bit colour.
start "" graphics
wait_for_colour $'\e[38;5;196m' "$work/graphics256.txt" || fail "graphics: no 256-colour red cell"
grep -qF '38;2;' "$work/graphics256.txt" && fail "graphics: 24-bit colour without COLORTERM"
pane send-keys Down
wait_for_pane "key 50 00" || fail "graphics: Down not reported as scan code 50h"
expect_restored "exit"

# Text mode: code page 437 characters in their colours.
start truecolor text
wait_for_pane "☺ Board text ♥♦♣♠ ░▒▓█" || fail "text: characters not shown"
pane capture-pane -p -e | grep -qF $'\e[38;2;85;85;255m' || fail "text: colour 9 not shown"
pane send-keys Enter
wait_for_pane "key 1C 0D" || fail "text: Enter not reported"
expect_restored "text exit"

# A keyboard handler gets make codes and the synthesized break codes, in a
# program waiting for the retrace and in one polling the tick count.
for mode in handler ticks; do
    start truecolor $mode
    pane send-keys a
    wait_for_report "code 9E" || fail "$mode: no break of a: $(tr '\n' ' ' <"$work/err")"
    pane send-keys Escape
    wait_for_pane "codes 1E 9E 01 81" || fail "$mode: codes $(pane capture-pane -p | grep codes)"
    expect_restored "$mode exit"
done

# Keys as the PC's keyboard types them: a capital with Shift held around
# it (to a keyboard handler), and a code page 437 character that no key
# types as Alt with its code on the keypad, which the BIOS makes the
# character (to a program reading BIOS keys).
start truecolor handler
pane send-keys A
wait_for_report "code AA" || fail "Shift: no break of Shift: $(tr '\n' ' ' <"$work/err")"
pane send-keys Escape
wait_for_pane "codes 2A 1E 9E AA 01 81" || fail "Shift: codes $(pane capture-pane -p | grep codes)"
expect_restored "Shift exit"
start truecolor graphics
pane send-keys -l é
wait_for_pane "key 00 82" || fail "é not reported as code 82h: $(pane capture-pane -p | grep key)"
expect_restored "Alt code exit"

# A view looks at its held keys once a frame: in a terminal without key
# releases each tap of Down is exactly one step, also in a view starved of
# the CPU that misses most frames. A step too many would show within the
# half second before Escape.
for mode in view starved; do
    start truecolor $mode
    for n in 1 2; do
        pane send-keys Down
        wait_for_report "seen $n" || fail "$mode: tap $n not seen: $(tr '\n' ' ' <"$work/err")"
    done
    sleep 0.5
    pane send-keys Escape
    wait_for_pane "steps " || fail "$mode: Escape did not end it"
    pane capture-pane -p | grep -qx "steps 2" ||
        fail "$mode: two taps gave $(pane capture-pane -p | grep steps)"
    expect_restored "$mode exit"
done

# SIGTERM: the terminal is restored and the program ends by the signal.
start truecolor graphics
kill -TERM "$(cat "$work/pid")"
wait_for_pane "status 143" || fail "SIGTERM: exit status not 143"
expect_restored "SIGTERM"

# Stopped (SIGTSTP) and brought back with fg in an interactive shell: the
# shell gets its terminal while the program is stopped, and after fg the
# screen is drawn again and a key arrives without Return.
tmux_start probe 100 40 "PS1='$ ' bash --norc --noprofile -i"
pane send-keys "stty -g > $work/before; PCBOARD=display=term $probe text" Enter
wait_for_state '#{alternate_on}' 1 || fail "stop: the alternate screen was not entered"
wait_for_pane "Board text" || fail "stop: text not shown"
probe_pid=$(pgrep -P "$(pane display -p '#{pane_pid}')" | head -1)
kill -TSTP "$probe_pid"
wait_for_state '#{alternate_on}' 0 || fail "stop: still on the alternate screen while stopped"
pane send-keys "stty -g > $work/stopped" Enter
poll 20 test -s "$work/stopped"
cmp -s "$work/before" "$work/stopped" || fail "stop: terminal modes not the shell's while stopped"
pane send-keys "clear; fg" Enter
wait_for_state '#{alternate_on}' 1 || fail "continue: the alternate screen was not entered again"
wait_for_pane "Board text" || fail "continue: the screen was not drawn again"
pane send-keys x
wait_for_pane "key 2D 78" || fail "continue: a key without Return did not arrive"

tmux_finish "terminal display"
