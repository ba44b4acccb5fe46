#!/usr/bin/env python3
"""A way out during long work, as a user takes it: VELMORA loading an art
file of gigabytes (sparse, so it costs no disk) and a produced PIXOVA program
decoding a picture of 600000 images, each one pixel enlarged to 1024x1024
in the 1280x1024 mode.
Closing the window (on a private Xvfb server) ends either at once with "board:
window closed" and exit code 0; Ctrl-C from a terminal that speaks the
progressive-enhancement keyboard protocol (played on a pseudo-terminal) ends
it by SIGINT with the terminal restored. Escape during a decode stays queued:
the picture is finished, then the key ends the show. The checks wait
generously; the work would last minutes.
Usage: long_work_test.py PIXOVA VELMORA CLOSE_WINDOW. Exit 77 (skip) without
Xvfb, xdotool, ImageMagick or close_window."""
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from pty_program import PtyProgram  # noqa: E402

pixova, velmora, close_window = (os.path.abspath(p) for p in sys.argv[1:4])
for tool in ("Xvfb", "xdotool", "convert"):
    if shutil.which(tool) is None:
        print(tool, "is missing: skipped")
        sys.exit(77)
if not os.access(close_window, os.X_OK):
    print("close_window was not built (no X11): skipped")
    sys.exit(77)

END_WAIT = 20  # seconds a program may take to end; the work takes minutes
failures = []
work = tempfile.mkdtemp(prefix="long-work-")


def long_picture(path, images):
    """A 1x1 logical screen; its images alternate black and white, and the
    last is red. Each is a clear code, its pixel and the end code, 3 bits
    each."""
    table = bytes([0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255])
    data = bytearray(b"GIF89a" + struct.pack("<HHBBB", 1, 1, 0x81, 0, 0) + table)
    for i in range(images):
        colour = 2 if i == images - 1 else i % 2
        codes = 4 | colour << 3 | 5 << 6
        data += b"," + struct.pack("<HHHHBBB", 0, 0, 1, 1, 0, 2, 2) + struct.pack("<H", codes) + b"\0"
    data += b";"
    with open(path, "wb") as f:
        f.write(data)


def keep_mode(program):
    """Sets the container tail's keepmode: the last picture stays on the
    screen at exit, for the exit snapshot."""
    with open(program, "r+b") as f:
        f.seek(-10, os.SEEK_END)
        f.write(struct.pack("<H", 1))


def make_programs():
    """LONG.EXE and SHORT.EXE shown in mode 5 enlarged; BIG.ANS of 20 GB."""
    for name, images in (("LONG", 600000), ("SHORT", 20000)):
        long_picture(os.path.join(work, name + ".GIF"), images)
        subprocess.run([pixova, name + ".GIF", "/mode=5", "/autoscale"], cwd=work,
                       stdout=subprocess.DEVNULL, env=dict(os.environ, PCBOARD="display=none"),
                       check=True)
    keep_mode(os.path.join(work, "SHORT.EXE"))
    os.makedirs(os.path.join(work, "art"))
    with open(os.path.join(work, "art", "BIG.ANS"), "wb") as f:
        f.truncate(20 << 30)


# Each case: the program, its folder and key script (End and Enter open the
# browser's only file), and how long its work has run when the user acts.
CASES = [
    ("velmora loading", [velmora], "art", "keys=end enter", 1.5),
    ("picture decoding", ["./LONG.EXE"], ".", "", 1.5),
]


# ---- The window ------------------------------------------------------------------


def start_xvfb():
    """A private server: Xvfb picks a free display itself and names it once it
    accepts connections, so that tests starting servers at the same moment
    never share one."""
    reading, writing = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(writing), "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp", "-noreset"], pass_fds=(writing,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(writing)
    with os.fdopen(reading) as named:
        number = named.readline().strip()  # empty when the server ended without one
    if not number:
        failures.append("Xvfb did not start")
    os.environ["DISPLAY"] = ":" + number
    return server


def window_of(name):
    for _ in range(200):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.1)
    return None


def run_in_window(command, folder, settings):
    env = dict(os.environ, PCBOARD="display=sdl snap=%s/snap %s" % (work, settings))
    return subprocess.Popen(command, cwd=os.path.join(work, folder), env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def finish(program, name):
    """The program's exit code and output once it ends, or None after END_WAIT."""
    try:
        output, _ = program.communicate(timeout=END_WAIT)
        return program.returncode, output
    except subprocess.TimeoutExpired:
        program.kill()
        program.communicate()
        failures.append("%s: still running %d s after the user asked it to end" % (name, END_WAIT))
        return None, ""


def close_during_work(name, command, folder, settings, delay):
    program = run_in_window(command, folder, settings)
    window = window_of(os.path.basename(command[0]))
    if window is None:
        program.kill()
        failures.append("%s: no window: %s" % (name, program.communicate()[0]))
        return
    time.sleep(delay)
    subprocess.run([close_window, window])
    code, output = finish(program, name + ", window closed")
    if code is not None and (code != 0 or "board: window closed" not in output):
        failures.append("%s, window closed: exit %s, output %r" % (name, code, output))


def escape_during_decode():
    """SHORT.EXE's last image is red: the exit snapshot shows it when the
    decode went on to its end before Escape was taken."""
    program = run_in_window(["./SHORT.EXE"], ".", "")
    window = window_of("SHORT")
    if window is None:
        program.kill()
        failures.append("escape: no window")
        return
    time.sleep(0.3)
    subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "Escape"], capture_output=True)
    code, output = finish(program, "escape during the decode")
    if code is None:
        return
    if code != 0 or "window closed" in output:
        failures.append("escape during the decode: exit %s, output %r" % (code, output))
    elif centre_colour(os.path.join(work, "snap", "exit.png")) != "255,0,0":
        failures.append("escape during the decode: the picture was not finished")


def centre_colour(path):
    """The red, green and blue of a PNG's centre pixel, as ImageMagick reads them."""
    channels = ",".join("%%[fx:int(255*p{640,512}.%s+0.5)]" % c for c in "rgb")
    return subprocess.run(["convert", path, "-format", channels, "info:"],
                          capture_output=True, text=True).stdout


# ---- The terminal ------------------------------------------------------------------

KEYBOARD_QUERY = b"\x1b[?u"
PROTOCOL_ANSWER = b"\x1b[?0u\x1b[?62;22c"
CTRL_C = b"\x1b[99;5u"
POP, LEAVE = b"\x1b[<u", b"\x1b[?1049l"


def ctrl_c_during_work(name, command, folder, settings, delay):
    env = dict(os.environ, PCBOARD="display=term " + settings, TERM="xterm-256color")
    program = PtyProgram(command, env, os.path.join(work, folder))
    program.read_for(5, KEYBOARD_QUERY)
    program.write(PROTOCOL_ANSWER)
    program.read_for(delay)
    program.write(CTRL_C)
    end = time.time() + END_WAIT
    status = None
    while status is None and time.time() < end:
        program.read_for(0.05)
        done, status = os.waitpid(program.pid, os.WNOHANG)
        status = status if done else None
    program.read_for(0.2)
    output = program.output
    if status is None:
        os.kill(program.pid, signal.SIGKILL)
        os.waitpid(program.pid, 0)
        failures.append("%s: still running %d s after Ctrl-C" % (name, END_WAIT))
    elif not os.WIFSIGNALED(status) or os.WTERMSIG(status) != signal.SIGINT:
        failures.append("%s, Ctrl-C: not ended by SIGINT (status %d)" % (name, status))
    elif output.rfind(POP) < 0 or output.rfind(LEAVE) < output.rfind(POP):
        failures.append("%s, Ctrl-C: the terminal was not restored" % name)
    os.close(program.fd)


try:
    make_programs()
    server = start_xvfb()
    try:
        for case in CASES:
            close_during_work(*case)
        escape_during_decode()
    finally:
        server.terminate()
        server.wait()
    for case in CASES:
        ctrl_c_during_work(*case)
finally:
    shutil.rmtree(work, ignore_errors=True)

for failure in failures:
    print("FAIL:", failure)
print("a way out during long work: " + ("all checks passed" if not failures else "failed"))
sys.exit(1 if failures else 0)
