#!/usr/bin/env python3
"""The web site's figures in headless Chromium (a benchmark: it asserts nothing).

- load: from the page's navigation to the demo's first picture on the canvas
  (the program waits for its key), the demo made on the page first;
- decode: a 1024x768 picture, a produced program's whole run headless
  (display=none, Escape scripted: board start-up, mode set, decode, exit),
  in the page (from its start, the module loaded) and on the host board (the
  same program in its own process, from exec to exit);
- show start: from the page asking for a show to the program's start (its
  module made, its files in place), the first show after the page's load
  and the shows after it;
- view: VELMORA's text view with Down held for 3 s: frames the view looked at
  its keys, and screens presented, a second (the target is 70, a line a frame);
- weight: the site's files compressed (gzip -9), the programs and the page.

Usage: web_bench.py SITE HOST_DIR [ROUNDS]
"""
import gzip
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'web'))
import check_web  # noqa: E402  (the test's server, browser and page helpers)

PICTURE = (1024, 768)


def make_picture(path):
    """A seeded 1024x768 GIF of 256 colours, as photographs and renders give."""
    subprocess.run(['convert', '-seed', '7', '-size', '%dx%d' % PICTURE, 'plasma:', '-colors', '256',
                    path], check=True)


def load_time(page):
    page.driver.get(f'{page.origin}/index.html?load{time.time()}')
    page.wait_for('Board.state.keyWaits >= 1', 'the demo\'s first picture')
    return page.js('Board.state.keyWaitMs')


# The program's bytes, kept on the page for the shows: made once, so that
# no collection of the strings that carry them falls into a show.
KEEP_PROGRAM = "window.benchProgram = Uint8Array.from(atob(arguments[0]), c => c.charCodeAt(0))"


def keep_program(page, picture):
    page.driver.execute_script(KEEP_PROGRAM, __import__('base64').b64encode(picture).decode())


def page_decode(page):
    page.js('void page.show("BIG.EXE", window.benchProgram, "display=none keys=esc")')
    page.wait_for('Board.state.exitCode !== null', 'the program to end')
    return page.js('Board.state.exitMs - Board.state.startMs')


# A show from the page's request to the program's start, in ms.
SHOW_START = """
const asked = performance.now();
await page.show('BIG.EXE', window.benchProgram, 'display=none keys=esc');
return Board.state.startMs - asked;
"""


def show_starts(page, picture, rounds, shows=6):
    """The first show after each of ROUNDS page loads, and the shows after it."""
    first, later = [], []
    for _ in range(rounds):
        page.open('#quiet')
        keep_program(page, picture)
        starts = [page.run_async(SHOW_START) for _ in range(shows)]
        first.append(starts[0])
        later.extend(starts[1:])
    return first, later


def host_decode(program, folder):
    start = time.perf_counter()
    subprocess.run([program], cwd=folder, env=dict(os.environ, PCBOARD='display=none keys=esc'),
                   stdout=subprocess.DEVNULL, check=True)
    return (time.perf_counter() - start) * 1000


def view_rates(page, work):
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    page.open('#quiet')
    page.js('void page.browse("/art", page.site.art)')
    for token in 'down down down enter down down down enter'.split():
        waits = page.js('Board.state.keyWaits')
        page.press(token)
        page.wait_for(f'Board.state.keyWaits > {waits} || Board.state.handlerFrames > 2', 'a key')
    time.sleep(0.5)
    screen = page.driver.find_element('id', 'screen')
    before = page.js('[Board.state.handlerFrames, Board.state.frames, performance.now()]')
    ActionChains(page.driver).key_down(Keys.DOWN, screen).perform()
    time.sleep(3)
    after = page.js('[Board.state.handlerFrames, Board.state.frames, performance.now()]')
    ActionChains(page.driver).key_up(Keys.DOWN, screen).perform()
    seconds = (after[2] - before[2]) / 1000
    return (after[0] - before[0]) / seconds, (after[1] - before[1]) / seconds


def weight(site):
    def packed(name):
        return len(gzip.compress(open(os.path.join(site, name), 'rb').read(), 9))
    programs = sum(packed(n) for n in ('pixova.js', 'pixova.wasm', 'velmora.js', 'velmora.wasm'))
    page = sum(packed(n) for n in ('index.html', 'page.css', 'board.js', 'page.js'))
    return programs, page


def main():
    site, host = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    work = tempfile.mkdtemp(prefix='webbench')
    folder = os.path.join(work, 'big')
    os.mkdir(folder)
    make_picture(os.path.join(folder, 'BIG.GIF'))
    subprocess.run([os.path.join(host, 'pixova'), 'BIG.GIF'], cwd=folder, check=True,
                   stdout=subprocess.DEVNULL, env=dict(os.environ, PCBOARD='display=none'))
    # The page shows the program the DOS maker would write: its container is
    # what matters, and the host maker writes the same one.
    produced = open(os.path.join(folder, 'BIG.EXE'), 'rb').read()

    origin = check_web.serve(site)
    driver = check_web.start_browser(os.path.join(work, 'profile'))
    try:
        page = check_web.Page(driver, origin)
        loads = [load_time(page) for _ in range(rounds)]
        page.open('#quiet')
        keep_program(page, produced)
        on_page, on_host = [], []
        for _ in range(rounds):
            on_page.append(page_decode(page))
            on_host.append(host_decode(os.path.join(folder, 'BIG.EXE'), folder))
        first, later = show_starts(page, produced, rounds)
        looks, presents = view_rates(page, work)
    finally:
        driver.quit()
        shutil.rmtree(work, ignore_errors=True)
    programs, page_files = weight(site)
    median = statistics.median
    print(f'load to the demo\'s first picture: median {median(loads):.0f} ms '
          f'(min {min(loads):.0f}, {rounds} loads)')
    print(f'1024x768 picture, headless run: page {median(on_page):.1f} ms, '
          f'host process {median(on_host):.1f} ms, ratio {median(on_page) / median(on_host):.2f} '
          f'(medians of {rounds})')
    print(f'text view, Down held: {looks:.1f} frames a second looked at, '
          f'{presents:.1f} screens a second presented')
    print(f'show start: first after the load median {median(first):.1f} ms (max {max(first):.1f}), '
          f'later shows median {median(later):.2f} ms (max {max(later):.2f}, {len(later)} shows)')
    print(f'weight (gzip -9): programs {programs / 1024:.0f} KiB, page {page_files / 1024:.1f} KiB, '
          f'together {(programs + page_files) / 1024:.0f} KiB')


if __name__ == '__main__':
    main()
