#!/usr/bin/env bash
# Compares velmora-render with ansilove, cell for cell, on art files: the
# cells velmora-render loads are written back as plain ANSI (cells_to_ansi)
# and rendered by ansilove beside the original file, with iCE colours (blink
# as bright background, as velmora-render shows it), so the two pictures use
# the same font and palette and differ only where characters or colours do.
# The line counts must agree too. Needs ansilove and ImageMagick.
# Usage: compare_with_ansilove.sh VELMORA_RENDER CELLS_TO_ANSI FILE...
set -u
render=$1 cells_to_ansi=$2
shift 2
work=$(mktemp -d "${TMPDIR:-/tmp}/ansilove_compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
for art in "$@"; do
    name=$(basename "$art")
    lines=$("$render" "$art" "$work/v.png" --cells "$work/v.bin" --lines) || {
        echo "$name: velmora-render failed"; status=1; continue; }
    "$cells_to_ansi" "$work/v.bin" "$work/v.ans" >/dev/null
    ansilove -q -i "$art" -o "$work/theirs.png" >/dev/null 2>&1 &&
        ansilove -q -i "$work/v.ans" -o "$work/ours.png" >/dev/null 2>&1 || {
        echo "$name: ansilove failed"; status=1; continue; }
    height=$(identify -format %h "$work/theirs.png")
    convert "$work/ours.png" -crop "640x${height}+0+0" +repage "$work/ours_cut.png"
    # Differing 8x16 cells: scale the difference mask down to one pixel a cell.
    convert "$work/theirs.png" "$work/ours_cut.png" -compose difference -composite \
        -threshold 0 -scale 12.5%x6.25% -threshold 0 -format "%[fx:mean*w*h]" info: \
        > "$work/count" 2>/dev/null
    cells=$(printf '%.0f' "$(cat "$work/count")")
    echo "$name: ${lines#lines } lines, ansilove $((height / 16)); $cells cells differ"
    [ "$cells" = 0 ] && [ "${lines#lines }" = $((height / 16)) ] || status=1
done
exit $status
