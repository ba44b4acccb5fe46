#!/usr/bin/env bash
# README's headless VELMORA example, run as README writes it: the command is
# taken from README, in the sample art pack at build/demo/art's place. It must
# end with exit code 0 and write a snapshot before every token with a key and
# one at exit; VELMORA, which enters a folder and opens a piece, must find the
# relative snapshot folder where the run began and never list it.
# Usage: readme_snapshots_test.sh README VELMORA MAKE_ART_PACK
set -u
readme=$(realpath "$1")
velmora=$(realpath "$2")
make_art_pack=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

# The example: the lines from PCBOARD="display=none keys=... to the one
# without a trailing backslash, in the section on using VELMORA.
command=$(awk '/^## Using VELMORA/ { section = 1 } /^PCBOARD="display=none keys=/ && section { take = 1 }
               take { print } take && !/\\$/ { exit }' "$readme")
[ -n "$command" ] || fail "no snapshot example in README"
echo "$command"
keys=$(echo "$command" | sed -n 's/.*keys=\(.*\) snap=.*/\1/p' | tr -d '\\\n')
# Tokens with a key (not ~N pauses): each is preceded by a snapshot.
key_tokens=$(echo "$keys" | tr ' ' '\n' | grep -cv '^~\|^$')

mkdir -p "$work/host" "$work/demo"
ln -s "$velmora" "$work/host/velmora"
"$make_art_pack" "$work/demo/art" > /dev/null || fail "make_art_pack failed"
cd "$work/demo/art"
bash -c "$command" > stdout.txt 2> stderr.txt
status=$?
[ "$status" -eq 0 ] || fail "exit code $status: $(cat stderr.txt)"
shots=$(ls shots | grep -c '^[0-9]*\.png$')
[ "$shots" -eq "$key_tokens" ] || fail "$shots numbered snapshots for $key_tokens keys: $(ls shots)"
[ -f shots/exit.png ] || fail "no exit snapshot"
grep -q "SHOTS" shots/*.cells && fail "the snapshot folder is listed"
echo "exit code 0, $shots snapshots for $key_tokens keys and one at exit"
