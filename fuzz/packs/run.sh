#!/usr/bin/env bash
# Runs the pack reader's fuzz targets (through the host's reader and the web
# page's) for SECONDS each (default 60), or -runs=N,
# from the board's test packs (but the 1 GiB bomb), the small hostile packs
# (overlapping, streamed, spoilt, marked names), three small packs made here
# (members overlapping, one inflating past what it declares, one declared
# in ZIP64 fields) and the inputs in corpus/ that reached new code before.
# Usage: fuzz/packs/run.sh BUILD_DIR [SECONDS|-runs=N]   (BUILD_DIR: the build of fuzz/)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)/packs
limit=${2:-60}
case $limit in -runs=*) bound=$limit ;; *) bound=-max_total_time=$limit ;; esac
work=$(mktemp -d "${TMPDIR:-/tmp}/packs_fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/packs" "$work/seeds"
python3 "$here/../../tests/board/make_packs.py" "$work/packs"
python3 "$here/../../tests/packs/make_hostile_packs.py" "$work/packs"
rm "$work/packs"/{bomb,inflate,small,described,deep,many}.zip
cp "$work/packs"/*.zip "$work/seeds/"
if [ -d "$here/corpus" ]; then find "$here/corpus" -type f -exec cp {} "$work/seeds/" \;; fi
python3 - "$work/seeds" <<'PY'
import struct, sys, zlib
seeds = sys.argv[1]
body = zlib.compressobj(9, zlib.DEFLATED, -15)
data = body.compress(b"overlapping piece\r\n" * 20) + body.flush()
crc, size = zlib.crc32(b"overlapping piece\r\n" * 20), 20 * 19
def local(name, packed, size, crc, extra=b""):
    return struct.pack("<4sHHHHHIIIHH", b"PK\x03\x04", 45, 0, 8, 0, 0x21, crc, packed, size,
                       len(name), len(extra)) + name + extra
def central(name, packed, size, crc, offset, extra=b""):
    return struct.pack("<4sHHHHHHIIIHHHHHII", b"PK\x01\x02", 45, 45, 0, 8, 0, 0x21, crc, packed,
                       size, len(name), len(extra), 0, 0, 0, 0, offset) + name + extra
def end(count, directory, offset):
    return struct.pack("<4sHHHHIIH", b"PK\x05\x06", 0, 0, count, count, len(directory), offset, 0)
packs = {}
head = local(b"A.ANS", len(data), size, crc) + data
directory = b"".join(central(b"%c.ANS" % c, len(data), size, crc, o)
                     for c, o in ((65, 0), (66, 0), (67, 4)))
packs["overlap_small.zip"] = head + directory + end(3, directory, len(head))
directory = central(b"LIAR.ANS", len(data), 10, crc, 0)
packs["liar_small.zip"] = local(b"LIAR.ANS", len(data), 10, crc) + data + directory + \
    end(1, directory, len(head))
z64 = struct.pack("<HHQQQ", 1, 24, size, len(data), 0)
head = local(b"Z64.ANS", 0xFFFFFFFF, 0xFFFFFFFF, crc, z64[:20]) + data
directory = central(b"Z64.ANS", 0xFFFFFFFF, 0xFFFFFFFF, crc, 0xFFFFFFFF, z64)
packs["zip64_small.zip"] = head + directory + end(1, directory, len(head))
for name, pack in packs.items():
    open(f"{seeds}/{name}", "wb").write(pack)
PY
for target in fuzz_zip_pack fuzz_zip_pack_zlib; do
    mkdir -p "$work/corpus/$target"
    "$build/$target" -dict="$here/../board/zip.dict" -max_len=8192 "$bound" -rss_limit_mb=2560 \
        -print_final_stats=1 "$work/corpus/$target" "$work/seeds"
done
