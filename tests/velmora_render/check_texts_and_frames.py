#!/usr/bin/env python3
"""velmora-render's outputs beyond the pixels: SAUCE's texts as PNG text
chunks (read back here and by ImageMagick), --no-sauce-text.
Usage: check_texts_and_frames.py VELMORA_RENDER"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

RENDER = sys.argv[1]
failures = []


def sauce(title=b"", author=b"", group=b"", date=b"", comments=(), flags=0):
    """A SAUCE record with its comment block, after the 1Ah that ends the art."""
    block = b"COMNT" + b"".join(c.ljust(64) for c in comments) if comments else b""
    record = (b"SAUCE00" + title.ljust(35) + author.ljust(20) + group.ljust(20) +
              date.ljust(8) + struct.pack("<IBBHHHHBB", 0, 1, 1, 80, 0, 0, 0, len(comments),
                                          flags) + b"".ljust(22, b"\0"))
    return b"\x1a" + block + record


def chunks(path):
    """Every chunk as (type, data), the CRCs checked."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    found, at = [], 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc, = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        assert crc == zlib.crc32(kind + body), f"{path}: CRC of {kind}"
        found.append((kind.decode(), body))
        at += 12 + length
    return found


def texts(path):
    """The text chunks as {keyword: (chunk type, text)}."""
    found = {}
    for kind, body in chunks(path):
        if kind == "tEXt":
            keyword, text = body.split(b"\0", 1)
            found[keyword.decode("latin-1")] = (kind, text.decode("latin-1"))
        elif kind == "iTXt":
            keyword, rest = body.split(b"\0", 1)
            assert rest[:2] == b"\0\0", "uncompressed"
            _, _, text = rest[2:].split(b"\0", 2)
            found[keyword.decode("latin-1")] = (kind, text.decode("utf-8"))
    return found


def render(work, name, data, options=()):
    path, out = os.path.join(work, name), os.path.join(work, name + ".png")
    with open(path, "wb") as f:
        f.write(data)
    done = subprocess.run([RENDER, *options, path, out], capture_output=True)
    return done.returncode, out, done.stderr.decode()


def check_sauce_texts(work):
    """Code page 437 to UTF-8; Latin-1 texts as tEXt, others as iTXt."""
    piece = b"\033[1;34mHi\r\n" + sauce(b"Caf\x82 \xb0\xb1\xb2", b"\x8fngstr\x94m", b"Group",
                                        b"20240131", (b"first \xdb", b"second", b""))
    status, out, err = render(work, "sauce.ans", piece)
    if status != 0:
        failures.append(f"SAUCE texts: status {status} {err!r}")
        return
    want = {
        "Title": ("iTXt", "Café ░▒▓"),
        "Author": ("tEXt", "Ångström"),
        "Source": ("tEXt", "Group"),
        "Creation Time": ("tEXt", "2024-01-31"),
        "Comment": ("iTXt", "first █\nsecond"),
    }
    if texts(out) != want:
        failures.append(f"SAUCE texts: {texts(out)}")
    shown = subprocess.run(["identify", "-verbose", out], capture_output=True).stdout
    for line in (b"Author: \xc5ngstr\xf6m", b"Source: Group", b"Creation Time: 2024-01-31"):
        if line not in shown:
            failures.append(f"identify shows no {line!r}")
    status, out, err = render(work, "sauce.ans", piece, ["--no-sauce-text"])
    if status != 0 or texts(out):
        failures.append(f"--no-sauce-text: status {status}, texts {texts(out)}")
    status, out, err = render(work, "plain.ans", b"Hi")
    if status != 0 or texts(out):
        failures.append(f"no SAUCE: status {status}, texts {texts(out)}")


with tempfile.TemporaryDirectory() as work:
    check_sauce_texts(work)
for failure in failures:
    print("FAIL:", failure)
print("velmora-render texts and frames:", "all cases pass" if not failures else
      f"{len(failures)} failures")
sys.exit(1 if failures else 0)
