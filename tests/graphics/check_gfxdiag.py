#!/usr/bin/env python3
"""Checks a GFXDIAG memory dump against the pattern its info file describes:
pixel (x, y) at y * pitch + x, zero everywhere else on the screen's span of
memory. With a second info and dump (the host board's), both must agree on
the screen and on every byte of that span.

Usage: check_gfxdiag.py INFO DUMP [OTHER_INFO OTHER_DUMP]
"""
import sys

WINDOW = 0x10000


def read_info(path):
    words = open(path).read().split()
    return {words[i]: words[i + 1] for i in range(0, len(words) - 1, 2)}


def pattern(x, y):
    return 1 + (x + 3 * y + 5 * (x >> 8)) % 255


def expected_span(info):
    mode = int(info["mode"])
    width, height, pitch = (int(info[k]) for k in ("width", "height", "pitch"))
    span = bytearray(height * pitch)
    if mode >= 0:
        for y in range(height):
            row = bytes(pattern(x, y) for x in range(width))
            span[y * pitch:y * pitch + width] = row
    # Without bank switching only the first window can be reached.
    if info["window"] == "0":
        span = span[:WINDOW]
    return span


def first_difference(a, b):
    for i, (p, q) in enumerate(zip(a, b)):
        if p != q:
            return i
    return min(len(a), len(b)) if len(a) != len(b) else -1


def main(args):
    if len(args) not in (2, 4):
        print(__doc__, file=sys.stderr)
        return 2
    info = read_info(args[0])
    dump = open(args[1], "rb").read()
    span = expected_span(info)
    problems = []
    at = first_difference(span, dump[:len(span)])
    if at >= 0:
        wrong = sum(1 for p, q in zip(span, dump) if p != q)
        problems.append(f"{wrong} bytes differ from the pattern, first at {at:#x}")
    if len(args) == 4:
        other = read_info(args[2])
        for key in ("mode", "width", "height", "pitch", "result", "memory", "granularity",
                    "window"):
            if info.get(key) != other.get(key):
                problems.append(f"{key}: {info.get(key)} here, {other.get(key)} on the other")
        other_dump = open(args[3], "rb").read()
        at = first_difference(dump[:len(span)], other_dump[:len(span)])
        if at >= 0:
            problems.append(f"the dumps differ, first at {at:#x}")
    for problem in problems:
        print(f"FAIL {args[1]}: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
