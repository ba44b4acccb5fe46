#!/usr/bin/env bash
# The Debian package: built by CPack from the build tree, its files and
# control fields as dpkg-deb lists them, installed with dpkg into an empty
# root (dependencies not present there), its maker run from there, and
# lintian's verdict: no errors. Packages are reproducible: a second run, a
# second later, gives the same bytes, and SOURCE_DATE_EPOCH sets the dates.
# Usage: check_deb.sh BUILD_DIR
set -u
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# package OUT_FOLDER: runs cpack into OUT_FOLDER and prints the package's path.
package() {
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$1" -D CPACK_OUTPUT_FILE_PREFIX="$1" > "$1.log" 2>&1 ||
        { cat "$1.log" >&2; fail "cpack" >&2; }
    ls "$1"/*.deb 2> /dev/null | head -1
}
unset SOURCE_DATE_EPOCH
deb=$(package "$work/out")
[ -n "$deb" ] || { echo "FAIL: no package"; exit 1; }

sleep 1
again=$(package "$work/again")
cmp -s "$deb" "$again" || fail "two packages of one build differ: $(cmp "$deb" "$again")"
# changelog_date DEB: the date of the changelog's one entry.
changelog_date() {
    dpkg-deb --fsys-tarfile "$1" | tar -xOf - ./usr/share/doc/pixova/changelog.gz | gunzip |
        sed -n 's/^ -- .*  //p'
}
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
if commit_time=$(git -c safe.directory='*' -C "$source_dir" log -1 --format=%ct 2> /dev/null); then
    expected=$(LC_ALL=C date -u -d "@$commit_time" "+%a, %d %b %Y %H:%M:%S +0000")
    [ "$(changelog_date "$deb")" = "$expected" ] ||
        fail "changelog dated $(changelog_date "$deb"), not the last commit's $expected"
fi
dated=$(SOURCE_DATE_EPOCH=86400 package "$work/dated")
[ "$(changelog_date "$dated")" = "Fri, 02 Jan 1970 00:00:00 +0000" ] ||
    fail "SOURCE_DATE_EPOCH=86400: changelog dated $(changelog_date "$dated")"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/pixova ./usr/bin/velmora-render ./usr/share/man/man1/pixova.1.gz \
            ./usr/share/man/man1/velmora-render.1.gz ./usr/share/pixova/dos/PIXOVA.EXE \
            ./usr/share/pixova/dos/README.TXT ./usr/share/doc/pixova/copyright \
            ./usr/share/doc/pixova/changelog.gz ./usr/lib/pixova/convert/pixova-convert.so; do
    echo "$contents" | grep -qx "$path" || fail "package lacks $path"
done
if [ -x "$build/host/velmora" ]; then
    for path in ./usr/bin/velmora ./usr/share/man/man1/velmora.1.gz ./usr/share/pixova/dos/VELMORA.EXE; do
        echo "$contents" | grep -qx "$path" || fail "package lacks $path"
    done
fi
description=$(dpkg-deb -f "$deb" Description)
for program in pixova velmora velmora-render; do
    # the name on its own: velmora-render does not count for velmora
    echo "$description" | grep -qiP "(?<![-\w])$program(?![-\w])" ||
        fail "Description does not mention $program"
done
depends=$(dpkg-deb -f "$deb" Depends)
for package in libsdl2-2.0-0 libpng16-16 zlib1g libarchive13 libc6; do
    echo "$depends" | grep -q "\b$package\b" || fail "Depends lacks $package: $depends"
done
# The text font is compiled in: no console font package.
echo "$depends" | grep -q "console-setup" && fail "Depends names a console font package: $depends"

root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/tmp"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --force-not-root --log=/dev/null -i "$deb" > "$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log"; fail "dpkg -i"; }
dpkg --root="$root" -s pixova 2> /dev/null | grep -q "^Status: install ok installed" || fail "not installed"
"$root/usr/bin/pixova" --version | grep -q "^pixova " || fail "installed maker does not run"

if command -v lintian > /dev/null; then
    lintian "$deb" > "$work/lintian.log" 2>&1
    grep "^E:" "$work/lintian.log" && fail "lintian errors"
else
    echo "lintian not installed: not checked"
fi

[ $failures -eq 0 ] && echo "deb: all cases pass"
exit $((failures > 0))
