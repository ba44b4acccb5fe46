#!/usr/bin/env bash
# Runs one DOS program under DOSBox, headless, and collects what it did.
#
# Usage: run_dos.sh [options] PROGRAM.EXE [ARGUMENTS...]
#   -o DIR      results: DIR/stdout.txt (LF line ends), DIR/exitcode, and
#               DIR/drive/ with every file of C: after the run (required)
#   -f FILE     copy FILE into C: before the run (repeatable); FILE=NAME
#               gives it another name there
#   -k KEY      stuff a key into the BIOS buffer first (repeatable, up to 15;
#               a character code or scan << 8 | character)
#   -d          after the run, dump the mode 13h screen and DAC to
#               DIR/drive/SCREEN.BIN (64000 + 768 bytes)
#   -m MACHINE  DOSBox machine type (default vgaonly)
#   -c CYCLES   fixed CPU cycles per millisecond (default 30000)
#   -t SECONDS  time limit of the whole run (default 30)
#   -T DIR      folder of STUFFKEY.EXE, RUNEXIT.EXE, VIDDUMP.EXE
#               (default: the program's folder)
# The program runs as C:\NAME.EXE with C: as the current drive.
# Exit status: 0 when the program ran and its exit code was captured,
# 2 on a usage error, 3 when the run failed or timed out.
set -u
. "$(dirname "$0")/dosbox.sh"

out="" machine=vgaonly cycles=30000 limit=30 tools="" dump=0
files=() keys=()
while getopts "o:f:k:dm:c:t:T:" opt; do
    case $opt in
        o) out=$OPTARG ;;
        f) files+=("$OPTARG") ;;
        k) keys+=("$OPTARG") ;;
        d) dump=1 ;;
        m) machine=$OPTARG ;;
        c) cycles=$OPTARG ;;
        t) limit=$OPTARG ;;
        T) tools=$OPTARG ;;
        *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
if [ -z "$out" ] || [ $# -lt 1 ]; then
    sed -n '2,/^set -u/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
fi
program=$1
shift
[ -n "$tools" ] || tools=$(dirname "$program")
name=$(basename "$program" | tr a-z A-Z)

work=$(mktemp -d "${TMPDIR:-/tmp}/dosrun.XXXXXX")
trap 'rm -rf "$work"' EXIT
drive=$work/c
mkdir -p "$drive" "$out"
rm -rf "${out:?}/drive" "$out/stdout.txt" "$out/exitcode"

fail() {
    echo "run_dos: $*" >&2
    exit 3
}

cp "$program" "$drive/$name" || fail "cannot copy $program"
for helper in RUNEXIT STUFFKEY VIDDUMP; do
    cp "$tools/$helper.EXE" "$drive/" || fail "missing $tools/$helper.EXE"
done
for f in "${files[@]+"${files[@]}"}"; do
    src=${f%%=*}
    dst=$(basename "${f#*=}" | tr a-z A-Z)
    cp "$src" "$drive/$dst" || fail "cannot copy $src"
done

commands=()
[ ${#keys[@]} -eq 0 ] || commands+=("STUFFKEY ${keys[*]}")
commands+=("RUNEXIT EXIT.TXT C:\\$name $* > STDOUT.TXT")
[ $dump -eq 0 ] || commands+=("VIDDUMP SCREEN.BIN")
dosbox_session "$machine" "$cycles" "$drive" "$work" "$limit" "${commands[@]}" ||
    fail "timed out after ${limit}s"

cp -r "$drive" "$out/drive"
[ -f "$drive/STDOUT.TXT" ] || fail "no output (see the DOSBox log)"
perl -pe 's/\r\n/\n/g' "$drive/STDOUT.TXT" > "$out/stdout.txt"
code=$(tr -d '\r\n' < "$drive/EXIT.TXT" 2>/dev/null)
[[ "$code" =~ ^[0-9]+$ ]] || fail "no exit code (${code:-EXIT.TXT missing})"
echo "$code" > "$out/exitcode"
