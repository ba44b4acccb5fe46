#!/usr/bin/env python3
"""velmora-render's outputs beyond a still picture of code page 437 art:
SAUCE's texts as PNG text chunks (read back here and by ImageMagick),
--no-sauce-text; art saved in UTF-8 drawn as the same art in code page 437;
--animate: a blinking piece as two frames, an ANSImation as a frame a
screen timed by --baud, the bounds on hostile animations. The frames are
decoded here from the chunks (acTL, fcTL, IDAT, fdAT), and pngcheck must
pass every picture.
Usage: check_texts_and_frames.py VELMORA_RENDER"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from png_rows import unfilter  # noqa: E402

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


def animation(path):
    """(frame count from acTL or None, the default picture's rows, the
    frames as (delay in seconds, rows)); fcTL and fdAT numbers must run
    0, 1, 2... and every frame cover the whole picture."""
    found = chunks(path)
    header = dict(found)["IHDR"]
    width, height, depth, colour = struct.unpack(">IIBB", header[:10])
    pixel_bits = depth * (3 if colour == 2 else 1)
    width_bytes, pixel_bytes = (width * pixel_bits + 7) // 8, max(1, pixel_bits // 8)
    count, default, frames, data, sequence = None, b"", [], None, 0
    for kind, body in found:
        if kind == "acTL":
            count = struct.unpack(">I", body[:4])[0]
        elif kind == "fcTL":
            number, w, h, x, y, num, den = struct.unpack(">IIIIIHH", body[:24])
            assert (number, w, h, x, y) == (sequence, width, height, 0, 0), body
            sequence += 1
            data = bytearray()
            frames.append([num / (den or 100), data])
        elif kind == "IDAT":
            default += body
            if data is not None:
                data += body
        elif kind == "fdAT":
            assert struct.unpack(">I", body[:4])[0] == sequence
            sequence += 1
            data += body[4:]
    decode = lambda z: unfilter(zlib.decompress(bytes(z)), width_bytes, height, pixel_bytes)
    return count, decode(default), [(delay, decode(z)) for delay, z in frames]


def cells_apart(a, b, cell_width_bytes=4, cell_height=16):
    """The (line, column) cells of 8x16 4-bit pixels in which two pictures differ."""
    return sorted({(y // cell_height, x // cell_width_bytes) for y, (ra, rb) in enumerate(zip(a, b))
                   for x in range(len(ra)) if ra[x] != rb[x]})


def render(work, name, data, options=()):
    path, out = os.path.join(work, name), os.path.join(work, name + ".png")
    with open(path, "wb") as f:
        f.write(data)
    if os.path.exists(out):
        os.remove(out)
    done = subprocess.run([RENDER, *options, path, out], capture_output=True)
    if done.returncode == 0 and subprocess.run(["pngcheck", "-q", out]).returncode != 0:
        failures.append(f"{name} {options}: pngcheck refuses the picture")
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


def still_rows(work, data, options=()):
    status, out, err = render(work, "still.ans", data, options)
    assert status == 0, err
    return animation(out)[1]


def check_blink(work):
    """Two frames of 16/70 s, the first the still picture; they differ in
    the blinking cells alone (the blank one shows the same in both). iCE
    colours (-i or SAUCE's flag) make a still picture, with a note."""
    piece = b"\033[5;31m\xdb\033[0m \033[44;5mA \033[0m steady \xdb"
    status, out, err = render(work, "blink.ans", piece, ["--animate"])
    count, default, frames = animation(out)
    if status != 0 or err or count != 2 or [d for d, _ in frames] != [16 / 70, 16 / 70]:
        failures.append(f"blink: status {status} {err!r}, {count} frames {frames and frames[0][0]}")
    elif default != still_rows(work, piece) or frames[0][1] != default or \
            cells_apart(frames[0][1], frames[1][1]) != [(0, 0), (0, 2)]:
        failures.append(f"blink: frames differ in {cells_apart(frames[0][1], frames[1][1])}")
    for name, data, options in (("ice-i.ans", piece, ["-i"]),
                                ("ice-sauce.ans", piece + sauce(title=b"T", flags=0x01), [])):
        status, out, err = render(work, name, data, ["--animate", *options])
        if status != 0 or animation(out)[0] is not None or "nothing blinks or moves" not in err:
            failures.append(f"iCE colours {name}: status {status} {err!r}")


CLEAR = b"\033[2J\033[H"


def check_screens(work):
    """Three screens give three frames and a default picture of the last
    (the still without --animate too); each lasts while the next arrives
    at the line speed, the last 2 s. A clear at the start or the end of a
    piece begins no screen."""
    screens = [b"ONE", b"\033[32m2", b"\033[0mTHREE"]
    piece = b"".join(CLEAR + s for s in screens)
    status, out, err = render(work, "screens.ans", piece, ["--animate", "--baud", "300"])
    count, default, frames = animation(out)
    alone = [still_rows(work, s) for s in screens]
    ends = [piece.index(b"J", 4) + 1, piece.rindex(b"J") + 1, len(piece)]  # past clears 2 and 3
    arrival = [(ends[1] - ends[0]) * 10 / 300, (ends[2] - ends[1]) * 10 / 300, 2]
    if status != 0 or err or count != 3 or [f for _, f in frames] != alone or default != alone[2]:
        failures.append(f"screens: status {status} {err!r}, {count} frames")
    elif [round(d, 3) for d, _ in frames] != [round(a, 3) for a in arrival]:
        failures.append(f"screens: delays {[d for d, _ in frames]}, wanted {arrival}")
    if still_rows(work, piece) != alone[2]:
        failures.append("screens: the still is not the last screen alone")
    for name, data, still in (("cleared-first.ans", CLEAR + b"ONE", b"ONE"),
                              ("cleared-last.ans", b"ONE" + CLEAR, b"ONE")):
        status, out, err = render(work, name, data, ["--animate"])
        if animation(out)[0] is not None or animation(out)[1] != still_rows(work, still):
            failures.append(f"{name}: status {status} {err!r}, frames {animation(out)[0]}")
    # PCBoard's @CLS@ ends a screen too; after a return home it is the same end.
    for name, data in (("cls.pcb", b"ONE@CLS@TWO"), ("home-cls.pcb", b"ONE\033[H@CLS@TWO")):
        status, out, err = render(work, name, data, ["--animate"])
        count, _, frames = animation(out)
        if count != 2 or [f for _, f in frames] != [still_rows(work, b"ONE"), still_rows(work, b"TWO")]:
            failures.append(f"{name}: status {status} {err!r}, {count} frames")


def check_hostile(work):
    """Past 4096 screens, 16 Mi cells or 1 Gi pixels: refused, no picture."""
    cases = [
        ("screens.ans", (CLEAR + b"x") * 5000, "more than 4096 screens"),
        ("cells.ans", (CLEAR + b"x" + b"\n" * 30000 + b"x") * 8, "more than 16 Mi cells"),
        ("pixels.ans", (CLEAR + b"x" + b"\n" * 29 + b"x") * 4000, "more than 1 Gi pixels"),
    ]
    for name, data, why in cases:
        status, out, err = render(work, name, data, ["--animate"])
        if status != 1 or "animation refused: " not in err or why not in err or os.path.exists(out):
            failures.append(f"hostile {name}: status {status} {err!r}")


with tempfile.TemporaryDirectory() as work:
    check_sauce_texts(work)
    check_utf8(work)
    check_blink(work)
    check_screens(work)
    check_hostile(work)
for failure in failures:
    print("FAIL:", failure)
print("velmora-render texts and frames:", "all cases pass" if not failures else
      f"{len(failures)} failures")
sys.exit(1 if failures else 0)
