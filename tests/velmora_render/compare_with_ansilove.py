#!/usr/bin/env python3
"""Compares the renderer's loaded cells with ansilove's pictures of the same
files, cell by cell: every pixel of a cell in ansilove's picture must be the
cell's foreground or background colour as the loader gives them (palette,
iCE colours, per-cell colours); a solid glyph must show only the foreground
and a blank one only the background; with a font of the file's own every
pixel must match the glyph's bits. The picture's size must be the canvas's.

Only what both programs read alike is compared (see EXCEPTIONS). Needs
ansilove and ImageMagick.
Usage: compare_with_ansilove.py CANVAS_CELLS FILE...
"""
import os
import subprocess
import sys
import tempfile

VGA = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
       0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
SOLID, BLANK = {0xDB}, {0x00, 0x20, 0xFF}

# Where the two programs' rules differ, by file name: what is left out.
EXCEPTIONS = {
    # ansilove cannot write a picture 48000 pixels high.
    "ansi3000.ans": "skip",
    # ansilove takes a SAUCE width below 40; BinaryText's width from its file type.
    "narrow.ans": "skip",
    "sauce80.bin": "skip",
    # ansilove stretches a piece drawn for tall pixels, blending its cells.
    "flags.ans": "skip",
    # ansilove leaves out TundraDraw's last line: the lines both have are
    # compared.
    "tundra.tnd": "lines",
    "pastwidth.tnd": "lines",
    # Cells of 24-bit colours: the picture's size is compared.
    "truecolour.ans": "size",
    # ansilove draws the cells after a sequence with an intermediate byte
    # (ESC[0 q) elsewhere: the picture's size is compared.
    "sequences.ans": "size",
}


def load_cells(tool, path):
    out = subprocess.run([tool, path], capture_output=True, text=True).stdout.splitlines()
    info = {}
    for line in out[:9]:
        key, _, value = line.partition(" ")
        info[key] = value
    rows = [line.split() for line in out[9:]]
    palette = [int(v, 16) for v in info["palette"].split()] or VGA
    height, glyphs = map(int, info["font"].split())
    return {"columns": int(info["columns"]), "lines": int(info["lines"]),
            "ice": info["ice"] == "1", "spacing": int(info["spacing"]),
            "font_name": info["fontname"], "palette": palette, "font_height": height,
            "glyphs": glyphs, "font": bytes.fromhex(info["fontbits"]), "rows": rows}


def load_png(path):
    w, h = map(int, subprocess.check_output(["identify", "-format", "%w %h", path]).split())
    raw = subprocess.check_output(["convert", path, "-depth", "8", "rgb:-"])
    return w, h, raw


def cell_colours(c, token):
    """(character, glyph, foreground, background) of one cell, or None for a
    blinking cell, which renderers show differently."""
    character = int(token[:2], 16)
    if len(token) > 4:
        return character, character, int(token[2:8], 16), int(token[8:14], 16)
    attribute = int(token[2:4], 16)
    if attribute & 0x80 and not c["ice"]:
        return None
    glyph = character
    if c["glyphs"] > 256 and attribute & 0x08:
        glyph += 256
    background = attribute >> 4 if c["ice"] else attribute >> 4 & 7
    return character, glyph, c["palette"][attribute & 15], c["palette"][background]


def check_cell(c, png, x0, y0, cw, ch, cell):
    w, _, raw = png
    character, glyph, fg, bg = cell
    for y in range(ch):
        for x in range(8):
            i = 3 * ((y0 + y) * w + x0 + x)
            pixel = int.from_bytes(raw[i:i + 3], "big")
            if c["font_height"]:
                ink = c["font"][glyph * c["font_height"] + y] >> (7 - x) & 1
                if pixel != (fg if ink else bg):
                    return "pixel %d,%d is %06x" % (x, y, pixel)
            elif pixel not in (fg, bg) or (character in SOLID and pixel != fg) or \
                    (character in BLANK and pixel != bg):
                return "pixel %d,%d is %06x, not %06x on %06x" % (x, y, pixel, fg, bg)
    return None


def compare(tool, path, work):
    name = os.path.basename(path)
    rule = EXCEPTIONS.get(name)
    if rule == "skip":
        return None
    c = load_cells(tool, path)
    png_path = os.path.join(work, name + ".png")
    subprocess.run(["ansilove", "-q", "-S", path, "-o", png_path], capture_output=True)
    png = load_png(png_path)
    cw = 9 if c["spacing"] == 9 else 8
    ch = c["font_height"] or (8 if c["font_name"].startswith("IBM VGA50") else 16)
    problems = []
    lines = min(c["lines"], png[1] // ch) if rule == "lines" else c["lines"]
    if (png[0], png[1] if rule != "lines" else lines * ch) != (c["columns"] * cw, lines * ch):
        problems.append("%s: ansilove %dx%d, cells %dx%d of %dx%d" %
                        (name, png[0], png[1], c["columns"], c["lines"], cw, ch))
        return problems
    if rule == "size":
        return problems
    for y in range(lines):
        for x in range(c["columns"]):
            cell = cell_colours(c, c["rows"][y][x])
            if cell is None:
                continue
            problem = check_cell(c, png, x * cw, y * ch, cw, ch, cell)
            if problem:
                problems.append("%s: line %d column %d (%s): %s" %
                                (name, y + 1, x + 1, c["rows"][y][x], problem))
                break
    return problems


def main():
    tool, files = sys.argv[1], sys.argv[2:]
    problems = []
    with tempfile.TemporaryDirectory() as work:
        for path in files:
            found = compare(tool, path, work)
            verdict = "left out" if found is None else "differs" if found else "agrees"
            print("%s: %s" % (os.path.basename(path), verdict))
            problems += found or []
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
