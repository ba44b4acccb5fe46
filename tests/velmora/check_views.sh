#!/usr/bin/env bash
# VELMORA's miniature views end to end, on generated art that keeps to the
# characters whose ink flags every font involved agrees on.
#
# Host: a key script picks 320x200 ("+"), views the art, pages, scrolls and
# goes to the end, then does the same in 640x480. Every snapshot of a view
# must be explained by some view top (miniature_check.py, from the loaded
# cells and the font alone), and each view must be seen at the top, paged
# and at its bottom limit.
#
# DOS (with DOS_DIR and machines): VELMORA.EXE under DOSBox on Xvfb gets the
# same key events from xdotool and DOSBox's screenshots (Ctrl+F5) are taken
# at the same points. Each must be explained with the font the DOS program
# captures (FONTDUMP.EXE on that machine) and equal the host snapshot of the
# same view top.
#
# Usage: check_views.sh HOST_DIR CHECKER [DOS_DIR MACHINE...]
#   HOST_DIR holds velmora, velmora-render and fontdump; DOS_DIR VELMORA.EXE,
#   FONTDUMP.EXE and the run_dos.sh helpers. Exit 77 (skip) for the DOS part
#   without Xvfb or xdotool.
set -u
here=$(cd "$(dirname "$0")" && pwd)
host=$1 checker=$2
shift 2
dos=${1:-}
[ $# -gt 0 ] && shift
machines=("$@")
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
LINES_OF_ART=600

# ---- Fonts, art and the cells both machines load ---------------------------------
mkdir -p "$work/art" "$work/host"
(cd "$work" && PCBOARD="display=none" "$host/fontdump" host.font) || fail "host fontdump"
fonts=("$work/host.font")
for machine in "${machines[@]}"; do
    "$here/../dos/run_dos.sh" -o "$work/fd_$machine" -m "$machine" -T "$dos" \
        "$dos/FONTDUMP.EXE" FONT.BIN >/dev/null || fail "FONTDUMP on $machine"
    cp "$work/fd_$machine/drive/FONT.BIN" "$work/$machine.font"
    fonts+=("$work/$machine.font")
done
python3 "$checker" --art "$work/art/T.ANS" $LINES_OF_ART "${fonts[@]}" || fail "art"
"$host/velmora-render" "$work/art/T.ANS" "$work/render.png" --cells "$work/cells.bin" >/dev/null ||
    fail "velmora-render"

# Snapshot names with their view's size and view top, one a line.
explain() {  # FONT PNG...
    local font=$1
    shift
    python3 "$checker" "$work/cells.bin" "$font" $LINES_OF_ART "$@"
}

# The PNGs of a run that show a graphics screen: the board's are indexed
# (its text screens RGB); DOSBox is screenshot only in the views, and its
# vgaonly machine gives RGB, 320x200 as 640x400.
view_pictures() {  # DIR KIND
    for png in "$1"/*.png; do
        file "$png" | grep -Eq "(320 x 200|640 x 480|640 x 400), 8-bit$2" && echo "$png"
    done
}

# ---- Host: the key script ------------------------------------------------------------------
# In each view: wait, page down twice (each press shorter than the page
# repeat), hold Down, go to the end; Esc. A snapshot comes before each frame's
# first key token.
view_keys="~20 +pgdn ~2 -pgdn ~20 +pgdn ~2 -pgdn ~20 +down ~6 -down ~20 +end ~2 -end ~20 esc"
keys="+ end enter $view_keys ~5 + end enter $view_keys ~5 esc"
(cd "$work/art" && PCBOARD="display=none keys=$keys snap=$work/host" "$host/velmora" >/dev/null) ||
    fail "host run"
pngcheck -q "$work/render.png" "$work/host"/*.png || fail "host: a PNG that is not valid"
mapfile -t shots < <(view_pictures "$work/host" " colormap")
[ ${#shots[@]} -gt 0 ] || fail "no snapshot of a view on the host"
explain "$work/host.font" "${shots[@]}" > "$work/host.txt" || { cat "$work/host.txt"; fail "host"; }
wanted=("320x200 -25" "320x200 25" "320x200 $((LINES_OF_ART - 125))"
        "640x480 -25" "640x480 135" "640x480 $((LINES_OF_ART - 265))")
for want in "${wanted[@]}"; do
    grep -q " $want\$" "$work/host.txt" || { cat "$work/host.txt"; fail "host: no $want"; }
done
echo "host: $(grep -vc 'not a view' "$work/host.txt") view snapshots follow the rules"
[ ${#machines[@]} -gt 0 ] || exit 0

# ---- DOS: the same keys from xdotool, screenshots from DOSBox ---------------------------------
for tool in Xvfb xdotool; do
    command -v $tool >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done
. "$here/../dos/dosbox.sh"
. "$here/../support/xvfb.sh"
start_xvfb 1024x768x24 "$work/xvfb.log" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

# A key held long enough for a view's pass to see it (DOSBox may deliver a
# quick press and release together) and shorter than the page repeat.
tap() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; }
# Takes a DOSBox screenshot and prints its file once it is written.
shot() {
    local count
    count=$(ls "$run"/*.png 2>/dev/null | wc -l)
    xdotool key ctrl+F5
    for _ in $(seq 50); do
        [ "$(ls "$run"/*.png 2>/dev/null | wc -l)" -gt "$count" ] && break
        sleep 0.1
    done
    ls "$run"/*.png | sort | tail -1
}
# A screenshot of a settled screen (a 640x480 redraw takes a fifth of a
# second at 20000 cycles, longer when the host is busy): shots until two in
# a row are the same; only one of those is kept.
settled_shot() {
    local last next
    last=$(shot)
    for _ in $(seq 30); do
        sleep 0.5
        next=$(shot)
        if cmp -s "$last" "$next"; then
            rm -f "$next"
            return
        fi
        rm -f "$last"
        last=$next
    done
}
# The view's keys, a screenshot where the host script has a snapshot.
view_events() {
    settled_shot; tap Next
    settled_shot; tap Next
    settled_shot; xdotool keydown Down; sleep 0.3; xdotool keyup Down
    settled_shot; tap End
    settled_shot; xdotool keydown Escape; sleep 0.3; xdotool keyup Escape; sleep 2
}

for machine in "${machines[@]}"; do
    run=$work/dos_$machine
    mkdir -p "$run/c"
    cp "$dos/VELMORA.EXE" "$work/art/T.ANS" "$run/c/"
    DOSBOX_DISPLAY=$DISPLAY dosbox_session "$machine" 20000 "$run/c" "$run" 240 VELMORA &
    session=$!
    window=""
    for _ in $(seq 600); do
        window=$(xdotool search --onlyvisible --class dosbox 2>/dev/null | head -1)
        [ -n "$window" ] || ! kill -0 $session 2>/dev/null && break
        sleep 0.1
    done
    [ -n "$window" ] || fail "$machine: no DOSBox window: $(tail -2 "$run/dosbox.log")"
    xdotool windowfocus --sync "$window"
    sleep 2
    xdotool key plus End Return; sleep 5
    view_events
    xdotool key plus End Return; sleep 5
    view_events
    xdotool key Escape
    wait $session || fail "$machine: DOSBox did not end"
    mapfile -t dos_shots < <(view_pictures "$run" "")
    [ ${#dos_shots[@]} -gt 0 ] || fail "$machine: no screenshot of a view"
    explain "$work/$machine.font" "${dos_shots[@]}" > "$run.txt" || { cat "$run.txt"; fail "$machine"; }
    # Each screenshot equals the host snapshot of the same view and view top;
    # the tops reached by keys alone (top, pages, end) must all be there.
    matched=0
    while read -r shot size top; do
        match=$(awk -v s="$size" -v t="$top" '$2 == s && $3 == t { print $1; exit }' "$work/host.txt")
        [ -n "$match" ] || continue
        python3 "$checker" --same "$shot" "$match" || fail "$machine: $shot differs from $match"
        matched=$((matched + 1))
    done < "$run.txt"
    for want in "${wanted[@]}"; do
        grep -q " $want\$" "$run.txt" || { cat "$run.txt"; fail "$machine: no $want"; }
    done
    echo "$machine: $(grep -vc 'not a view' "$run.txt") screenshots of views follow the rules," \
         "$matched equal the host's"
done
