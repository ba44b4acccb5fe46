#!/usr/bin/env python3
"""velmora-render's outputs beyond a still picture of code page 437 art:
SAUCE's texts as PNG text chunks (read back here and by ImageMagick),
--no-sauce-text; art saved in UTF-8 drawn as the same art in code page 437.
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


def file_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def check_utf8(work):
    """Every code of code page 437 that text draws, in colours: its UTF-8
    copy (by iconv, found as UTF-8 by its boxes), the same with a byte order
    mark, and the copy under --utf8 give the original's PNG byte for byte.
    Characters without a code are drawn as the inverted question mark and
    counted; a code page 437 piece that is no valid UTF-8 stays as it is."""
    codes = bytes(c for c in range(1, 256) if c not in b"\t\n\r\x1a\x1b")
    cp437 = b"".join(b"\033[%d;4%dm" % (30 + i % 8, i % 8) + codes[i * 32:(i + 1) * 32] + b"\r\n"
                     for i in range(0, len(codes) // 32 + 1))
    utf8 = subprocess.run(["iconv", "-f", "CP437", "-t", "UTF-8"], input=cp437,
                          capture_output=True, check=True).stdout
    status, original, err = render(work, "cp437.ans", cp437)
    if status != 0 or err:
        failures.append(f"code page 437 piece: status {status} {err!r}")
        return
    for name, data, options in (("found.ans", utf8, []), ("marked.ans", b"\xef\xbb\xbf" + utf8, []),
                                ("told.ans", utf8, ["--utf8"])):
        status, out, err = render(work, name, data, options)
        if status != 0 or err or file_bytes(out) != file_bytes(original):
            failures.append(f"UTF-8 {name}: status {status} {err!r}, same picture: "
                            f"{status == 0 and file_bytes(out) == file_bytes(original)}")
    odd = "\u2588 snow\u2603 face\U0001F600 ".encode() + b"\xff"
    status, out, err = render(work, "odd.ans", odd, ["--utf8"])
    status_cp, out_cp, _ = render(work, "odd_cp.ans", "\u2588 snow\xbf face\xbf \xbf".encode("cp437"))
    if (status, err) != (0, "velmora-render: %s: 3 characters outside code page 437 drawn as "
                            "inverted question marks\n" % os.path.join(work, "odd.ans")) or \
            file_bytes(out) != file_bytes(out_cp):
        failures.append(f"UTF-8 outside code page 437: status {status} {err!r}")


with tempfile.TemporaryDirectory() as work:
    check_sauce_texts(work)
    check_utf8(work)
for failure in failures:
    print("FAIL:", failure)
print("velmora-render texts and frames:", "all cases pass" if not failures else
      f"{len(failures)} failures")
sys.exit(1 if failures else 0)
