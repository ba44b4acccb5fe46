#!/usr/bin/env python3
"""VELMORA on the board in a ZIP pack, end to end, headless: the same key
scripts run in a folder of art and in a pack of the same files (made with
Python's zipfile) must give the same snapshots, cell for cell, but for the
path line, which names the pack. Also: "velmora PACK.ZIP/MEMBER" selects
the member, a drive mapped to a pack, and a hostile pack (make_packs.py)
that lists what it can and ends with a run-time error on a refused member.

Usage: check_velmora_packs.py VELMORA MAKE_PACKS
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile
import zipfile

VELMORA, MAKE_PACKS = os.path.abspath(sys.argv[1]), sys.argv[2]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def sauce(title, author):
    record = b"SAUCE00" + title.ljust(35, b"\0")[:35] + author.ljust(20, b"\0")[:20]
    return record.ljust(128, b"\0")


ART = {
    "1FIRST.ANS": b"\x1b[1;35mfirst\r\n" + b"".join(b"L%04d\r\n" % k for k in range(1, 60))
    + sauce(b"First piece", b"Tester"),
    "Long Name Piece.ans": b"\x1b[44;33m" + b"\xdb\xb2\xb1\xb0" * 300 + sauce(b"Blocks", b"Packer"),
    "NOTES.TXT": b"@X1Fplain @X4Ecodes\r\n" * 30,
    "FILE_ID.DIZ": b"the pack\r\n",
    "Sub Folder/INNER.ANS": b"\x1b[32minner\r\n",
}


def make_work():
    """A work folder whose name fits 8.3, so that it is its own short name and
    the path line is the same in every run. An alias such as VELMOR~1 depends
    on the other folders of the temporary folder, which parallel tests make
    and remove between two runs."""
    while True:
        work = os.path.join(tempfile.gettempdir(), "vp%06x" % random.getrandbits(24))
        try:
            os.mkdir(work)
            return work
        except FileExistsError:
            continue


def make_art(work):
    folder, packs = os.path.join(work, "art"), os.path.join(work, "packs")
    os.makedirs(os.path.join(folder, "Sub Folder"))
    os.makedirs(packs)
    with zipfile.ZipFile(os.path.join(packs, "ART.ZIP"), "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in ART.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
            z.writestr(name, data)  # the folder is implied by its member's path


def run(cwd, keys, args=(), board=""):
    """Runs VELMORA; returns stdout, exit code and the snapshots in order:
    a text screen's cells, a graphics screen's PNG."""
    snaps = tempfile.mkdtemp(prefix="velmora_snaps_")
    env = dict(os.environ, PCBOARD="display=none %s keys=%s snap=%s" % (board, keys, snaps))
    done = subprocess.run([VELMORA, *args], cwd=cwd, env=env, capture_output=True, timeout=120)
    screens = []
    for name in sorted(n for n in os.listdir(snaps) if n[0].isdigit() and n.endswith(".png")):
        cells = os.path.join(snaps, name[:-4] + ".cells")
        with open(cells if os.path.exists(cells) else os.path.join(snaps, name), "rb") as f:
            screens.append(f.read())
    shutil.rmtree(snaps)
    return done.stdout, done.returncode, screens


def row(cells, number, column=1, length=80):
    start = ((number - 1) * 80 + column - 1) * 2
    return bytes(cells[start:start + 2 * length:2]).decode("cp437")


def same_screens(folder_run, pack_run, what):
    """Every snapshot equal, but the path line, which names the pack."""
    (out, code, folder_cells), (pack_out, pack_code, pack_cells) = folder_run, pack_run
    check(code == 0 and pack_code == 0 and out == pack_out, "%s: exit %d %d" % (what, code, pack_code))
    check(len(folder_cells) == len(pack_cells) > 0,
          "%s: %d and %d snapshots" % (what, len(folder_cells), len(pack_cells)))
    for k, (a, b) in enumerate(zip(folder_cells, pack_cells)):
        path = row(a, 1).strip() if len(a) == 4000 else ""
        if "\\ART" in path:
            check(row(b, 1).strip() == path.replace("\\ART", "\\PACKS\\ART.ZIP", 1),
                  "%s: path line %d: %r %r" % (what, k + 1, path, row(b, 1).strip()))
            a, b = a[160:], b[160:]
        check(a == b, "%s: snapshot %d differs" % (what, k + 1))


def main():
    work = make_work()
    try:
        make_art(work)
        # The list with its SAUCE columns, two views scrolled, a sub-folder
        # entered and left, in the folder and in the pack.
        scripts = [
            "down down down down down enter ~5 +pgdn ~10 -pgdn +esc ~15 -esc "
            "down enter ~5 +end ~10 -end +esc ~15 -esc esc",
            "down down down enter down down down enter ~5 +esc ~15 -esc up enter + end enter "
            "~5 +esc ~15 -esc esc",
        ]
        for keys in scripts:
            folder = run(work, keys, ["art"])
            pack = run(work, keys, ["packs/ART.ZIP"])
            same_screens(folder, pack, keys[:30])
        first = pack[2][0]
        names = [row(first, r, 10, 12).rstrip() for r in range(11, 18)]
        check(names == ["[-C-]", ".", "..", "SUBFOL~1", "1FIRST.ANS", "LONGNA~1.ANS", "NOTES.TXT"],
              "list in the pack: %r" % names)

        # A member named on the command line is selected in its folder.
        out, code, cells = run(work, "esc", ["packs/ART.ZIP/Sub Folder/INNER.ANS"])
        check(code == 0 and row(cells[0], 14, 10, 9) == "INNER.ANS"
              and cells[0][((14 - 1) * 80 + 9) * 2 + 1] == 0x0D,
              "velmora PACK/MEMBER: %d %r" % (code, row(cells[0], 14, 10, 12)))

        # A drive mapped to the pack lists its top as a drive's root.
        folder = run(work, "down enter down down down enter ~5 +esc ~15 -esc esc", [],
                     "drive=D:" + os.path.join(work, "art"))
        pack = run(work, "down enter down down down enter ~5 +esc ~15 -esc esc", [],
                   "drive=D:" + os.path.join(work, "packs", "ART.ZIP"))
        same_screens(folder, pack, "drive D:")

        # A hostile pack lists what it can; the encrypted member's SAUCE
        # columns stay blank and choosing it ends with access denied.
        bad = os.path.join(work, "bad")
        os.makedirs(bad)
        subprocess.run(["python3", MAKE_PACKS, bad], check=True)
        out, code, cells = run(work, "end up enter esc", ["bad/pack.zip"])
        names = [row(cells[0], r, 10, 12).rstrip() for r in range(11, 21)]
        check(names == ["[-C-]", ".", "..", "GROUP", "CAF__~1.TXT", "LAST.TXT", "LONGPI~1.ANS",
                        "R__SUM~1.TXT", "SECRET.TXT", "TWIN.ANS"], "hostile pack's list: %r" % names)
        check(code == 5 and out.startswith(b"Runtime error 005 at 0000:"),
              "encrypted member chosen: %d %r" % (code, out))
        for junk in ("bad/junk.zip", "bad/empty.zip", "bad/truncated.zip"):
            out, code, cells = run(work, "esc", [junk])
            check(code == 0 and row(cells[0], 12, 10, 1) == ".", "%s: %d %r" % (junk, code, out))
    finally:
        shutil.rmtree(work)
    if failures:
        sys.exit(1)
    print("velmora packs: all cases pass")


main()
