#!/usr/bin/env python3
"""velmora-render end to end on small pieces of its own: a table of files
and options against the picture's size and chosen pixels (the width a
file or -c gives, iCE colours from SAUCE or -i, the ninth column of the
VGA's line characters, fonts, scaling, the stretch), then a batch with a
bad piece, a ZIP pack, and -s; with ansilove installed, the project's
sample pack drawn at ansilove's sizes, in no more PNG bytes, and a piece
in each SAUCE font name ansilove knows at its size. Every picture
must pass pngcheck.
Usage: check_pictures.py VELMORA_RENDER MAKE_ART_FIXTURES MAKE_ART_PACK"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

RENDER, FIXTURES, MAKE_PACK = sys.argv[1], sys.argv[2], sys.argv[3]
failures = []

RED, BRIGHT_RED, GREY, BLACK = (0xAA, 0, 0), (0xFF, 0x55, 0x55), (0xAA, 0xAA, 0xAA), (0, 0, 0)


def sauce(data_type=1, file_type=1, tinfo1=0, flags=0, font=b""):
    """A SAUCE record (no comments) after the 1Ah that ends the art."""
    record = (b"SAUCE00" + b"T".ljust(35) + b"A".ljust(20) + b"G".ljust(20) + b"20240101" +
              struct.pack("<IBBHHHHBB", 0, data_type, file_type, tinfo1, 0, 0, 0, 0, flags) +
              font.ljust(22, b"\0"))
    assert len(record) == 128
    return b"\x1a" + record


def load_png(path):
    """(width, height, rgb bytes): the size from the header, the pixels
    through ImageMagick for pictures its policy lets it read."""
    with open(path, "rb") as f:
        w, h = struct.unpack(">II", f.read(24)[16:24])
    raw = b""
    if h <= 16000:
        raw = subprocess.check_output(["convert", path, "-depth", "8", "rgb:-"])
    return w, h, raw


def pixel(png, x, y):
    w, _, raw = png
    i = 3 * (y * w + x)
    return tuple(raw[i:i + 3])


def render(work, name, data, options):
    path = os.path.join(work, name)
    if data is not None:
        with open(path, "wb") as f:
            f.write(data)
    out = os.path.join(work, "out.png")
    done = subprocess.run([RENDER, *options, path, out], capture_output=True)
    if done.returncode != 0:
        return None, done.stderr.decode()
    if subprocess.run(["pngcheck", "-q", out], capture_output=True).returncode != 0:
        return None, "pngcheck refuses the picture"
    return load_png(out), ""


def ninth_column_follows_eighth(png):
    return all(pixel(png, 8, y) == pixel(png, 7, y) for y in range(png[1]))


def ninth_column_blank(png):
    return all(pixel(png, 8, y) == BLACK for y in range(png[1]))


BLINK = b" \xc4"  # a space, background attribute C (red with the blink bit)
# name, file bytes (None: a generated fixture), options, size, pixel checks
# ((x, y, colour) or a function of the picture)
CASES = [
    ("ansi160.ans", None, [], (1280, 64), []),
    ("ansi160.ans", None, ["-c", "100"], (800, None), []),
    ("ansi3000.ans", None, [], (640, 48000), []),
    ("blink.bin", BLINK, ["-c", "1"], (8, 16), [(0, 0, RED)]),
    ("blink.bin", BLINK, ["-c", "1", "-i"], (8, 16), [(0, 0, BRIGHT_RED)]),
    ("ice.bin", BLINK + sauce(5, 0, 1, 0x01), [], (8, 16), [(7, 15, BRIGHT_RED)]),
    ("line.bin", b"\xc4\x07", ["-c", "1", "-b", "9"], (9, 16), [ninth_column_follows_eighth]),
    ("letter.bin", b"A\x07", ["-c", "1", "-b", "9"], (9, 16), [ninth_column_blank]),
    ("nine.bin", b"A\x07" + sauce(5, 0, 1, 0x04), [], (9, 16), [ninth_column_blank]),
    ("eight.bin", b"A\x07" + sauce(5, 0, 1, 0x04), ["-b", "8"], (8, 16), []),
    ("scaled.bin", BLINK, ["-c", "1", "-R", "3"], (24, 48), [(23, 47, RED)]),
    ("retina.bin", BLINK, ["-c", "1", "-r"], (16, 32), []),
    ("small.bin", BLINK, ["-c", "1", "-f", "80x50"], (8, 8), []),
    ("vga50.ans", b"x" + sauce(1, 1, 80, 0, b"IBM VGA50"), [], (640, 8), []),
    ("ega.ans", b"x" + sauce(1, 1, 80, 0, b"IBM EGA 850"), [], (640, 14), []),
    ("vga25g.ans", b"x\r\ny" + sauce(1, 1, 80, 0, b"IBM VGA25G"), [], (640, 38), []),
    # DBh is a letter (U circumflex) in ISO 8859-1, not a block.
    ("amiga.ans", b"\xdb", ["-f", "Amiga Topaz 2+"], (640, 16), [(0, 15, BLACK)]),
    # 16 rows times 1.35 is 21.6: 21 rows.
    ("stretch.bin", BLINK, ["-c", "1", "-d"], (8, 21), [(0, 20, RED)]),
    ("legacy.ans", b"x" + sauce(1, 1, 80, 0x08), [], (640, 21), []),
    # Options as scripts of text art write them: letters in a row, a value
    # right after its letter, -S, the fonts' short names.
    ("blink.bin", BLINK, ["-iSc1"], (8, 16), [(0, 0, BRIGHT_RED)]),
    ("topaz.ans", b"\xdb", ["-S", "-ftopaz+"], (640, 16), [(0, 15, BLACK)]),
    ("legacy.ans", None, ["--no-stretch"], (640, 16), []),
    ("wide.bin", None, [], (None, None), []),
    ("default.xb", None, [], (None, None), []),
    ("font512.xb", None, [], (None, None), []),
    ("tundra.tnd", None, [], (None, None), []),
    ("artworx.adf", None, [], (None, None), []),
    ("icedraw.idf", None, [], (None, None), []),
    ("codes.pcb", None, [], (None, None), []),
    ("crlf.nfo", None, [], (None, None), []),
    # 24-bit colours drawn in their colours; cells without them in the attribute's.
    ("true.ans", b"\033[1;255;128;0t\xdb\033[0;0;0;255t \033[0m ", [], (640, 16),
     [(0, 0, (255, 128, 0)), (8, 0, (0, 0, 255)), (16, 0, BLACK)]),
    ("lf.ans", b"a\nb\nc", [], (640, 48), []),
    ("w300.ans", b"x" + sauce(1, 1, 300), [], (2400, 16), []),
    ("codes.txt", b"@X1F ", ["-t", "pcb"], (640, 16), [(0, 0, (0, 0, 0xAA))]),
    ("modes.ans", b"\033[31m\xdb\033[0m ", ["-m", "workbench"], (640, 16),
     [(0, 0, BLACK), (8, 0, GREY)]),
    ("modes.ans", None, ["-m", "ced"], (624, 16), [(0, 0, BLACK), (8, 0, GREY)]),
    # ced's page is 78 columns: the piece is read at its own width (or -c)
    # and cut or filled out, never wrapped again.
    ("wide79.ans", b"x" * 79 + b"\r\n\xdb", ["-m", "ced"], (624, 32), [(0, 16, BLACK)]),
    ("modes.ans", None, ["-m", "ced", "-c", "40"], (624, 16), [(400, 0, GREY)]),
    # The modes of the 16 colours that draw ANSI and text leave the other
    # formats as they are; -b and -f leave a font a header fixes.
    ("wide.bin", None, ["-m", "ced"], (1280, 48), []),
    ("blink.bin", BLINK, ["-c", "1", "-m", "workbench"], (8, 16), [(0, 0, RED)]),
    ("default.xb", None, ["-b", "9", "-f", "80x50"], (320, 48), []),
    # A narrower width cuts off what TundraDraw places past it.
    ("pastwidth.tnd", None, ["-c", "40"], (320, 48), []),
]


def check_table(work):
    for name, data, options, size, checks in CASES:
        label = f"{name} {' '.join(options)}"
        png, why = render(work, name, data, options)
        if png is None:
            failures.append(f"{label}: {why}")
            continue
        for want, got, what in zip(size, png[:2], ("width", "height")):
            if want is not None and want != got:
                failures.append(f"{label}: {what} {got}, wanted {want}")
        for check in checks:
            if callable(check) and not check(png):
                failures.append(f"{label}: {check.__name__}")
            elif not callable(check) and pixel(png, check[0], check[1]) != check[2]:
                failures.append(f"{label}: pixel {check[:2]} is {pixel(png, *check[:2])}")


def run(args):
    done = subprocess.run([RENDER, *args], capture_output=True)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


def check_batch(work):
    """A bad piece among good ones: reported, the rest drawn, status 1,
    nothing of the bad one nor any temporary file left."""
    out = os.path.join(work, "batch")
    files = [os.path.join(work, n) for n in ("ansi160.ans", "short.xb", "raw.xb")]
    status, _, err = run(["-o", out, *files])
    made = sorted(os.listdir(out)) if os.path.isdir(out) else []
    if status != 1 or made != ["ansi160.ans.png", "raw.xb.png"]:
        failures.append(f"batch: status {status}, made {made}")
    if err.strip() != f"velmora-render: {files[1]}: file is truncated":
        failures.append(f"batch: messages {err!r}")
    # Two pieces of one name into one folder: the second is refused rather
    # than replacing the first's picture.
    os.mkdir(os.path.join(work, "again"))
    twin = os.path.join(work, "again", "raw.xb")
    shutil.copy(os.path.join(work, "default.xb"), twin)
    status, _, err = run(["-o", out, files[2], twin])
    if status != 3 or "is named twice as an output" not in err:
        failures.append(f"batch: a name twice: status {status}, {err!r}")
    # On a terminal (script(1) gives one) a progress line names each piece,
    # and is cleared at the end.
    if shutil.which("script") is not None:
        command = " ".join([RENDER, "-o", out, files[0], files[2]])
        seen = subprocess.run(["script", "-qec", command, "/dev/null"],
                              capture_output=True).stdout.decode()
        if f"2: {files[2]}" not in seen or not seen.endswith("\r\033[K"):
            failures.append(f"batch: progress on a terminal {seen!r}")


def check_pack(work):
    """A pack with a sub-folder: mirrored in a folder named for the pack,
    under -o DIR (two packs' members never meet) or beside the pack; a
    member path alone straight into DIR."""
    pack = os.path.join(work, "PACK.ZIP")
    with zipfile.ZipFile(pack, "w") as z:
        z.write(os.path.join(work, "ansi160.ans"), "ANSI160.ANS")
        z.write(os.path.join(work, "raw.xb"), "SUB/RAW.XB")
        z.writestr("FILE_ID.DIZ", "a pack\r\n")
        z.writestr("README.EXE", "MZ")
    other = os.path.join(work, "OTHER.ZIP")
    with zipfile.ZipFile(other, "w") as z:
        z.writestr("FILE_ID.DIZ", "another pack\r\n")
    in_pack = ["ANSI160.ANS.png", "FILE_ID.DIZ.png", "SUB", "SUB/RAW.XB.png"]
    for args, folder, wanted in [
            (["-o", os.path.join(work, "p1"), pack, other], "p1",
             ["OTHER", "OTHER/FILE_ID.DIZ.png", "PACK"] + ["PACK/" + n for n in in_pack]),
            (["-o", os.path.join(work, "p2"), pack + "/sub/raw.xb"], "p2", ["RAW.XB.png"]),
            ([pack], "PACK", ["ANSI160.ANS.png", "FILE_ID.DIZ.png", "SUB", "SUB/RAW.XB.png"])]:
        status, _, err = run(args)
        root = os.path.join(work, folder)
        made = sorted(os.path.relpath(os.path.join(d, f), root)
                      for d, dirs, names in os.walk(root) for f in dirs + names)
        if status != 0 or made != wanted:
            failures.append(f"pack {args[-1]}: status {status} {err}, made {made}")
    # --cells names one file: a pack's pieces would write it in turn.
    status, _, err = run(["--cells", os.path.join(work, "c.bin"), pack])
    if status != 2 or os.path.exists(os.path.join(work, "c.bin")):
        failures.append(f"pack with --cells: status {status}, {err!r}")
    # A pack that is not a ZIP archive: one message, status 1.
    broken = os.path.join(work, "BROKEN.ZIP")
    with open(broken, "wb") as f:
        f.write(b"PK\x03\x04 not really")
    status, _, err = run(["-o", os.path.join(work, "p3"), broken])
    if status != 1 or len(err.splitlines()) != 1 or not err.startswith(f"velmora-render: {broken}: "):
        failures.append(f"broken pack: status {status}, messages {err!r}")


def check_sauce(work):
    status, out, _ = run(["-s", os.path.join(work, "flags.ans")])
    for line in ("Title:     Fixture", "Author:    Velmora tests", "Date:      20240131",
                 "Flags:     0Dh: iCE colours on, letter spacing 9 pixels, "
                 "aspect ratio legacy (stretched)", "Font:      IBM VGA50",
                 "  second comment line"):
        if status != 0 or line not in out.splitlines():
            failures.append(f"-s: no line {line!r} in {out!r}")


def check_notes(work):
    """A SAUCE font name not known: the default font and one note, status 0;
    -q leaves the note out. -m transparent marks colour 0 transparent, or
    black where a piece has colours of its own."""
    path = os.path.join(work, "font.ans")
    with open(path, "wb") as f:
        f.write(b"x" + sauce(1, 1, 80, 0, b"Amiga Nonesuch"))
    for options, lines in (([], 1), (["-q"], 0)):
        status, _, err = run([*options, path, os.path.join(work, "font.png")])
        if status != 0 or len(err.splitlines()) != lines or (lines and "not known" not in err):
            failures.append(f"unknown font {options}: status {status}, {err!r}")
    out = os.path.join(work, "clear.png")
    status, _, err = run(["-m", "transparent", path, out])
    with open(out, "rb") as f:
        if status != 0 or b"tRNS" not in f.read():
            failures.append(f"-m transparent: status {status}, no tRNS chunk {err!r}")
    # Colours of a piece's own: black is the transparent one (palette entry
    # 0, or black's samples in the RGB picture of more than 256 colours).
    # -o names one file's picture when it ends in .png.
    many = b"".join(b"\033[1;%d;%d;0tA" % (i % 256, i // 256) for i in range(300))
    for name, data, transparency in (
            ("tundra.tnd", None, b"tRNS\x00"),
            ("true.ans", b"\033[1;255;128;0tA", b"tRNS\x00"),
            ("many.ans", many, b"tRNS" + bytes(6))):
        if data is not None:
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
        status, _, err = run(["-m", "transparent", os.path.join(work, name), "-o", out])
        with open(out, "rb") as f:
            png = f.read()
        plte = png.find(b"PLTE")
        if (status != 0 or transparency not in png or
                (plte >= 0 and png[plte + 4:plte + 7] != bytes(3))):
            failures.append(f"-m transparent {name}: status {status}, {err!r}")


def cell_colour_sets(png):
    """The set of colours in each 8x16 cell, cell by cell."""
    w, h, raw = png
    sets = []
    for top in range(0, h, 16):
        row_sets = [set() for _ in range(w // 8)]
        for y in range(top, top + 16):
            line = raw[3 * w * y:3 * w * (y + 1)]
            for x in range(0, 3 * w, 3):
                row_sets[x // 24].add(line[x:x + 3])
        sets.extend(row_sets)
    return sets


def cells_coloured_apart(a, b):
    return sum(1 for x, y in zip(cell_colour_sets(a), cell_colour_sets(b)) if x != y)


def check_against_ansilove(work):
    """The sample pack, one batch of ours against ansilove file by file:
    equal picture sizes, the same colours in every cell (the glyphs' pixels
    differ: the fonts are not the same), and our pictures no larger in
    total. ANSI pieces only: ansilove draws PCBoard's at-sign codes of plain
    text as text; -i, as ansilove draws the blink bit bright;
    --no-sauce-text, as ansilove writes the pixels alone."""
    if shutil.which("ansilove") is None:
        return
    pack, ours = os.path.join(work, "sample"), os.path.join(work, "sample_ours")
    subprocess.run([MAKE_PACK, pack], check=True, capture_output=True)
    status, _, err = run(["-i", "--no-sauce-text", "-o", ours, pack])
    if status != 0:
        failures.append(f"sample pack: status {status} {err}")
        return
    our_bytes = their_bytes = 0
    for folder, _, names in os.walk(pack):
        for name in (n for n in names if n.upper().endswith(".ANS")):
            relative = os.path.relpath(os.path.join(folder, name), pack)
            theirs = os.path.join(work, "theirs.png")
            subprocess.run(["ansilove", "-q", "-i", os.path.join(pack, relative), "-o", theirs],
                           check=True, capture_output=True)
            mine = os.path.join(ours, relative + ".png")
            a, b = load_png(mine), load_png(theirs)
            if a[:2] != b[:2]:
                failures.append(f"sample {relative}: {a[:2]}, ansilove {b[:2]}")
            elif cells_coloured_apart(a, b):
                failures.append(f"sample {relative}: {cells_coloured_apart(a, b)} cells' colours "
                                "differ from ansilove's")
            our_bytes += os.path.getsize(mine)
            their_bytes += os.path.getsize(theirs)
    if our_bytes > their_bytes:
        failures.append(f"sample pack: {our_bytes} PNG bytes, ansilove {their_bytes}")


def check_fonts_against_ansilove(work):
    """A small piece in each SAUCE font name ansilove draws (the Amiga
    fonts, the VGA's): the same picture size as ansilove -S."""
    if shutil.which("ansilove") is None:
        return
    names = [b"IBM VGA", b"IBM VGA50", b"Amiga Topaz 1", b"Amiga Topaz 1+", b"Amiga Topaz 2",
             b"Amiga Topaz 2+", b"Amiga P0T-NOoDLE", b"Amiga MicroKnight",
             b"Amiga MicroKnight+", b"Amiga mOsOul"]
    for name in names:
        path = os.path.join(work, "font_size.ans")
        with open(path, "wb") as f:
            f.write(b"\xa9 Amiga\r\n/|\\_\r\nthree" + sauce(1, 1, 80, 0, name))
        ours, theirs = os.path.join(work, "ours.png"), os.path.join(work, "theirs.png")
        status, _, err = run([path, ours])
        subprocess.run(["ansilove", "-q", "-S", path, "-o", theirs], check=True,
                       capture_output=True)
        if status != 0 or err or load_png(ours)[:2] != load_png(theirs)[:2]:
            failures.append(f"font {name.decode()}: status {status} {err!r}, "
                            f"{load_png(ours)[:2]}, ansilove {load_png(theirs)[:2]}")


with tempfile.TemporaryDirectory() as work:
    subprocess.run([FIXTURES, work], check=True, capture_output=True)
    check_table(work)
    check_batch(work)
    check_pack(work)
    check_sauce(work)
    check_notes(work)
    check_against_ansilove(work)
    check_fonts_against_ansilove(work)
for failure in failures:
    print("FAIL:", failure)
print("velmora-render pictures:", "all cases pass" if not failures else f"{len(failures)} failures")
sys.exit(1 if failures else 0)
