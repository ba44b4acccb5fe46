#!/usr/bin/env python3
"""VELMORA on the board end to end, headless, with key scripts and snapshots:
the list and browser, a view scrolled with held keys, the browser coming back
with the same entry selected and no path line, keys typed during a view not
reaching the browser, a directory entered and left, the exit lines and exit
code, a file that vanishes between listing and viewing, a file whose read
would wait, the folder or file named on the command line, and a view that
blinks as a VGA does.

Usage: check_velmora.py VELMORA TITLE_CELLS
"""
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

VELMORA, TITLE = os.path.abspath(sys.argv[1]), sys.argv[2]
EXIT_LINES = (b"\xfe Velmora ANSI Viewer v. 1.0\n"
              b"\xfe Written for the art scene by the VELMORA team; share freely\n")
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def sauce(title, author):
    record = b"SAUCE00" + title.ljust(35, b"\0")[:35] + author.ljust(20, b"\0")[:20]
    return record.ljust(128, b"\0")


def numbered_lines(n):
    return b"".join(b"L%04d\r\n" % k for k in range(1, n + 1))


def make_art(root):
    os.makedirs(os.path.join(root, "SUB"))
    files = {
        "1FIRST.ANS": b"\x1b[1;35mfirst\r\n" + numbered_lines(30) + sauce(b"First piece", b"Tester"),
        "EMPTY.TXT": b"",
        "GONE.TXT": b"soon gone\r\n",
        "LONG.ANS": numbered_lines(1200),
        "SUB/INNER.TXT": b"inner\r\n",
    }
    for name, data in files.items():
        with open(os.path.join(root, name), "wb") as f:
            f.write(data)


class Screen:
    """A text screen of 80x25 cells from a snapshot's .cells file."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.cells = f.read()

    def text(self, row, column=1, length=80):
        start = ((row - 1) * 80 + column - 1) * 2
        return bytes(self.cells[start:start + 2 * length:2]).decode("cp437")

    def attribute(self, row, column):
        return self.cells[((row - 1) * 80 + column - 1) * 2 + 1]


def release(gate, process):
    """Reads the FIFO gate to its end, letting the board's snapshot through;
    gives up when the program ends without opening it."""
    fd = os.open(gate, os.O_RDONLY | os.O_NONBLOCK)
    try:
        seen = False
        while True:
            ready, _, _ = select.select([fd], [], [], 0.05)
            if ready:
                chunk = os.read(fd, 65536)
                if chunk:
                    seen = True
                    continue
                if seen:
                    break  # the board wrote the snapshot and closed it
                time.sleep(0.01)  # no writer yet
            if process.poll() is not None:
                break
    finally:
        os.close(fd)


def run(folder, keys, watch=None, board="", timeout=120, args=()):
    """Runs VELMORA in folder; watch (snapshot number, action) acts once that
    snapshot is written and before the program goes on past the next one:
    the next snapshot's PNG is a FIFO, whose opening holds the board until
    the action is done and this side reads it. Returns stdout, exit code and
    the snapshot folder."""
    snaps = tempfile.mkdtemp(dir=folder + "/..")
    if watch:
        number, action = watch
        gate = os.path.join(snaps, "%04d.png" % (number + 1))
        os.mkfifo(gate)
    env = dict(os.environ, PCBOARD="display=none %s keys=%s snap=%s" % (board, keys, snaps))
    process = subprocess.Popen([VELMORA, *args], cwd=folder, env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if watch:
        target = os.path.join(snaps, "%04d.cells" % number)
        deadline = time.time() + 60
        while not os.path.exists(target) and process.poll() is None and time.time() < deadline:
            time.sleep(0.02)
        action()
        release(gate, process)
    try:
        out, err = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.communicate()
        raise
    return out, process.returncode, snaps, err


def snap(snaps, number):
    return Screen(os.path.join(snaps, "%04d.cells" % number))


def last_snap(snaps):
    """The last snapshot before the exit: the browser's screen before the last key."""
    numbered = sorted(n for n in os.listdir(snaps) if n[0].isdigit() and n.endswith(".cells"))
    return Screen(os.path.join(snaps, numbered[-1]))


def rgb_rows(png):
    """A 640x400 snapshot's pixels as rows of RGB bytes (ImageMagick)."""
    raw = subprocess.check_output(["convert", png, "-depth", "8", "rgb:-"])
    return [raw[y * 640 * 3:(y + 1) * 640 * 3] for y in range(400)]


def cells_apart(a, b):
    """The (row, column) text cells of 8x16 pixels in which two screens differ."""
    return sorted({(y // 16, x // 24) for y in range(400) for x in range(0, 640 * 3, 3)
                   if a[y][x:x + 3] != b[y][x:x + 3]})


def check_blinking_view(work):
    """The view of a piece with blinking cells, snapshot every 16 frames of
    board time: the blink's two phases alternate, apart in exactly those
    cells (BLINKING and the two blocks; steady stays)."""
    folder = os.path.join(work, "blink")
    os.makedirs(folder)
    with open(os.path.join(folder, "BLINK.ANS"), "wb") as f:
        f.write(b"\x1b[5;33;44mBLINKING\x1b[0m steady \x1b[5m\xdb\xdb\x1b[0m\r\n")
    out, code, snaps, err = run(folder, "end enter ~70 +esc ~15 -esc esc", board="snapevery=16")
    views = sorted(n[:-6] for n in os.listdir(snaps) if n[0].isdigit() and n.endswith(".cells")
                   and Screen(os.path.join(snaps, n)).text(1, 1, 8) == "BLINKING")
    screens = [rgb_rows(os.path.join(snaps, n + ".png")) for n in views[:3]]
    blinking = [(0, x) for x in range(8)] + [(0, 16), (0, 17)]
    check(code == 0 and len(screens) == 3, "blinking view: %d snapshots of the view" % len(screens))
    if len(screens) == 3:
        check(cells_apart(screens[0], screens[1]) == blinking and screens[0] == screens[2],
              "blinking view: phases apart in %r" % cells_apart(screens[0], screens[1]))


def main():
    work = tempfile.mkdtemp(prefix="velmora_e2e_")
    try:
        art = os.path.join(work, "art")
        os.makedirs(art)
        make_art(art)
        with open(TITLE, "rb") as f:
            title = f.read()
        title_row_1 = bytes(title[0:160:2]).decode("cp437")

        # The list, a view of LONG.ANS (the last entry) scrolled by held keys,
        # back to the browser, Esc: the exit lines and exit code 0.
        # Snapshots come before each key token, showing the screen the token
        # finds; pauses let each step settle, as the board's frames and the
        # view's passes need not keep in step on a busy machine. A view ends
        # on Esc held for a few frames.
        out, code, snaps, err = run(art, "end enter +end ~15 -end ~15 +home ~15 -home ~15 "
                                         "+down ~20 -down ~15 +esc ~15 -esc esc")
        check(code == 0, "browse and view: exit code %d (%s)" % (code, err))
        check(out == EXIT_LINES, "exit lines: %r" % out)
        first = snap(snaps, 1)
        check(first.text(1).strip().endswith("\\ART"), "path line: %r" % first.text(1))
        names = [first.text(row, 10, 12).rstrip() for row in range(11, 19)]
        check(names == ["[-C-]", ".", "..", "SUB", "1FIRST.ANS", "EMPTY.TXT", "GONE.TXT",
                        "LONG.ANS"], "list order: %r" % names)
        check(first.text(15, 32, 16) == "First piece\0\0\0\0\0"
              and first.text(15, 54, 14) == "Tester" + "\0" * 8,
              "SAUCE columns: %r %r" % (first.text(15, 32, 16), first.text(15, 54, 14)))
        check(first.attribute(11, 10) == 0x0D and first.attribute(12, 10) == 0x08,
              "selection colours")
        check(first.text(24, 30, 20) == "Video Mode : Text   ", "mode line")
        shown = {n: snap(snaps, n).text(1, 1, 5) for n in (3, 5, 7)}
        check(shown == {3: "L0001", 5: "L0976", 7: "L0001"}, "view top lines: %r" % shown)
        check(snap(snaps, 5).text(25, 1, 5) == "L1000", "End shows line 1000 last")
        moved = int(snap(snaps, 9).text(1, 2, 4)) - 1
        check(1 <= moved <= 21, "Down held for 21 frames moved %d lines" % moved)
        back = last_snap(snaps)
        check(back.text(1) == title_row_1, "no path line after a view")
        check(back.text(18, 10, 8) == "LONG.ANS" and back.attribute(18, 10) == 0x0D,
              "the same entry selected after a view")

        # A key typed during the view (P, which the browser takes as Down)
        # does not reach the browser.
        out, code, snaps, err = run(art, "down down down down enter P ~3 +esc ~15 -esc esc")
        back = last_snap(snaps)
        check(code == 0 and back.attribute(15, 10) == 0x0D and back.attribute(16, 10) == 0x08,
              "keys typed during a view stay out of the browser (%d)" % code)

        # Into SUB and back through "..".
        out, code, snaps, err = run(art, "down down down enter down down enter esc")
        inside = snap(snaps, 5)
        check(inside.text(1).strip().endswith("\\ART\\SUB"), "path in SUB: %r" % inside.text(1))
        check([inside.text(r, 10, 9).rstrip() for r in range(11, 15)]
              == ["[-C-]", ".", "..", "INNER.TXT"], "list in SUB")
        check(snap(snaps, 8).text(1).strip().endswith("\\ART"), "back from SUB")
        check(code == 0 and out == EXIT_LINES, "exit after SUB: %d %r" % (code, out))

        # A drive mapped to SUB: Enter on it lists its root (no "." or "..").
        out, code, snaps, err = run(art, "down enter esc", board="drive=D:" + art + "/SUB")
        root = snap(snaps, 3)
        check(root.text(1, 39, 3) == "D:\\" and
              [root.text(r, 10, 9).rstrip() for r in range(11, 14)] == ["[-C-]", "[-D-]", "INNER.TXT"],
              "drive D: entered: %r" % root.text(1))

        # On the host "velmora FOLDER" starts in that folder, "velmora FILE"
        # in the file's folder with the file selected (shown as End would
        # show it); anything else is a usage error.
        out, code, snaps, err = run(work, "esc", args=["art"])
        check(code == 0 and out == EXIT_LINES and snap(snaps, 1).text(1).strip().endswith("\\ART"),
              "velmora FOLDER: %d %r %r" % (code, err, snap(snaps, 1).text(1)))
        many = os.path.join(work, "many")
        os.makedirs(many)
        for k in range(1, 16):
            open(os.path.join(many, "Piece %02d.txt" % k), "wb").close()
        for args, row, name in ((["art/LONG.ANS"], 18, "LONG.ANS"),
                                (["--", "many/Piece 15.txt"], 22, "PIECE1~6.TXT")):
            out, code, snaps, err = run(work, "esc", args=args)
            first = snap(snaps, 1)
            check(code == 0 and first.text(row, 10, 12).rstrip() == name
                  and first.attribute(row, 10) == 0x0D,
                  "velmora %s selects it: %d %r" % (args[-1], code, first.text(row, 10, 12)))
        # A name carrying terminal commands is told escaped.
        for args in (["--bogus"], ["nosuch.ans"], ["art", "art"], ["-\x1b]0;T\x07"]):
            out, code, snaps, err = run(work, "esc", args=args)
            check(code == 2 and out == b"" and b"usage: velmora [FOLDER|FILE]" in err
                  and b"\x1b" not in err,
                  "velmora %s: %d %r %r" % (" ".join(args), code, out, err))

        # GONE.TXT vanishes while EMPTY.TXT is viewed: choosing it then gives
        # the run-time error report and its exit code.
        def remove_gone():
            os.remove(os.path.join(art, "GONE.TXT"))
        out, code, snaps, err = run(art, "down down down down down enter +home ~300 -home "
                                         "+esc ~15 -esc down enter esc", watch=(7, remove_gone))
        check(code == 2 and out.startswith(b"Runtime error 002 at 0000:") and out.endswith(b".\n"),
              "vanished file: %d %r" % (code, out))

        # A link to the kernel log, a regular file whose read would wait
        # (root only): Enter on it ends with a run-time error, never hangs.
        if os.access("/proc/kmsg", os.R_OK):
            kernel = os.path.join(work, "kernel")
            os.makedirs(kernel)
            os.symlink("/proc/kmsg", os.path.join(kernel, "KMSG.ANS"))
            try:
                out, code, snaps, err = run(kernel, "end enter esc", timeout=30)
                check(code in (5, 30) and out.startswith(b"Runtime error 0"),
                      "a read that would wait: %d %r" % (code, out))
            except subprocess.TimeoutExpired:
                check(False, "a read that would wait holds the program")

        check_blinking_view(work)
    finally:
        shutil.rmtree(work)
    if failures:
        sys.exit(1)
    print("velmora: all cases pass")


main()
