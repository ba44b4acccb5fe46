#!/usr/bin/env bash
# web-sources.sh DEST PACKAGE...: unpacks Debian's source packages for the
# web build (libraries compiled to WebAssembly with the programs) into
# DEST/PACKAGE, once; a package already unpacked there is kept as it is.
# apt fetches them from the machine's Debian mirror, release bookworm, with
# its own lists in DEST/.apt so the system's package state is untouched;
# apt checks each file against the mirror's signed index before dpkg-source
# unpacks it.
set -euo pipefail
dest=$1
shift
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)

missing=()
for package in "$@"; do
    [ -f "$dest/$package/.unpacked" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

state="$dest/.apt"
mkdir -p "$state/lists/partial" "$state/archives/partial"
# The system's Debian mirror (from the deb822 sources of Debian 12 images,
# else from the one-line sources.list of an installed system), as a source
# line of the release itself: the mirror keeps the sources of the release,
# not of every security update.
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
uri=""
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    uri=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources | grep -v security | head -n 1)
fi
if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; break } }' \
        /etc/apt/sources.list | grep -v security | head -n 1)
fi
if [ -z "$uri" ]; then
    echo "web-sources: no Debian mirror in the apt sources; cannot fetch ${missing[*]}" >&2
    exit 1
fi
cat > "$state/sources.list" << EOF
deb-src [signed-by=$keyring] $uri bookworm main
EOF
apt_options=(
    -o "Dir::Etc::sourcelist=$state/sources.list" -o Dir::Etc::sourceparts=-
    -o "Dir::State::Lists=$state/lists" -o "Dir::Cache::archives=$state/archives"
    -o APT::Sandbox::User=root -qq
)
echo "web-sources: fetching ${missing[*]}"
apt-get "${apt_options[@]}" update
# A package's download and unpacking happen in a folder of their own, which
# goes however the run ends; only a whole tree is moved into place.
work=""
trap 'if [ -n "$work" ]; then rm -rf "$work"; fi' EXIT
trap 'exit 1' INT TERM
for package in "${missing[@]}"; do
    work=$(mktemp -d "$dest/.fetch.XXXXXX")
    (cd "$work" && apt-get "${apt_options[@]}" source --download-only "$package" > /dev/null)
    dsc=$(ls "$work"/*.dsc)
    dpkg-source --no-check -x "$dsc" "$work/tree" > /dev/null
    touch "$work/tree/.unpacked"
    rm -rf "${dest:?}/$package"
    mv "$work/tree" "$dest/$package"
    rm -rf "$work"
done
