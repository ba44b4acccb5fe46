#!/usr/bin/env python3
"""The terminal display on a terminal that offers the progressive-enhancement
keyboard protocol, played by this script on a pseudo-terminal: the display
asks, pushes key releases, passes real presses and releases to a keyboard
handler (a key held longer than any synthesized release stays held), pops
the protocol before leaving the alternate screen, and the program's output
reaches the terminal afterwards. Without an answer nothing is pushed.
Usage: term_protocol_test.py DISPLAY_PROBE"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from pty_program import PtyProgram  # noqa: E402

probe = sys.argv[1]
failures = []


def run(answer, keys):
    """Runs the probe's handler mode; answers the keyboard question with
    answer, then sends each (bytes, pause) of keys, reading all the while (a
    full terminal would stop the program). Returns all output."""
    env = dict(os.environ, PCBOARD="display=term", TERM="xterm-256color")
    program = PtyProgram([probe, "handler"], env)
    program.read_for(5, b"\x1b[?u")
    if b"\x1b[?u" not in program.output:
        failures.append("the display never asked about the keyboard protocol")
    program.write(answer)
    program.read_for(0.1)
    for data, pause in keys:
        program.write(data)
        program.read_for(pause)
    program.read_for(5, b"81\r\n")
    os.waitpid(program.pid, 0)
    os.close(program.fd)
    return program.output


PRESS, RELEASE = b";1:1", b";1:3"
keys = [
    (b"\x1b[97u", 0.3), (b"\x1b[97" + RELEASE + b"u", 0.1),  # a tapped
    (b"\x1b[1" + PRESS + b"B", 0.5),                           # Down held half a second
    (b"\x1b[1;1:2B", 0.05), (b"\x1b[1" + RELEASE + b"B", 0.1),
    (b"\x1b[27u", 0.1), (b"\x1b[27" + RELEASE + b"u", 0.1),   # Escape
]
out = run(b"\x1b[?0u\x1b[?62;22c", keys)
if b"\x1b[>11u" not in out:
    failures.append("key releases were not asked for")
if b"codes 1E 9E E0 50 E0 50 E0 D0 01 81" not in out:
    failures.append("handler codes: %r" % out[out.find(b"codes"):][:60])
pop, leave = out.find(b"\x1b[<u"), out.find(b"\x1b[?1049l")
if pop < 0 or leave < 0 or pop > leave:
    failures.append("the protocol was not popped before leaving the alternate screen")

# A terminal that answers only the device attributes: releases are synthesized.
out = run(b"\x1b[?62;22c", [(b"a", 0.4), (b"\x1b", 0.3)])
if b"\x1b[>11u" in out or b"\x1b[<u" in out:
    failures.append("protocol pushed on a terminal that does not offer it")
if b"codes 1E 9E 01 81" not in out:
    failures.append("synthesized releases: %r" % out[out.find(b"codes"):][:60])

for failure in failures:
    print("FAIL:", failure)
print("terminal keyboard protocol: " + ("all checks passed" if not failures else "failed"))
sys.exit(1 if failures else 0)
