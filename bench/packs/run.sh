#!/usr/bin/env bash
# Times hostile packs (make_bench_packs.py): VELMORA entering each of the
# three 290-member packs (its file list built, every SAUCE record asked for,
# then Esc), and velmora-render on the overlapping pack and the XBins, each
# one whole process; prints wall and CPU seconds, peak memory and the exit
# status. Asserts nothing.
# Usage: bench/packs/run.sh HOST_FOLDER   (the build's host/, holding velmora
#        and velmora-render)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
host=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/pack_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 "$here/make_bench_packs.py" "$work"
cd "$work"
measure() {
    local what=$1
    shift
    /usr/bin/time -f "$what: %e s wall, %U s user, %S s system, %M KB peak, exit %x" "$@" \
        > /dev/null 2> "$work/err" || true
    tail -n 1 "$work/err"
}
for p in big290 over290 stream290; do
    measure "velmora $p.zip" env PCBOARD="display=none keys=esc" "$host/velmora" "$p.zip"
done
for p in over20 xbins; do
    measure "velmora-render -o out $p.zip" "$host/velmora-render" -o "out_$p" "$p.zip"
    du -sh "out_$p" 2>/dev/null || true
    rm -rf "out_$p"
done
