#!/usr/bin/env python3
"""velmora-render on hostile packs (make_hostile_packs.py): overlapping
members refused one by one, a pack's inflated bytes and its pictures'
pixels bounded (the walk ends naming the pack, status 1), names marked
UTF-8 drawn whether valid or not (and a member named with its own output
picture), a spoilt directory read as a stream,
members that leave the pack named, and a pack that is a file that would
make a reader wait (as root: a link to /proc/kmsg) ending at once.

Usage: check_render_packs.py VELMORA_RENDER MAKE_HOSTILE_PACKS
"""
import os
import subprocess
import sys
import tempfile
import zipfile

RENDER, MAKE = sys.argv[1], sys.argv[2]
failures = []


def run(args, timeout=120):
    done = subprocess.run([RENDER] + args, capture_output=True, text=True, timeout=timeout)
    return done.returncode, done.stderr


def made(folder):
    return sorted(os.path.relpath(os.path.join(f, n), folder)
                  for f, _, names in os.walk(folder) for n in names)


def expect(what, condition, detail):
    if not condition:
        failures.append(f"{what}: {detail}")


def main():
    with tempfile.TemporaryDirectory() as work:
        subprocess.run(["python3", MAKE, work], check=True)
        os.chdir(work)

        status, err = run(["-o", "o1", "overlap.zip"])
        refused = err.count("member's data overlap another member's; not read")
        expect("overlap.zip", status == 1 and refused == 20 and made("o1") == [],
               f"status {status}, {refused} refused, made {made('o1')}")

        status, err = run(["-o", "o2", "inflate.zip"])
        read = err.count("not a file of its format")
        expect("inflate.zip", status == 1 and read == 16 and
               "inflate.zip: its members inflate to more than 1 GiB; the rest are not read" in err,
               f"status {status}, {read} members read, {err[-300:]!r}")

        status, err = run(["-o", "o3", "stream.zip"])
        expect("stream.zip", status == 1 and 0 < len(made("o3")) < 6 and
               "stream.zip: its pictures hold more than 1 Gi pixels; the rest are not drawn" in err,
               f"status {status}, made {made('o3')}, {err[-300:]!r}")

        status, err = run(["-o", "o4", "names.zip"])
        expect("names.zip", status == 0 and made("o4") == ["names/bad_.ans.png", "names/r\u00e9sum\u00e9.ans.png"],
               f"status {status}, made {made('o4')}, {err!r}")

        status, err = run(["names.zip/r\u00e9sum\u00e9.ans", "one.png"])
        expect("names.zip/résumé.ans one.png", status == 0 and os.path.exists("one.png"),
               f"status {status}, {err!r}")

        status, err = run(["-o", "o5", "spoilt.zip"])
        expect("spoilt.zip", status == 0 and len(made("o5")) == 20,
               f"status {status}, made {len(made('o5'))}, {err!r}")

        with zipfile.ZipFile("out.zip", "w") as z:
            z.writestr("../EVIL.ANS", b"climbs out\r\n")
            z.writestr("GOOD.ANS", b"stays\r\n")
        status, err = run(["-o", "o6", "out.zip"])
        expect("out.zip", status == 1 and made("o6") == ["out/GOOD.ANS.png"] and
               "out.zip/../EVIL.ANS: member's path leaves the pack; left out" in err,
               f"status {status}, made {made('o6')}, {err!r}")

        if os.geteuid() == 0 and os.path.exists("/proc/kmsg"):
            os.symlink("/proc/kmsg", "KMSG.ZIP")
            try:
                status, err = run(["-o", "o7", "KMSG.ZIP"], timeout=30)
                expect("KMSG.ZIP", status == 1, f"status {status}, {err!r}")
            except subprocess.TimeoutExpired:
                failures.append("KMSG.ZIP: the renderer waits on /proc/kmsg")

    for failure in failures:
        print("FAIL:", failure)
    print(f"render packs: {len(failures)} failure(s)")
    return 1 if failures else 0


sys.exit(main())
