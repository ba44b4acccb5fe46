#!/usr/bin/env bash
# The Debian package: built by CPack from the build tree, its files and
# control fields as dpkg-deb lists them, installed with dpkg into an empty
# root (dependencies not present there), its maker run from there, and
# lintian's verdict: no errors.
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

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" -D CPACK_OUTPUT_FILE_PREFIX="$work/out" > "$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/*.deb 2> /dev/null | head -1)
[ -n "$deb" ] || { echo "FAIL: no package"; exit 1; }

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/pixova ./usr/bin/velmora-render ./usr/share/man/man1/pixova.1.gz \
            ./usr/share/man/man1/velmora-render.1.gz ./usr/share/pixova/dos/PIXOVA.EXE \
            ./usr/share/pixova/dos/README.TXT ./usr/share/doc/pixova/copyright \
            ./usr/share/doc/pixova/changelog.gz; do
    echo "$contents" | grep -qx "$path" || fail "package lacks $path"
done
if [ -x "$build/host/velmora" ]; then
    for path in ./usr/bin/velmora ./usr/share/man/man1/velmora.1.gz ./usr/share/pixova/dos/VELMORA.EXE; do
        echo "$contents" | grep -qx "$path" || fail "package lacks $path"
    done
fi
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
