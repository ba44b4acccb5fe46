#!/usr/bin/env bash
# cmake --install into a fresh prefix, then the installed programs run from
# another folder: --help and --version, the maker writes a program, the
# program shows its picture headless, the renderer writes a valid PNG (also
# with no console font on the system) which the maker converts, VELMORA
# starts and ends; the manual
# pages render without warnings and name each other; the DOS programs sit
# beside their text.
# Usage: check_install.sh BUILD_DIR PICTURE.GIF [with-dos]
set -u
build=$1 picture=$2 dos=${3:-}
programs="pixova velmora-render"
[ -x "$build/host/velmora" ] && programs="$programs velmora"
work=$(mktemp -d "${TMPDIR:-/tmp}/install.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > "$work/install.log" || fail "cmake --install"
mkdir "$work/elsewhere"
cd "$work/elsewhere"
export PCBOARD="display=none"

for program in $programs; do
    [ -x "$prefix/bin/$program" ] || fail "$program not installed"
    "$prefix/bin/$program" --version | grep -Eqx "$program [0-9]+\.[0-9]+" || fail "$program --version"
    page=$prefix/share/man/man1/$program.1
    warnings=$(groff -ww -man -Tutf8 "$page" 2>&1 > /dev/null)
    [ -s "$page" ] && [ -z "$warnings" ] || fail "$program.1: missing or warns: $warnings"
    MANWIDTH=80 man -l "$page" 2> /dev/null > "$work/$program.txt"
    grep -q "^NAME" "$work/$program.txt" || fail "man -l $program.1"
done
# Each page's SEE ALSO leads to the other installed programs' pages.
for program in $programs; do
    see_also=$(sed -n '/^SEE ALSO/,/^[A-Z]/p' "$work/$program.txt")
    for other in $programs; do
        [ "$other" = "$program" ] || echo "$see_also" | grep -q "$other(1)" ||
            fail "$program.1: SEE ALSO lacks $other(1)"
    done
done
for option in --help -h; do
    "$prefix/bin/pixova" $option > help.txt || fail "pixova $option: exit code"
    grep -q "Usage:  PIXOVA" help.txt || fail "pixova $option: no information screen"
done

cp "$picture" pic.gif
"$prefix/bin/pixova" pic.gif > maker.txt || fail "maker: exit code"
PCBOARD="display=none keys=esc snap=shots" ./PIC.EXE > /dev/null || fail "produced program: exit code"
[ -s shots/0001.png ] || fail "produced program: no picture shown"

printf '\033[1;33;44mART\r\n' > ART.ANS
"$prefix/bin/velmora-render" ART.ANS art.png || fail "renderer: exit code"
pngcheck -q art.png shots/0001.png > /dev/null || fail "renderer or snapshot: not a valid PNG"
# The installed maker converts through its conversion library; the program,
# which any produced program is a copy of, loads no picture library itself.
"$prefix/bin/pixova" art.png > converted.txt || fail "maker converting a PNG: exit code"
PCBOARD="display=none keys=esc snap=art_shots" ./ART.EXE > /dev/null || fail "converted program"
[ -s art_shots/0001.png ] || fail "converted program: no picture shown"
needed=$(readelf -d "$prefix/bin/pixova" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
[ "$needed" = "libc.so.6 " ] || fail "pixova loads more than the C library: $needed"
# The text font is compiled in: with the system's console fonts hidden (where
# a mount namespace can be had) the renderer draws the same picture.
fonts=/usr/share/consolefonts
if [ -d $fonts ] && unshare -m true 2> /dev/null; then
    mkdir empty
    unshare -m sh -c "mount --bind empty $fonts && \"\$0\" ART.ANS hidden.png" \
        "$prefix/bin/velmora-render" || fail "renderer without console fonts: exit code"
    cmp -s art.png hidden.png || fail "renderer without console fonts: another picture"
fi

if [ -x "$prefix/bin/velmora" ]; then
    PCBOARD="display=none keys=esc" "$prefix/bin/velmora" > velmora.txt || fail "velmora: exit code"
fi

if [ "$dos" = with-dos ]; then
    dos_files="PIXOVA.EXE README.TXT FILE_ID.DIZ"
    [ -x "$build/host/velmora" ] && dos_files="$dos_files VELMORA.EXE"
    for file in $dos_files; do
        [ -s "$prefix/share/pixova/dos/$file" ] || fail "share/pixova/dos/$file missing"
    done
fi

[ $failures -eq 0 ] && echo "install: all cases pass"
exit $((failures > 0))
