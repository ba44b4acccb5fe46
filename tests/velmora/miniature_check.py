#!/usr/bin/env python3
"""Checks pictures of the miniature views against the rules, computed here
from the loaded cells and the font on their own.

Usage: miniature_check.py CELLS FONT LINES PICTURE.png...
       miniature_check.py --same A.png B.png
       miniature_check.py --art OUT.ANS LINES FONT...

CELLS is the raw cells file of the loaded art (80 cells a line, character
then attribute), FONT a font dump (4096 glyph bytes, then 256 flag bytes:
bit 0 ink in the upper half, bit 1 in the lower), LINES the art's line
count. Each picture is a PNG of 320x200 or 640x480 pixels (8-bit indexed
or RGB; 640x400 with doubled pixels counts as 320x200);
for each the view top that gives exactly that picture is searched, and the
script prints "NAME WIDTHxHEIGHT TOP" ("not a view" for a picture of
another size, such as a text screen) and exits 0, or says which picture
follows no view top (exit 1). Pixels are compared as 6-bit colours, each
taken as the text colour it is within one step of: displays round a DAC
value to 8 bits in slightly different ways (DOSBox's vgaonly machine gives
43 for 42, 20 for 21).

--same exits 0 when two pictures have the same size and colours. --art
writes an ANSI file of LINES lines of 78 cells in all 16 x 16 colours, using
only the characters whose ink flags all the given font dumps agree on, and
prints how many characters they disagree on.
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from png_rows import unfilter  # noqa: E402

# The 16 text colours as the BIOS loads them for both modes (6-bit).
TEXT_COLOURS = [
    (0, 0, 0), (0, 0, 42), (0, 42, 0), (0, 42, 42), (42, 0, 0), (42, 0, 42), (42, 21, 0),
    (42, 42, 42), (21, 21, 21), (21, 21, 63), (21, 63, 21), (21, 63, 63), (63, 21, 21),
    (63, 21, 63), (63, 63, 21), (63, 63, 63),
]

# Per screen size: left column, lines shown, margin (view top <= count - margin),
# least line count.
VIEWS = {(320, 200): (120, 99, 125, 100), (640, 480): (280, 239, 265, 240)}


def snap(colour):
    """The text colour within one step of each component, else the colour."""
    for text in TEXT_COLOURS:
        if all(abs(a - b) <= 1 for a, b in zip(colour, text)):
            return text
    return colour


def read_png(path):
    """Width, height and rows of 6-bit RGB triples of an 8-bit indexed or RGB
    PNG. A 640x400 picture of doubled pixels is a 320x200 screen (DOSBox's
    vgaonly machine draws mode 13h so) and comes back halved."""
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError(path + ': not a PNG')
    pos, idat, palette, kind = 8, b'', [], b''
    while kind != b'IEND':
        if pos + 12 > len(data):
            raise ValueError(path + ': ends before IEND')
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc, = struct.unpack('>I', data[pos + 8 + length:pos + 12 + length].rjust(4, b'\0'))
        if len(body) < length or zlib.crc32(kind + body) != crc:
            raise ValueError(path + ': CRC error in ' + kind.decode('latin-1'))
        pos += 12 + length
        if kind == b'IHDR':
            width, height, depth, colour_type, _, _, interlace = struct.unpack('>IIBBBBB', body)
            if depth != 8 or colour_type not in (2, 3) or interlace:
                raise ValueError(path + ': neither 8-bit indexed nor RGB')
        elif kind == b'PLTE':
            palette = [tuple(v >> 2 for v in body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b'IDAT':
            idat += body
    if pos != len(data):
        raise ValueError(path + ': bytes after IEND')
    raw = zlib.decompress(idat)
    step = 3 if colour_type == 2 else 1
    stride = width * step
    rows = []
    for line in unfilter(raw, stride, height, step):
        if step == 3:
            rows.append([snap(tuple(v >> 2 for v in line[i:i + 3])) for i in range(0, stride, 3)])
        else:
            rows.append([snap(palette[i]) for i in line])
    if (width, height) == (640, 400):
        halved = [row[::2] for row in rows[::2]]
        if all(rows[y][x] == halved[y // 2][x // 2] for y in range(400) for x in range(640)):
            width, height, rows = 320, 200, halved
    return width, height, rows


def density(glyphs):
    """Ink flags (upper, lower) by byte sums over 400; character 0 none."""
    flags = [(False, False)]
    for c in range(1, 256):
        glyph = glyphs[c * 16:c * 16 + 16]
        flags.append((sum(glyph[:8]) > 400, sum(glyph[8:]) > 400))
    return flags


def line_colours(cells, flags, index):
    """Upper and lower pixel colours of the 80 cells of line index."""
    line = cells[index * 160:index * 160 + 160]
    if len(line) < 160:
        line = bytes(160)
    top, bottom = [], []
    for k in range(80):
        ch, attribute = line[2 * k], line[2 * k + 1]
        fore, back = attribute & 15, attribute >> 4
        top.append(fore if flags[ch][0] else back)
        bottom.append(fore if flags[ch][1] else back)
    return top, bottom


def matches(rows, width, cells, flags, view, view_top):
    left, shown, _, _ = view
    for r in range(1, shown + 1):
        top, bottom = line_colours(cells, flags, view_top + 24 + r)
        for y, colours in ((2 * r, top), (2 * r + 1, bottom)):
            row = rows[y]
            if any(row[left + k] != TEXT_COLOURS[colours[k]] for k in range(80)):
                return False
    return True


def blank_outside(rows, width, height, view):
    left = view[0]
    black = TEXT_COLOURS[0]
    for y in range(height):
        row = rows[y]
        if y < 2 and any(p != black for p in row):
            return False
        if any(p != black for p in row[:left]) or any(p != black for p in row[left + 80:]):
            return False
    return True


def same(path_a, path_b):
    a, b = read_png(path_a), read_png(path_b)
    if a != b:
        print('FAIL: %s and %s differ' % (path_a, path_b))
        return 1
    return 0


def write_art(path, lines, font_paths):
    tables = [open(f, 'rb').read()[4096:4352] for f in font_paths]
    agreeing = [c for c in range(32, 256) if c != 127 and len({t[c] for t in tables}) == 1]
    print('%d characters with ink flags the fonts disagree on' % (223 - len(agreeing)))
    seed, out = 7, bytearray()
    for _ in range(lines):
        for _ in range(13):
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            fore, back = seed >> 8 & 7, seed >> 12 & 7
            bold, blink = seed >> 16 & 1, seed >> 17 & 1
            out += b'\x1b[0;%s%s3%d;4%dm' % (b'1;' if bold else b'', b'5;' if blink else b'',
                                             fore, back)
            for _ in range(6):
                seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
                out.append(agreeing[(seed >> 8) % len(agreeing)])
        out += b'\r\n'
    open(path, 'wb').write(bytes(out))
    return 0


def main(argv):
    if len(argv) == 4 and argv[1] == '--same':
        return same(argv[2], argv[3])
    if len(argv) >= 5 and argv[1] == '--art':
        return write_art(argv[2], int(argv[3]), argv[4:])
    if len(argv) < 5:
        print(__doc__.split('\n\n')[1], file=sys.stderr)
        return 2
    cells = open(argv[1], 'rb').read()
    font = open(argv[2], 'rb').read()
    lines = int(argv[3])
    flags = density(font[:4096])
    dumped = [(bool(b & 1), bool(b & 2)) for b in font[4096:4352]]
    if dumped != flags:
        differ = [c for c in range(256) if dumped[c] != flags[c]]
        print('FAIL: the program\'s density table differs at characters', differ)
        return 1
    ok = True
    for path in argv[4:]:
        width, height, rows = read_png(path)
        view = VIEWS.get((width, height))
        if view is None:
            print('%s %dx%d not a view' % (path, width, height))
            continue
        count = max(min(lines, 1000), view[3])
        found = None
        if blank_outside(rows, width, height, view):
            for view_top in range(-25, count - view[2] + 1):
                if matches(rows, width, cells, flags, view, view_top):
                    found = view_top
                    break
        if found is None:
            print('FAIL: %s follows no view top of the art' % path)
            ok = False
        else:
            print('%s %dx%d %d' % (path, width, height, found))
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main(sys.argv))
