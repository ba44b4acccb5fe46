#!/usr/bin/env bash
# VELMORA.EXE under DOSBox and velmora on the board build the same text
# screens (B800h, 4000 bytes) for the same folder: after the list is built,
# after each move in the browser, inside a subdirectory and back. DOSBox
# mounts the Linux root as C:, as the board sees it, so the path lines agree;
# the board maps Z: to a folder, as DOSBox has its Z: drive. Under DOSBox
# KEYSNAP saves the screen at each key read and feeds the next key, as the
# board's snap= and keys= do.
# Usage: check_velmora_dos.sh DOS_OUTPUT_DIR VELMORA
set -u
dos_dir=$1 velmora=$2
. "$(dirname "$0")/../dos/dosbox.sh"
work=$(mktemp -d /tmp/vmXXXXXX)  # 8.3 throughout: the same path on both machines
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

sauce() {  # TITLE AUTHOR: a 128-byte SAUCE record
    printf 'SAUCE00'
    printf '%s' "$1" | head -c 35
    head -c $((35 - ${#1})) /dev/zero 2>/dev/null
    printf '%s' "$2" | head -c 20
    head -c $((20 - ${#2})) /dev/zero 2>/dev/null
    head -c 66 /dev/zero
}

art=$work/ART
mkdir -p "$art/SUB" "$art/2NDDIR" "$work/BIN" "$work/DOSOUT" "$work/Z"
printf 'inner\r\n' > "$art/SUB/INNER.TXT"
{ printf '\033[1;36mlogo\r\n'; sauce "A title longer than sixteen" "An author of 20 ch"; } > "$art/LOGO.ANS"
{ printf 'x%.0s' $(seq 200); sauce "Exact" "Me"; } > "$art/0DIGIT.ASC"
sauce "Only a record" "Nobody" > "$art/RECORD.TXT"
printf 'short' > "$art/SHORT.PCB"
for n in $(seq 1 20); do printf 'piece %d\r\n' "$n" > "$art/P$n.PCX"; done
cp "$dos_dir/VELMORA.EXE" "$dos_dir/KEYSNAP.EXE" "$work/BIN/"

# Keys by board name and as scan << 8 | character for KEYSNAP.
keys=(down down down down down enter down down down enter end pgup pgup + - + home pgdn down up esc)
declare -A code=([down]=0x5000 [up]=0x4800 [pgup]=0x4900 [pgdn]=0x5100 [end]=0x4F00
                 [home]=0x4700 [enter]=0x1C0D [esc]=0x011B [+]=0x0D2B [-]=0x0C2D)
for k in "${keys[@]}"; do echo "${code[$k]}"; done > "$work/BIN/KEYS.TXT"

dos_work=$(echo "$work" | tr a-z A-Z | sed 's:/:\\:g')
(cd "$art" && PCBOARD="display=none drive=Z:$work/Z keys=${keys[*]} snap=$work/host" \
    "$velmora" > "$work/host.out" 2>&1) || fail "host run: $(cat "$work/host.out")"
mkdir -p "$work/dosbox"
dosbox_session vgaonly 30000 / "$work/dosbox" 60 "cd $dos_work\\ART" \
    "$dos_work\\BIN\\KEYSNAP $dos_work\\DOSOUT $dos_work\\BIN\\VELMORA.EXE @$dos_work\\BIN\\KEYS.TXT" ||
    fail "DOSBox run timed out"
[ "$(tr -d '\r\n' < "$work/DOSOUT/EXIT.TXT" 2>/dev/null)" = 0 ] || fail "DOS exit code"

for n in $(seq 1 ${#keys[@]}); do
    host=$(printf '%s/host/%04d.cells' "$work" "$n")
    dos=$(printf '%s/DOSOUT/SNAP%02d.BIN' "$work" "$n")
    [ -f "$host" ] && [ -f "$dos" ] || { fail "screen $n missing"; continue; }
    cmp -s "$host" "$dos" || fail "screen $n differs (before key ${keys[$((n - 1))]})"
done
[ $failures -eq 0 ] && echo "velmora: ${#keys[@]} screens the same on both machines"
[ $failures -eq 0 ]
