#!/usr/bin/env python3
"""Makes the ZIP archives the board's archive tests read, into FOLDER:

  pack.zip       a pack as published: sub-folders, long names, a name in code
                 page 437 and one in UTF-8, and every kind of member the board
                 must leave out or refuse (see MEMBERS and the notes below)
  truncated.zip  pack.zip cut off in its third member
  damaged.zip    pack.zip with a member's compressed bytes spoilt
  empty.zip      an archive without members
  junk.zip       text, no archive at all
  bomb.zip       one member that inflates to 1 GiB from 1 MiB

Usage: make_packs.py FOLDER
"""
import os
import struct
import sys
import zipfile
import warnings
import zlib

LOCAL, CENTRAL = b"PK\x03\x04", b"PK\x01\x02"
CP437_NAME = "r\x82sum\x82.txt"  # "résumé.txt" as a DOS machine writes it
PLACEHOLDER = "rQsumQ.txt"
LIAR_BYTES = 4 << 20

# (name, bytes, compression) in archive order; a name is written as it
# stands, and None marks a member that the notes below patch.
MEMBERS = [
    ("FILE_ID.DIZ", b"A test pack\r\n", zipfile.ZIP_STORED),
    ("Long Piece Name.ans", b"\x1b[1;31mlong\r\n" * 40, zipfile.ZIP_DEFLATED),
    ("Group/Sub Folder/INNER.ASC", b"inner\r\n", zipfile.ZIP_DEFLATED),
    ("Group/", b"", zipfile.ZIP_STORED),
    ("TWIN.ANS", b"first twin", zipfile.ZIP_STORED),
    ("TWIN.ANS", b"second twin", zipfile.ZIP_STORED),
    ("caf\u00e9.txt", b"utf-8 name", zipfile.ZIP_STORED),
    (PLACEHOLDER, b"cp437 name", zipfile.ZIP_STORED),
    ("INNER.ZIP", None, zipfile.ZIP_STORED),
    ("/ABS.TXT", b"absolute", zipfile.ZIP_STORED),
    ("../EVIL.TXT", b"climbs out", zipfile.ZIP_STORED),
    ("Group/../../UP.TXT", b"climbs out", zipfile.ZIP_STORED),
    ("C:DRIVE.TXT", b"drive letter", zipfile.ZIP_STORED),
    ("LINK.TXT", b"/etc/passwd", zipfile.ZIP_STORED),
    ("SECRET.TXT", b"not really hidden", zipfile.ZIP_STORED),
    ("CLAIMS4G.BIN", b"small", zipfile.ZIP_DEFLATED),
    ("LIAR.BIN", bytes(LIAR_BYTES), zipfile.ZIP_DEFLATED),
    ("LAST.TXT", b"the last member\r\n", zipfile.ZIP_DEFLATED),
]


def inner_zip():
    from io import BytesIO
    out = BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        z.writestr("NESTED.ANS", b"nested")
    return out.getvalue()


def headers(data, name):
    """The offsets of a member's local and central headers."""
    encoded = name.encode("utf-8")
    found = []
    for signature, length_at, name_at in ((LOCAL, 26, 30), (CENTRAL, 28, 46)):
        at = data.find(signature)
        while at >= 0 and (data[at + name_at:at + name_at + len(encoded)] != encoded
                           or struct.unpack_from("<H", data, at + length_at)[0] != len(encoded)):
            at = data.find(signature, at + 1)
        found.append(at)
    return found


def patch(data, name, flags=0, size=None):
    """Sets flag bits and the declared size of a member in both headers."""
    local, central = headers(data, name)
    for at, flag_at, size_at in ((local, 6, 22), (central, 8, 24)):
        (old,) = struct.unpack_from("<H", data, at + flag_at)
        struct.pack_into("<H", data, at + flag_at, old | flags)
        if size is not None:
            struct.pack_into("<I", data, at + size_at, size)


def make_pack():
    from io import BytesIO
    out = BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for name, content, method in MEMBERS:
            info = zipfile.ZipInfo(name, date_time=(2024, 5, 17, 12, 34, 56))
            info.compress_type = method
            if name == "LINK.TXT":
                info.external_attr = 0o120777 << 16
            z.writestr(info, inner_zip() if content is None else content)
    data = bytearray(out.getvalue())
    patch(data, "SECRET.TXT", flags=1)            # encrypted
    patch(data, "CLAIMS4G.BIN", size=0xFFFFFFFE)  # declares 4 GiB
    patch(data, "LIAR.BIN", size=1000)            # inflates past what it declares
    for at in headers(data, PLACEHOLDER):         # a name in code page 437, unmarked
        start = at + (30 if data[at:at + 4] == LOCAL else 46)
        data[start:start + len(PLACEHOLDER)] = CP437_NAME.encode("latin-1")
    return bytes(data)


def make_bomb():
    """1 GiB of zeros from 1 MiB: one MiB deflated and flushed so that the
    next starts afresh, repeated. Its CRC is left 0: it is never inflated."""
    size, piece = 1 << 30, bytes(1 << 20)
    deflate = zlib.compressobj(9, zlib.DEFLATED, -15)
    block = deflate.compress(piece) + deflate.flush(zlib.Z_FULL_FLUSH)
    body = block * (size // len(piece)) + deflate.flush()
    crc = 0
    name = b"BOMB.BIN"
    local = struct.pack("<4sHHHHHIIIHH", LOCAL, 20, 0, 8, 0, 0x21, crc, len(body), size,
                        len(name), 0) + name
    central = struct.pack("<4sHHHHHHIIIHHHHHII", CENTRAL, 20, 20, 0, 8, 0, 0x21, crc, len(body),
                          size, len(name), 0, 0, 0, 0, 0, 0) + name
    end = struct.pack("<4sHHHHIIH", b"PK\x05\x06", 0, 0, 1, 1, len(central),
                      len(local) + len(body), 0)
    return local + body + central + end


def main():
    warnings.simplefilter("ignore")  # the duplicate name is meant
    folder = sys.argv[1]
    pack = make_pack()
    spoilt = bytearray(pack)
    long_piece = headers(pack, "Long Piece Name.ans")[0] + 30 + len("Long Piece Name.ans")
    for k in range(8):
        spoilt[long_piece + 4 + k] ^= 0x5A
    files = {
        "pack.zip": pack,
        "truncated.zip": pack[:headers(pack, "Group/")[0] - 3],
        "damaged.zip": bytes(spoilt),
        "empty.zip": b"PK\x05\x06" + bytes(18),
        "junk.zip": b"This is not an archive.\r\n" * 20,
        "bomb.zip": make_bomb(),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


main()
