#!/usr/bin/env python3
"""Makes the hostile packs the pack benchmark times, into FOLDER:

  big290.zip     290 members of 64 MiB of zeros, each deflated apart (19 MB)
  over290.zip    290 directory records pointing at one such member (81 KB)
  stream290.zip  290 members of 4 MiB without a central directory, their
                 sizes after their data (data descriptors), in the reverse
                 of their names' order (1.2 MB)
  over20.zip     20 records pointing at one 64 MiB member (66 KB)
  xbins.zip      ten XBins of 4096x4096 cells with a 32-row font (9 KB)

Usage: make_bench_packs.py FOLDER
"""
import io
import os
import struct
import sys
import zipfile
import zlib

LOCAL, CENTRAL, END = b"PK\x03\x04", b"PK\x01\x02", b"PK\x05\x06"


def deflated_zeros(size):
    block = bytes(1 << 20)
    deflate = zlib.compressobj(9, zlib.DEFLATED, -15)
    body = b"".join(deflate.compress(block) for _ in range(size >> 20)) + deflate.flush()
    crc = 0
    for _ in range(size >> 20):
        crc = zlib.crc32(block, crc)
    return body, crc, size


def local_header(name, member):
    body, crc, size = member
    return struct.pack("<4sHHHHHIIIHH", LOCAL, 20, 0, 8, 0, 0x21, crc, len(body), size,
                       len(name), 0) + name


def central_record(name, member, offset):
    body, crc, size = member
    return struct.pack("<4sHHHHHHIIIHHHHHII", CENTRAL, 20, 20, 0, 8, 0, 0x21, crc, len(body),
                       size, len(name), 0, 0, 0, 0, 0, offset) + name


def streamed(members):
    """Local headers without sizes, each member's data then its descriptor."""
    data = b""
    for name, (body, crc, size) in members:
        data += struct.pack("<4sHHHHHIIIHH", LOCAL, 20, 8, 8, 0, 0x21, 0, 0, 0, len(name), 0)
        data += name + body + struct.pack("<4sIII", b"PK\x07\x08", crc, len(body), size)
    return data


def pack(members, overlapping=False):
    data, records = b"", b""
    for name, member in members:
        if not overlapping or not data:
            offset = len(data)
            data += local_header(name, member) + member[0]
        records += central_record(name, member, 0 if overlapping else offset)
    return data + records + struct.pack("<4sHHHHIIH", END, 0, 0, len(members), len(members),
                                        len(records), len(data), 0)


def xbins():
    cells = 4096 * 4096
    run = bytes([0xC0 | 63, ord("#"), 0x1F])  # 64 cells of one character and colour
    xbin = (b"XBIN\x1a" + struct.pack("<HHBB", 4096, 4096, 32, 0x02 | 0x04) + bytes(256 * 32) +
            run * (cells // 64))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for k in range(10):
            z.writestr("X%d.XB" % k, xbin)
    return out.getvalue()


def main():
    folder = sys.argv[1]
    big, small = deflated_zeros(64 << 20), deflated_zeros(4 << 20)
    names = [b"M%03d.ANS" % k for k in range(290)]
    packs = {
        "big290.zip": pack([(n, big) for n in names]),
        "over290.zip": pack([(n, big) for n in names], overlapping=True),
        "stream290.zip": streamed([(n, small) for n in reversed(names)]),
        "over20.zip": pack([(n, big) for n in names[:20]], overlapping=True),
        "xbins.zip": xbins(),
    }
    for name, data in packs.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


main()
