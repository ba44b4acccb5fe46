#!/usr/bin/env python3
"""Makes the hostile ZIP packs the pack reader's tests read, into FOLDER:

  overlap.zip  20 members whose directory records all point at one local
               header: one deflated stretch of 64 MiB (about 65 KB on disk)
  inflate.zip  20 members of 64 MiB each, deflated apart (1.3 MB), then a
               stored member with a SAUCE record
  small.zip    300 members of 256 KiB (in all more than a listing inflates)
  stream.zip   6 members of 4 MiB and a small one, without a central
               directory (read as a stream)
  described.zip  80 members of 4 MiB without a central directory, their
               sizes after their data (data descriptors), and a small one
  deep.zip     5,000 members in ART/GROUP/D00..D49, 100 in each
  many.zip     16,400 members in one folder: more than a listing holds
  spoilt.zip   20 pieces whose central directory's second record is spoilt
  names.zip    a UTF-8 name marked so (résumé.ans) and a marked name that
               is not valid UTF-8 (bad, then byte FFh, .ans)

Usage: make_hostile_packs.py FOLDER
"""
import io
import os
import struct
import sys
import zipfile
import zlib

LOCAL, CENTRAL, END = b"PK\x03\x04", b"PK\x01\x02", b"PK\x05\x06"
BIG = 64 << 20
SAUCE = b"\x1aSAUCE00" + b"Stored title".ljust(35) + b"Someone".ljust(20) + bytes(66)


def deflated_zeros(size):
    """size zero bytes, deflated raw, and their CRC."""
    block = bytes(min(size, 1 << 20))
    deflate = zlib.compressobj(9, zlib.DEFLATED, -15)
    body = b"".join(deflate.compress(block) for _ in range(size // len(block))) + deflate.flush()
    crc = 0
    for _ in range(size // len(block)):
        crc = zlib.crc32(block, crc)
    return body, crc


def local_header(name, method, crc, packed, size, flags=0):
    return struct.pack("<4sHHHHHIIIHH", LOCAL, 20, flags, method, 0, 0x21, crc, packed, size,
                       len(name), 0) + name


def central_record(name, method, crc, packed, size, offset, flags=0):
    return struct.pack("<4sHHHHHHIIIHHHHHII", CENTRAL, 20, 20, flags, method, 0, 0x21, crc,
                       packed, size, len(name), 0, 0, 0, 0, 0, offset) + name


def end_record(count, directory, offset):
    return struct.pack("<4sHHHHIIH", END, 0, 0, count, count, len(directory), offset, 0)


def make_overlap():
    body, crc = deflated_zeros(BIG)
    first = b"OVER00.XB"
    data = local_header(first, 8, crc, len(body), BIG) + body
    directory = b"".join(central_record(b"OVER%02d.XB" % k, 8, crc, len(body), BIG, 0)
                         for k in range(20))
    return data + directory + end_record(20, directory, len(data))


def make_inflate():
    body, crc = deflated_zeros(BIG)
    data, directory = b"", b""
    for k in range(20):
        name = b"BIG%02d.XB" % k
        directory += central_record(name, 8, crc, len(body), BIG, len(data))
        data += local_header(name, 8, crc, len(body), BIG) + body
    piece = b"stored piece\r\n" + bytes(300 << 10) + SAUCE
    name, piece_crc = b"SAUCED.ANS", zlib.crc32(piece)
    directory += central_record(name, 0, piece_crc, len(piece), len(piece), len(data))
    data += local_header(name, 0, piece_crc, len(piece), len(piece)) + piece
    return data + directory + end_record(21, directory, len(data))


def make_small():
    body, crc = deflated_zeros(256 << 10)
    data, directory = b"", b""
    for k in range(300):
        name = b"S%03d.XB" % k
        directory += central_record(name, 8, crc, len(body), 256 << 10, len(data))
        data += local_header(name, 8, crc, len(body), 256 << 10) + body
    return data + directory + end_record(300, directory, len(data))


def make_stream():
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for k in range(6):
            z.writestr("PART%d.ANS" % k, bytes(4 << 20) + SAUCE)
        z.writestr("SMALL.TXT", b"small\r\n")
    data = out.getvalue()
    return data[:data.find(CENTRAL)]


def make_described():
    body, crc = deflated_zeros(4 << 20)
    data = b""
    for k in range(80):
        name = b"D%02d.ANS" % k
        data += local_header(name, 8, 0, 0, 0, flags=8) + body
        data += struct.pack("<4sIII", b"PK\x07\x08", crc, len(body), 4 << 20)
    end = b"the end\r\n"
    return data + local_header(b"END.TXT", 0, zlib.crc32(end), len(end), len(end)) + end


def make_deep():
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for k in range(5000):
            z.writestr("ART/GROUP/D%02d/F%04d.TXT" % (k // 100, k), b"x")
    return out.getvalue()


def make_many():
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for k in range(16400):
            z.writestr("M%05d.TXT" % k, b"")
    return out.getvalue()


def make_spoilt():
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for k in range(20):
            z.writestr("PIECE%02d.ANS" % k, b"\x1b[1;33mpiece %d\r\n" % k)
    data = bytearray(out.getvalue())
    second = data.find(CENTRAL, data.find(CENTRAL) + 1)
    data[second:second + 4] = b"XXXX"
    return bytes(data)


def make_names():
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        z.writestr("r\u00e9sum\u00e9.ans", b"\x1b[1;32mutf-8 name\r\n")
        z.writestr("badQ.ans", b"bad name\r\n")
    data = bytearray(out.getvalue())
    for signature, flag_at, name_at in ((LOCAL, 6, 30), (CENTRAL, 8, 46)):
        at = data.find(signature)
        while at >= 0:
            if data[at + name_at:at + name_at + 8] == b"badQ.ans":
                data[at + name_at + 3] = 0xFF
                (flags,) = struct.unpack_from("<H", data, at + flag_at)
                struct.pack_into("<H", data, at + flag_at, flags | 0x800)
            at = data.find(signature, at + 1)
    return bytes(data)


def main():
    folder = sys.argv[1]
    for name, make in (("overlap.zip", make_overlap), ("inflate.zip", make_inflate),
                       ("small.zip", make_small),
                       ("stream.zip", make_stream),
                       ("described.zip", make_described), ("deep.zip", make_deep),
                       ("many.zip", make_many), ("spoilt.zip", make_spoilt),
                       ("names.zip", make_names)):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(make())


main()
