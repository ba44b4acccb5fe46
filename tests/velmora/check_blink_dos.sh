#!/usr/bin/env bash
# VELMORA's text view of a blinking piece on the board and under DOSBox:
# the board's snapshots every 16 frames give the blink's two phases; DOSBox's
# screenshots, taken a few frames apart, must show both phases and nothing
# else, each cell in the colours the board shows it in that phase (the fonts'
# glyphs may differ; their colours may not).
# Usage: check_blink_dos.sh HOST_DIR DOS_DIR MACHINE. Exit 77 (skip) without
# Xvfb or xdotool.
set -u
here=$(cd "$(dirname "$0")" && pwd)
host=$(cd "$1" && pwd) dos=$(cd "$2" && pwd) machine=$3
for tool in Xvfb xdotool convert; do
    command -v $tool >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done
. "$here/../support/dosbox_window.sh"
mkdir -p "$work/art" "$work/board" "$work/dos/c"
printf '\033[5;33;44mBLINKING\033[0m steady \033[5m\xdb\xdb\033[0m\r\n' >"$work/art/BLINK.ANS"

# ---- The board: a snapshot every 16 frames of board time ---------------------------
(cd "$work/art" &&
    PCBOARD="display=none keys=end enter ~70 +esc ~15 -esc esc snapevery=16 snap=$work/board" \
        "$host/velmora" >/dev/null) || fail "board run"

# ---- DOSBox: screenshots about 0.1 s apart in the view --------------------------------
window_display
cp "$dos/VELMORA.EXE" "$work/art/BLINK.ANS" "$work/dos/c/"
dosbox_window "$machine" "$work/dos/c" "$work/dos" 120 VELMORA
sleep 2
xdotool key End Return
sleep 4
for _ in $(seq 12); do
    xdotool key ctrl+F5
    sleep 0.07
done
sleep 2
xdotool keydown Escape; sleep 0.3; xdotool keyup Escape; sleep 1; xdotool key Escape
dosbox_ended || fail "DOSBox did not end"

python3 - "$work/board" "$work/dos" <<'PYTHON' || exit 1
"""Each picture as the set of colours in each 8x16 cell of row 1 (the
piece's line); the board's view snapshots (cells showing BLINKING) against
DOSBox's screenshots."""
import glob
import os
import subprocess
import sys

board, dos = sys.argv[1], sys.argv[2]


def row_colours(png):
    raw = subprocess.check_output(["convert", png, "-depth", "8", "rgb:-"])
    if len(raw) != 640 * 400 * 3:
        return None
    return tuple(frozenset(raw[3 * (y * 640 + x):3 * (y * 640 + x) + 3]
                           for y in range(16) for x in range(c * 8, c * 8 + 8))
                 for c in range(80))


views = []
for cells in sorted(glob.glob(os.path.join(board, "0*.cells"))):
    with open(cells, "rb") as f:
        if f.read(16)[::2] == b"BLINKING":
            views.append(row_colours(cells[:-6] + ".png"))
phases = set(views)
shots = [row_colours(png) for png in sorted(glob.glob(os.path.join(dos, "*.png")))]
seen = set(shots)
apart = lambda a, b: [c for c in range(80) if a[c] != b[c]]
if len(phases) != 2 or apart(*phases) != [0, 1, 2, 3, 4, 5, 6, 7, 16, 17]:
    sys.exit(f"FAIL: the board's view shows {len(phases)} phases")
if seen != phases:
    sys.exit(f"FAIL: DOSBox's {len(shots)} screenshots show {len(seen)} screens, "
             f"{len(seen & phases)} of them the board's phases")
print(f"blink: DOSBox's {len(shots)} screenshots show the board's two phases, "
      f"{shots.count(views[0])} and {len(shots) - shots.count(views[0])}")
PYTHON
