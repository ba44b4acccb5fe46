#!/usr/bin/env python3
"""velmora-render on inputs made to mislead it: folders whose links loop or
lead out (one picture for the one piece, nothing written outside the folder
or -o DIR), names carrying terminal commands (escaped in every message and
the progress line, which never wraps), the longest legal name, a pack's
member drawn to a named picture, -s of several files, and -o DIR left
unmade when nothing is drawn.
Usage: check_untrusted_inputs.py VELMORA_RENDER"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

RENDER = sys.argv[1]
PIECE = b"\x1b[31mA\r\n"
HANG_GUARD = 60  # seconds: a run still going then would not end
failures = []


def run(args, cwd=None):
    try:
        done = subprocess.run([RENDER, *args], capture_output=True, cwd=cwd, timeout=HANG_GUARD)
    except subprocess.TimeoutExpired:
        return None, b"", b"still running"
    return done.returncode, done.stdout, done.stderr


def files_under(root):
    return sorted(os.path.relpath(os.path.join(d, n), root)
                  for d, dirs, names in os.walk(root) for n in dirs + names)


def write(path, data=PIECE):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def check_links(work):
    """A folder with one piece and two links to itself; a folder with a
    link to a folder outside and to a file outside; a folder with a link to
    nothing; an -o DIR whose sub-folder is a link out."""
    loop = os.path.join(work, "loop")
    write(os.path.join(loop, "ONE.ANS"))
    os.symlink(".", os.path.join(loop, "a"))
    os.symlink(".", os.path.join(loop, "b"))
    out = os.path.join(work, "loop_out")
    for args, root, wanted in (([loop], loop, ["ONE.ANS", "ONE.ANS.png", "a", "b"]),
                               (["-o", out, loop], out, ["ONE.ANS.png"])):
        status, _, err = run(args)
        if status != 0 or files_under(root) != wanted:
            failures.append(f"links to '.': {args}: status {status} {err!r}, "
                            f"{len(files_under(root))} entries")
    elsewhere, given = os.path.join(work, "elsewhere"), os.path.join(work, "given")
    write(os.path.join(elsewhere, "readme.txt"))
    write(os.path.join(elsewhere, "linked.ans"))
    write(os.path.join(given, "OWN.ANS"))
    os.symlink("../elsewhere", os.path.join(given, "out"))
    os.symlink("../elsewhere/linked.ans", os.path.join(given, "FILE.ANS"))
    status, _, err = run([given])
    if (status != 0 or files_under(elsewhere) != ["linked.ans", "readme.txt"] or
            files_under(given) != ["FILE.ANS", "FILE.ANS.png", "OWN.ANS", "OWN.ANS.png", "out"]):
        failures.append(f"link out of the folder: status {status} {err!r}, "
                        f"{files_under(given)} {files_under(elsewhere)}")
    # A link to nothing among the pieces: named, the others drawn, status 1.
    broken = os.path.join(work, "broken")
    write(os.path.join(broken, "A.ANS"))
    write(os.path.join(broken, "C.ANS"))
    os.symlink("GONE.ANS", os.path.join(broken, "B.ANS"))
    status, _, err = run([broken])
    if (status != 1 or files_under(broken) != ["A.ANS", "A.ANS.png", "B.ANS", "C.ANS",
                                               "C.ANS.png"] or
            err.decode() != f"velmora-render: {broken}/B.ANS: a link to nothing "
                            "(its target does not exist); not drawn\n"):
        failures.append(f"a link to nothing: status {status} {err!r}, {files_under(broken)}")
    # -o DIR's sub-folder SUB is a link out: SUB/X.ANS is refused there.
    tree, target = os.path.join(work, "tree"), os.path.join(work, "target")
    write(os.path.join(tree, "SUB", "X.ANS"))
    write(os.path.join(tree, "TOP.ANS"))
    os.makedirs(target)
    os.symlink("../elsewhere", os.path.join(target, "SUB"))
    status, _, err = run(["-o", target, tree])
    if (status != 3 or files_under(elsewhere) != ["linked.ans", "readme.txt"] or
            "lies in a folder that is a link" not in err.decode() or
            not os.path.exists(os.path.join(target, "TOP.ANS.png"))):
        failures.append(f"-o DIR with a link out: status {status} {err!r}, {files_under(elsewhere)}")


TITLE = "\x1b]0;owned\x07"
CLIPBOARD = "\x1b]52;c;SGVsbG8=\x07"
CLEAR = "\x1b[2J\x1b[31m"


def raw_controls(text):
    """Control bytes other than a line end; the progress line's own
    carriage return and erase are taken out first."""
    return re.sub(rb"[^\x00-\x1f\x7f]|\r\x1b\[K|\r?\n", b"", text)


def check_names(work):
    """Names with terminal commands in them: every message escapes them."""
    folder = os.path.join(work, "names")
    bad = os.path.join(folder, f"{TITLE}{CLEAR}.xb")
    write(bad, b"XBIN\x1a")  # too short: an error naming the file
    cases = [
        ("failing piece", [bad, os.path.join(work, "x.png")], 1),
        ("missing file", [os.path.join(work, f"{CLIPBOARD}.ans")], 1),
        ("unknown option", [f"-{TITLE}", bad], 2),
        ("-o batch", ["-o", os.path.join(work, "names_out"), folder], 1),
    ]
    for what, args, wanted in cases:
        status, _, err = run([a.encode() for a in args])
        if status != wanted or raw_controls(err) or b"\\x1b]" not in err:
            failures.append(f"{what}: status {status}, messages {err!r}")
    status, out, _ = run(["-s", bad, os.path.join(work, "loop", "ONE.ANS")])
    if status != 1 or raw_controls(out):
        failures.append(f"-s names: status {status}, {out!r}")


def check_progress(work):
    """On a terminal 40 columns wide (script(1) gives one), each progress
    line holds at most 39 columns and no command but its own."""
    if shutil.which("script") is None:
        return
    folder = os.path.join(work, "progress")
    write(os.path.join(folder, f"{CLIPBOARD}.ANS"))
    write(os.path.join(folder, "a very long name that would wrap on a narrow terminal.ANS"))
    command = f"stty cols 40; '{RENDER}' -o '{work}/progress_out' '{folder}'"
    seen = subprocess.run(["script", "-qec", command, "/dev/null"], capture_output=True,
                          timeout=HANG_GUARD).stdout
    lines = [line for line in seen.split(b"\r\x1b[K") if line.strip()]
    if len(lines) != 2 or raw_controls(seen) or any(len(line.decode()) > 39 for line in lines):
        failures.append(f"progress on a terminal: {seen!r}")


def check_outputs(work):
    """The longest legal name; PACK.ZIP/MEMBER OUT.png; -s A B; -o NEWDIR
    with every input failing."""
    long_name = os.path.join(work, "l" * 247 + ".ans")  # its picture's name is 255 bytes
    write(long_name)
    status, _, err = run([long_name])
    if status != 0 or not os.path.exists(long_name + ".png"):
        failures.append(f"251-byte name: status {status}, {err!r}")
    pack = os.path.join(work, "PACK.ZIP")
    with zipfile.ZipFile(pack, "w") as z:
        z.writestr("SUB/X.ANS", PIECE)
    named = os.path.join(work, "member.png")
    status, _, err = run([pack + "/SUB/X.ANS", named])
    if status != 0 or not os.path.exists(named) or os.path.exists(os.path.join(work, "PACK")):
        failures.append(f"PACK.ZIP/MEMBER OUT.png: status {status}, {err!r}")
    record = b"\x1aSAUCE00" + b"Second".ljust(35) + bytes(86)
    write(os.path.join(work, "first.ans"))
    write(os.path.join(work, "second.ans"), PIECE + record)
    status, out, err = run(["-s", os.path.join(work, "first.ans"), os.path.join(work, "second.ans")])
    if status != 0 or b"no SAUCE record" not in out or b"Second" not in out:
        failures.append(f"-s A B: status {status}, {out!r} {err!r}")
    new = os.path.join(work, "never_made")
    status, _, err = run(["-o", new, os.path.join(work, "nosuch.ans"),
                          os.path.join(work, "names")])
    if status != 1 or os.path.exists(new):
        failures.append(f"-o NEWDIR when nothing is drawn: status {status}, made it: "
                        f"{os.path.exists(new)}")


with tempfile.TemporaryDirectory() as work:
    check_links(work)
    check_names(work)
    check_progress(work)
    check_outputs(work)
for failure in failures:
    print("FAIL:", failure)
print("velmora-render untrusted inputs:", "all cases pass" if not failures
      else f"{len(failures)} failures")
sys.exit(1 if failures else 0)
