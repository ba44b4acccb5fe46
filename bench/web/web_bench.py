#!/usr/bin/env python3
"""The web site's figures in headless Chromium (a benchmark: it asserts nothing).

- load: from the page's navigation to the demo's first picture on the canvas
  (the program waits for its key), the demo made on the page first;
- decode: produced programs' whole runs headless (display=none, Escape
  scripted: board start-up, mode set, decode, exit), in the page (from its
  start, the module loaded) and on the host board (the same program in its
  own process, from exec to exit), page and host alternating, round after
  round; the picture-dependent part of a 1024x768 and a 1600x1200 picture is
  its run less that of a 16x16 picture;
- show start: from the page asking for a show to the program's start (its
  module made, its files in place), the first show after the page's load
  and the shows after it;
- view: VELMORA's text view with Down held for 3 s: frames the view looked at
  its keys, and screens presented, a second (the target is 70, a line a frame);
- weight: the site's files compressed (gzip -9): the programs and the
  page, and what the page fetched by the demo's first picture (the
  browser's list of the resources it loaded), the examples apart.

Usage: web_bench.py SITE HOST_DIR [ROUNDS] [decode [RUNS]]
  (decode: the decode figures only, RUNS runs of ROUNDS rounds and their ranges)
"""
import base64
import gzip
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'web'))
import check_web  # noqa: E402  (the test's server, browser and page helpers)

# The pictures decoded: the first one's run is the part of every run that
# does not depend on the picture; the show-start figures use the second.
PICTURES = ((16, 16), (1024, 768), (1600, 1200))


def make_picture(path, size):
    """A seeded GIF of 256 colours, as photographs and renders give."""
    subprocess.run(['convert', '-seed', '7', '-size', '%dx%d' % size, 'plasma:', '-colors', '256',
                    path], check=True)


def make_program(host, work, size):
    """The program the host maker produces from a picture of that size."""
    folder = os.path.join(work, '%dx%d' % size)
    os.mkdir(folder)
    make_picture(os.path.join(folder, 'BIG.GIF'), size)
    subprocess.run([os.path.join(host, 'pixova'), 'BIG.GIF'], cwd=folder, check=True,
                   stdout=subprocess.DEVNULL, env=dict(os.environ, PCBOARD='display=none'))
    return folder


def load_time(page):
    page.driver.get(f'{page.origin}/index.html?load{time.time()}')
    page.wait_for('Board.state.keyWaits >= 1', 'the demo\'s first picture')
    return page.js('Board.state.keyWaitMs')


# The program's bytes, kept on the page for the shows: made once, so that
# no collection of the strings that carry them falls into a show.
KEEP_PROGRAM = "window[arguments[1]] = Uint8Array.from(atob(arguments[0]), c => c.charCodeAt(0))"


def keep_program(page, picture, name='benchProgram'):
    page.driver.execute_script(KEEP_PROGRAM, base64.b64encode(picture).decode(), name)


def page_decode(page, name):
    page.js('void page.show("BIG.EXE", window[arguments[0]], "display=none keys=esc")', name)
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


def decode_times(page, folders, rounds):
    """Each picture's runs on the page and on the host, ROUNDS of each; the
    pictures and the two sides take turns (the side that goes first swaps
    every round), so that a busy spell of the machine falls on all of them
    alike."""
    page.open('#quiet')
    names = []
    for index, folder in enumerate(folders):
        names.append(f'benchProgram{index}')
        keep_program(page, open(os.path.join(folder, 'BIG.EXE'), 'rb').read(), names[-1])
    on_page = [[] for _ in folders]
    on_host = [[] for _ in folders]
    loads = [os.getloadavg()[0]]
    for round_number in range(rounds):
        page_first = round_number % 2 == 0
        for index, folder in enumerate(folders):
            if page_first:
                on_page[index].append(page_decode(page, names[index]))
            on_host[index].append(host_decode(os.path.join(folder, 'BIG.EXE'), folder))
            if not page_first:
                on_page[index].append(page_decode(page, names[index]))
        loads.append(os.getloadavg()[0])
    return on_page, on_host, loads


def picture_parts(on_page, on_host):
    """The picture-dependent part of each bigger picture, page and host:
    its minimum less the smallest picture's, its median less that one's."""
    median = statistics.median
    parts = []
    for index in range(1, len(PICTURES)):
        page_part = (min(on_page[index]) - min(on_page[0]),
                     median(on_page[index]) - median(on_page[0]))
        host_part = (min(on_host[index]) - min(on_host[0]),
                     median(on_host[index]) - median(on_host[0]))
        parts.append((page_part, host_part))
    return parts


def print_decodes(on_page, on_host, rounds, loads):
    """Whole runs, and the picture-dependent part of each bigger picture,
    with the machine's load (its one-minute average) while they ran."""
    median = statistics.median
    print(f'load average while decoding: {min(loads):.1f} to {max(loads):.1f} '
          f'on {os.cpu_count()} cores')
    print(f'headless runs, page and host process (min / median of {rounds}, ms):')
    for (width, height), page_runs, host_runs in zip(PICTURES, on_page, on_host):
        print(f'  {width}x{height}: page {min(page_runs):.1f} / {median(page_runs):.1f}, '
              f'host {min(host_runs):.1f} / {median(host_runs):.1f}')
    print('picture-dependent part (the run less the 16x16 run, min / median, ms):')
    for (width, height), (page_part, host_part) in zip(PICTURES[1:], picture_parts(on_page, on_host)):
        print(f'  {width}x{height}: page {page_part[0]:.1f} / {page_part[1]:.1f}, '
              f'host {host_part[0]:.1f} / {host_part[1]:.1f}, '
              f'ratio {page_part[0] / host_part[0]:.2f} / {page_part[1] / host_part[1]:.2f}')


def print_ranges(runs):
    """Over several runs of the decode figures: the range of each picture's
    picture-dependent part (page, host, page / host; min and median) and of
    the load."""
    print(f'over {len(runs)} runs, load average {min(min(r[2]) for r in runs):.1f} to '
          f'{max(max(r[2]) for r in runs):.1f} on {os.cpu_count()} cores '
          '(picture-dependent part, ms; ratio page / host):')

    def span(values, form):
        return f'{form % min(values)}-{form % max(values)}'

    parts = [picture_parts(r[0], r[1]) for r in runs]
    for index, (width, height) in enumerate(PICTURES[1:]):
        for which, name in ((0, 'min'), (1, 'median')):
            page = [p[index][0][which] for p in parts]
            host = [p[index][1][which] for p in parts]
            ratio = [a / b for a, b in zip(page, host)]
            print(f'  {width}x{height} {name}: page {span(page, "%.1f")}, host {span(host, "%.1f")}, '
                  f'ratio {span(ratio, "%.2f")}')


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


def packed(site, name):
    return len(gzip.compress(open(os.path.join(site, name), 'rb').read(), 9))


def weight(site):
    programs = sum(packed(site, n) for n in ('pixova.js', 'pixova.wasm', 'velmora.js', 'velmora.wasm'))
    page = sum(packed(site, n) for n in ('index.html', 'page.css', 'board.js', 'page.js'))
    return programs, page


# The site's files the page has fetched so far, the page itself first.
FETCHED = ("[location.pathname, "
           "...performance.getEntriesByType('resource').map(e => new URL(e.name).pathname)]")


def start_weight(page, site):
    """What the page fetched by the demo's first picture, compressed: the
    examples (demo pictures, art) and the rest."""
    names = sorted(set(urllib.parse.unquote(p).lstrip('/') for p in page.js(FETCHED)))
    examples = sum(packed(site, n) for n in names if n.startswith('examples/'))
    rest = sum(packed(site, n) for n in names if not n.startswith('examples/'))
    return names, examples, rest


def main():
    site, host = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    decode_only = sys.argv[4:5] == ['decode']
    decode_runs = int(sys.argv[5]) if decode_only and len(sys.argv) > 5 else 1
    work = tempfile.mkdtemp(prefix='webbench')
    # The page shows the program the DOS maker would write: its container is
    # what matters, and the host maker writes the same one.
    folders = [make_program(host, work, size) for size in PICTURES]
    produced = open(os.path.join(folders[1], 'BIG.EXE'), 'rb').read()

    origin = check_web.serve(site)
    driver = check_web.start_browser(os.path.join(work, 'profile'))
    try:
        page = check_web.Page(driver, origin)
        decode_results = [decode_times(page, folders, rounds) for _ in range(decode_runs)]
        if not decode_only:
            loads = [load_time(page) for _ in range(rounds)]
            fetched, examples, start_files = start_weight(page, site)
            first, later = show_starts(page, produced, rounds)
            looks, presents = view_rates(page, work)
    finally:
        driver.quit()
        shutil.rmtree(work, ignore_errors=True)
    for on_page, on_host, decode_loads in decode_results:
        print_decodes(on_page, on_host, rounds, decode_loads)
    if decode_runs > 1:
        print_ranges(decode_results)
    if decode_only:
        return
    programs, page_files = weight(site)
    median = statistics.median
    print(f'load to the demo\'s first picture: median {median(loads):.0f} ms '
          f'(min {min(loads):.0f}, {rounds} loads)')
    print(f'text view, Down held: {looks:.1f} frames a second looked at, '
          f'{presents:.1f} screens a second presented')
    print(f'show start: first after the load median {median(first):.1f} ms (max {max(first):.1f}), '
          f'later shows median {median(later):.2f} ms (max {max(later):.2f}, {len(later)} shows)')
    print(f'weight (gzip -9): programs {programs / 1024:.0f} KiB, page {page_files / 1024:.1f} KiB, '
          f'together {(programs + page_files) / 1024:.0f} KiB')
    print(f'fetched by the demo\'s first picture (gzip -9): {start_files / 1024:.0f} KiB, '
          f'the examples another {examples / 1024:.0f} KiB ({len(fetched)} files: '
          f'{", ".join(n for n in fetched if not n.startswith("examples/"))} and the examples)')


if __name__ == '__main__':
    main()
