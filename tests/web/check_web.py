#!/usr/bin/env python3
"""The web site in a real browser (headless Chromium through Selenium),
against the host board's snapshots of the same programs and keys.

Each case runs a program headless on the host board with a key script and
snapshots, then drives the page with the same keys as real key-down and
key-up events: before each key, the canvas must come to equal the host's
snapshot taken before that key, pixel for pixel. The program made on the
page must equal, byte for byte, the one PIXOVA.EXE writes under DOSBox, and
one made from a PNG or a JPEG the Linux maker's (but for the stub). No
request may leave the site's own origin.

The page itself, as a user meets it: the screen whole at a phone's sizes and
a desktop's, in every mode up to 1280x1024, in the page and in full screen,
with the touch keys in view, and 80 columns readable on a phone;
one panel a tab; the programs' console as code page 437 characters; a bad
program's message in view over a cleared screen; files left out named; ZIP
packs browsed, pieces in their sub-folders opened and their bombs refused
as on the host; the drive's root holding only the art given and the sample
pack; "+" however a keyboard types it;
fifty shows that leave no module behind; a clean console throughout.

Usage: check_web.py SITE HOST_DIR DOS_DIR RUN_DOS TEST_PICTURES
Exit status 0 when every check passed, 77 when no browser is installed.
"""
import base64
import functools
import http.server
import json
import math
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zipfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from png_rows import unfilter  # noqa: E402

# Bounds of the waits for what must come: generous, as a loaded machine may
# be slow (a wait ends as soon as its condition holds).
WAIT_SECONDS = 60
OPEN_SECONDS = 120
SCRIPT_SECONDS = OPEN_SECONDS + 30  # the driver's bound on one script

# Waits for the page's files: 'ready', 'failed: REASON' or 'still loading'.
OPEN_WAIT = """
const [limit, done] = arguments;
setTimeout(() => done('still loading'), limit);
page.ready.then(() => done('ready'), error => done('failed: ' + error));
"""

# What a page that does not come ready shows and has fetched (for the report).
PAGE_STATE = """
const $ = id => document.getElementById(id);
const files = performance.getEntriesByType('resource').map(
    r => `${r.name.split('/').pop()} ${Math.round(r.duration)} ms`);
return `status "${$('status').textContent}", messages "${$('messages').textContent}", ` +
       `fetched [${files.join(', ')}]`;
"""
CHROMIUM_FLAGS = [
    '--headless=new', '--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic', '--window-size=1400,1200',
]


# ---- Pictures --------------------------------------------------------------------

def read_png(path):
    """A PNG of the board's (8-bit indexed or RGB) as (width, height, RGB bytes)."""
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', path
    pos, idat, palette = 8, b'', None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', body[:10])
        elif kind == b'PLTE':
            palette = body
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    assert depth == 8 and colour in (2, 3), f'{path}: depth {depth}, colour type {colour}'
    channels = 3 if colour == 2 else 1
    raw, stride = zlib.decompress(idat), width * channels
    rows = unfilter(raw, stride, height, channels)
    pixels = b''.join(rows)
    if colour == 3:
        pixels = b''.join(palette[i * 3:i * 3 + 3] for i in pixels)
    return width, height, pixels


CANVAS_RGB = """
const canvas = document.getElementById('screen');
const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
const rgb = new Uint8Array(rgba.length / 4 * 3);
for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) rgb.set(rgba.subarray(i, i + 3), j);
let text = '';
for (let i = 0; i < rgb.length; i += 32768) text += String.fromCharCode(...rgb.subarray(i, i + 32768));
return [canvas.width, canvas.height, btoa(text)];
"""


def canvas(driver):
    width, height, text = driver.execute_script(CANVAS_RGB)
    return width, height, base64.b64decode(text)


def write_png(path, picture):
    """An RGB PNG of (width, height, RGB bytes), to look at a failure."""
    width, height, rgb = picture
    raw = b''.join(b'\0' + rgb[y * width * 3:(y + 1) * width * 3] for y in range(height))
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    header = struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw)) +
                  chunk(b'IEND', b''))


def differing_pixels(a, b):
    if a[:2] != b[:2]:
        return -1
    return sum(1 for i in range(0, len(a[2]), 3) if a[2][i:i + 3] != b[2][i:i + 3])


# ---- The host board ----------------------------------------------------------------

def host_snapshots(program, folder, keys, work, args=()):
    """Runs a host program headless with a key script; its numbered snapshots."""
    snaps = os.path.join(work, 'snaps-' + str(len(os.listdir(work))))
    env = dict(os.environ, PCBOARD=f'display=none keys={keys} snap={snaps}')
    subprocess.run([program, *args], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=120)
    return [os.path.join(snaps, n) for n in sorted(os.listdir(snaps)) if n[0].isdigit() and n.endswith('.png')]


# ---- The page ------------------------------------------------------------------------

class Server(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript'}

    def log_message(self, *args):
        pass


def serve(site):
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0),
                                             functools.partial(Server, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return f'http://127.0.0.1:{server.server_address[1]}'


def start_browser(profile):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    for flag in CHROMIUM_FLAGS + ['--user-data-dir=' + profile]:
        options.add_argument(flag)
    options.set_capability('goog:loggingPrefs', {'performance': 'ALL', 'browser': 'ALL'})
    driver = webdriver.Chrome(service=Service(shutil.which('chromedriver')), options=options)
    driver.set_script_timeout(SCRIPT_SECONDS)
    return driver


class Page:
    def __init__(self, driver, origin):
        self.driver, self.origin, self.loads = driver, origin, 0

    def open(self, hash_part=''):
        """Loads the page afresh (a query of its own each time) and waits
        until its files are in. A load that neither ends nor fails within
        OPEN_SECONDS is reported with what the page had then and tried once
        more, as a user reloads; a load that fails, or hangs twice, fails."""
        for attempt in (1, 2):
            self.loads += 1
            self.driver.get(f'{self.origin}/index.html?{self.loads}{hash_part}')
            outcome = self.driver.execute_async_script(OPEN_WAIT, OPEN_SECONDS * 1000)
            if outcome == 'ready':
                return
            report = f'page load {self.loads} {outcome}: {self.driver.execute_script(PAGE_STATE)}'
            if outcome != 'still loading' or attempt == 2:
                raise AssertionError(report)
            print('note ' + report, flush=True)

    def run_async(self, script, *args):
        """Runs an async function body (awaiting what it needs); its value."""
        return self.driver.execute_async_script(
            'const done = arguments[arguments.length - 1];'
            f'(async () => {{ {script} }})(...arguments).then(done, e => done("error: " + e));', *args)

    def keep_screenshot(self, name):
        """The browser's view as NAME.png in the WEB_CHECK_KEEP folder, when set."""
        keep = os.environ.get('WEB_CHECK_KEEP')
        if keep:
            self.driver.save_screenshot(os.path.join(keep, name + '.png'))

    def js(self, script, *args):
        return self.driver.execute_script('return ' + script, *args)

    def wait_for(self, condition, what):
        end = time.time() + WAIT_SECONDS
        while time.time() < end:
            value = self.js(condition)
            if value:
                return value
            time.sleep(0.05)
        raise AssertionError('timed out waiting for ' + what)

    def wait_for_picture(self, png):
        """Waits until the canvas equals the snapshot; the differing pixels
        if never (and the canvas beside the snapshot as NAME.page.png when
        the WEB_CHECK_KEEP folder is set)."""
        wanted = read_png(png)
        end, differing = time.time() + WAIT_SECONDS, None
        while time.time() < end:
            shown = canvas(self.driver)
            differing = differing_pixels(shown, wanted)
            if differing == 0:
                return 0
            time.sleep(0.1)
        keep = os.environ.get('WEB_CHECK_KEEP')
        if keep:
            name = os.path.join(keep, os.path.basename(os.path.dirname(png)) + '-' +
                                os.path.basename(png)[:-4])
            shutil.copy(png, name + '.host.png')
            write_png(name + '.page.png', shown)
        return differing

    # The page's touch keys by script token.
    TOUCH_KEYS = {'down': 'ArrowDown', 'up': 'ArrowUp', 'pgdn': 'PageDown', 'pgup': 'PageUp',
                  'home': 'Home', 'end': 'End', 'enter': 'Enter', 'space': 'Space', '+': 'Plus',
                  '-': 'Minus', 'esc': 'Escape'}

    def touch(self, token):
        """A script token as a click on the page's touch key."""
        key = self.TOUCH_KEYS[token]
        self.driver.find_element('css selector', f'#keys [data-key="{key}"]').click()

    def press(self, token):
        """A script token as real key events on the canvas."""
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys
        names = {'esc': Keys.ESCAPE, 'enter': Keys.ENTER, 'space': ' ', 'down': Keys.DOWN,
                 'up': Keys.UP, 'end': Keys.END, 'home': Keys.HOME, 'pgdn': Keys.PAGE_DOWN,
                 'pgup': Keys.PAGE_UP}
        screen = self.driver.find_element('id', 'screen')
        ActionChains(self.driver).send_keys_to_element(screen, names.get(token, token)).perform()


class Checks:
    def __init__(self):
        self.failed = 0

    def check(self, name, ok, detail=''):
        print(('ok   ' if ok else 'FAIL ') + name + ('' if ok else ': ' + detail))
        self.failed += not ok


def follow(checks, page, name, snapshots, keys, touch=False):
    """Before each key token, the canvas equals the host's snapshot taken then,
    and the program listens: it started waiting for a typed key since the
    last key, or its keyboard handler has seen two frames since the match.
    The keys are typed on the canvas, or clicked on the touch keys."""
    tokens = [t for t in keys.split() if not t.startswith('~')]
    waits = 0
    for i, token in enumerate(tokens):
        if i < len(snapshots):
            differing = page.wait_for_picture(snapshots[i])
            checks.check(f'{name}: picture {i + 1} equals the host snapshot', differing == 0,
                         f'{differing} pixels differ (-1: another size)')
            if differing:
                return
            frames = page.js('Board.state.handlerFrames')
            page.wait_for(f'Board.state.keyWaits > {waits} || '
                          f'Board.state.handlerFrames >= {frames + 2}', 'the program to listen')
        waits = page.js('Board.state.keyWaits')
        page.touch(token) if touch else page.press(token)


# ---- The cases ----------------------------------------------------------------------

def demo_slideshow(checks, page, site, host, work):
    """The page opens with the demo: made on the page, shown picture by picture."""
    demo = os.path.join(work, 'demo')
    shutil.copytree(os.path.join(site, 'examples', 'demo'), demo)
    subprocess.run([os.path.join(host, 'pixova'), '@SHOW.LST'], cwd=demo, check=True,
                   stdout=subprocess.DEVNULL, env=dict(os.environ, PCBOARD='display=none'))
    keys = 'space space space esc'
    snapshots = host_snapshots(os.path.join(demo, 'SHOW.EXE'), demo, keys, work)
    page.open()
    follow(checks, page, 'demo', snapshots, keys)
    page.wait_for('Board.state.exitCode !== null', 'the demo to end')
    checks.check('demo: ends with exit code 0', page.js('Board.state.exitCode') == 0, str(page.js('[Board.state.exitCode, document.getElementById("messages").textContent]')))


def make_on_page(checks, page, site, host, dos, run_dos, work):
    """A picture set in the file input: the maker's refusal of a file that is
    no GIF picture, then a program equal to the DOS maker's, which shows
    itself as on the host."""
    folder = os.path.join(work, 'make')
    os.mkdir(folder)
    picture = os.path.join(folder, 'TILES.GIF')
    shutil.copy(os.path.join(site, 'examples', 'demo', 'TILES.GIF'), picture)
    bad = os.path.join(folder, 'BAD.GIF')
    open(bad, 'wb').write(b'not a picture')
    # The long delay never runs out here; Escape skips the fade out.
    options = ['/mode=2', '/autoscale', '/delay=30', '/fadeout']

    page.open('#quiet')
    page.driver.find_element('id', 'make-files').send_keys(bad)
    page.js("document.getElementById('make-run').click()")
    page.wait_for('Board.state.exitCode !== null', 'the maker to refuse a bad picture')
    shown = page.js("document.getElementById('messages').textContent")
    board = dict(os.environ, PCBOARD='display=none')
    host_run = subprocess.run([os.path.join(host, 'pixova'), 'BAD.GIF'], cwd=folder, env=board,
                              capture_output=True, text=True)
    checks.check("make: a bad picture: refused on the page with the host maker's reason",
                 page.js('Board.state.exitCode') == 1 and host_run.returncode == 1 and
                 shown.strip() == host_run.stderr.strip() == 'pixova: BAD.GIF: not a picture the maker reads (GIF, PNG, JPEG, WebP, BMP)'
                 and page.js("document.getElementById('make-download').hidden"),
                 f'page {shown!r}, host {host_run.stderr!r}')

    page.js("document.getElementById('make-mode').value = '2'")
    page.js("document.getElementById('make-autoscale').checked = true")
    page.js("document.getElementById('make-delay').value = '30'")
    page.js("document.getElementById('make-fadeout').checked = true")
    page.js("document.getElementById('make-files').value = ''")
    page.driver.find_element('id', 'make-files').send_keys(picture)
    page.js("document.getElementById('make-run').click()")
    page.wait_for("page.made.name === 'TILES.EXE'", 'the program made on the page')
    made = base64.b64decode(page.js(
        "btoa(Array.from(page.made.bytes, b => String.fromCharCode(b)).join(''))"))

    dos_out = os.path.join(work, 'dos')
    subprocess.run([run_dos, '-o', dos_out, '-f', picture, os.path.join(dos, 'PIXOVA.EXE'),
                    'TILES.GIF', *options], check=True, stdout=subprocess.DEVNULL)
    dos_made = open(os.path.join(dos_out, 'drive', 'TILES.EXE'), 'rb').read()
    checks.check('make: the program equals the DOS maker\'s, byte for byte', made == dos_made,
                 f'{len(made)} bytes against {len(dos_made)}')

    subprocess.run([os.path.join(host, 'pixova'), 'TILES.GIF', *options], cwd=folder,
                   check=True, stdout=subprocess.DEVNULL, env=dict(os.environ, PCBOARD='display=none'))
    snapshots = host_snapshots(os.path.join(folder, 'TILES.EXE'), folder, 'esc', work)
    follow(checks, page, 'make: the program shows itself', snapshots, 'esc')


MAKER_CONTAINER_SIZE = 4976  # the maker's own container: logo, its record and the tail
RECORD_SIZE, TAIL_SIZE, RECORD_OFFSET_AT = 250, 16, 90


def container(program, stub_size):
    """The container a program carries after its stub, each record's offset
    field (which holds the stub's size in a one-picture program) cleared."""
    data = bytearray(program[stub_size:])
    count = struct.unpack('<h', data[-TAIL_SIZE + 2:-TAIL_SIZE + 4])[0]
    at = len(data) - TAIL_SIZE
    for _ in range(count):
        at -= RECORD_SIZE
        data[at + RECORD_OFFSET_AT:at + RECORD_OFFSET_AT + 4] = bytes(4)
        at -= struct.unpack('<i', data[at + 70:at + 74])[0]
    return bytes(data)


def photo_png(path):
    """A 360x270 picture of smooth colour waves: hundreds of thousands of
    colours, so that the palette and the dithering have work to do."""
    width, height = 360, 270
    rgb = bytearray()
    for y in range(height):
        for x in range(width):
            rgb += bytes((int(127.5 + 127.5 * math.sin(x / 17 + y / 41)), y * 255 // (height - 1),
                          int(127.5 + 127.5 * math.cos(math.hypot(x - 120, y - 100) / 11))))
    write_png(path, (width, height, bytes(rgb)))


# Pictures of today made on the page, with the page's controls: (file,
# control values, the same options for the Linux maker).
CONVERT_CASES = [
    ('PHOTO.PNG', {'make-mode': '0'}, ['/mode=0']),
    ('TURNED6.JPG', {'make-dither': False, 'make-keep-size': True}, ['/dither=0', '/size=keep']),
]


def make_converted(checks, page, site, host, test_pictures, work):
    """A PNG and a JPEG (progressive, turned by its EXIF orientation) made on
    the page: the converting maker comes only then, and the program is the
    DOS maker's stub with the container the Linux maker writes, byte for
    byte, its report line the Linux maker's."""
    folder = os.path.join(work, 'convert')
    os.mkdir(folder)
    subprocess.run([test_pictures, 'write', folder], check=True)
    shutil.copy(os.path.join(folder, 'turned6.jpg'), os.path.join(folder, 'TURNED6.JPG'))
    photo_png(os.path.join(folder, 'PHOTO.PNG'))
    dos_maker = open(os.path.join(site, 'PIXOVA.EXE'), 'rb').read()
    host_maker = os.path.join(host, 'pixova')
    dos_stub = len(dos_maker) - MAKER_CONTAINER_SIZE
    host_stub = os.path.getsize(host_maker) - MAKER_CONTAINER_SIZE

    page.open('#quiet')
    fetched = page.js("performance.getEntriesByType('resource')"
                      ".filter(entry => entry.name.includes('pixova-convert')).length")
    checks.check('make: the converting maker is not fetched at the start', fetched == 0,
                 f'{fetched} files')
    for name, controls, options in CONVERT_CASES:
        page.open('#quiet')
        # The maker's lines, gathered as they come (the program's show that
        # follows clears them).
        page.js("(window.makerLines = '', new MutationObserver(records => records.forEach("
                "r => r.addedNodes.forEach(n => { window.makerLines += n.textContent; })))"
                ".observe(document.getElementById('messages'), {childList: true}))")
        for control, value in controls.items():
            field = 'checked' if isinstance(value, bool) else 'value'
            page.js(f"document.getElementById('{control}').{field} = arguments[0]", value)
        page.driver.find_element('id', 'make-files').send_keys(os.path.join(folder, name))
        page.js("document.getElementById('make-run').click()")
        program = name.split('.')[0] + '.EXE'
        page.wait_for(f"page.made.name === '{program}' || Board.state.exitCode > 0",
                      f'{program} made on the page')
        shown = page.js('window.makerLines')
        made = base64.b64decode(page.js(
            "btoa(Array.from(page.made.bytes || [], b => String.fromCharCode(b)).join(''))"))

        host_run = subprocess.run([host_maker, name, *options], cwd=folder, capture_output=True,
                                  text=True, env=dict(os.environ, PCBOARD='display=none'))
        host_made = open(os.path.join(folder, program), 'rb').read()
        if os.environ.get('WEB_CHECK_KEEP'):
            open(os.path.join(os.environ['WEB_CHECK_KEEP'], 'page-' + program), 'wb').write(made)
        checks.check(f'make: {name} {" ".join(options)}: the DOS stub and the Linux maker\'s '
                     'container, byte for byte',
                     host_run.returncode == 0 and made[:dos_stub] == dos_maker[:dos_stub] and
                     container(made, dos_stub) == container(host_made, host_stub),
                     f'{len(made)} bytes against {len(host_made)} ({shown!r})')
        report = [line for line in host_run.stdout.splitlines() if line.startswith(' Input:')]
        checks.check(f'make: {name}: the report line is the Linux maker\'s',
                     len(report) == 1 and report[0] in shown, f'{report} in {shown!r}')


def browse_pack(checks, page, site, host, work, name, keys, touch=False):
    """VELMORA on the sample pack, through the same keys as on the host. The
    browser shows the current folder: the page puts the pack in the folder of
    the same name (which fits 8.3, so both boards show it as it is)."""
    art = os.path.join(work, name.split()[0].upper()[:8])
    shutil.copytree(os.path.join(site, 'examples', 'art'), art)
    snapshots = host_snapshots(os.path.join(host, 'velmora'), art, keys, work)
    page.open('#quiet')
    page.js('void page.browse(arguments[0], page.site.art)', art)
    follow(checks, page, name, snapshots, keys, touch)


# A key event on the canvas as a keyboard sends it: its code and character.
KEY_EVENT = """
const [type, code, key] = arguments;
document.getElementById('screen').dispatchEvent(new KeyboardEvent(type, {code, key, bubbles: true}));
"""


def shift_equals(page):
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    screen = page.driver.find_element('id', 'screen')
    ActionChains(page.driver).key_down(Keys.SHIFT, screen).send_keys('=').key_up(Keys.SHIFT).perform()


def own_key(code):
    def press(page):
        page.driver.execute_script(KEY_EVENT, 'keydown', code, '+')
        page.driver.execute_script(KEY_EVENT, 'keyup', code, '+')
    return press


# Ways to type "+": (what, how).
PLUS_WAYS = [
    ('Shift and "=" on a US keyboard', shift_equals),
    ('"+" alone, as a test driver types it', lambda page: page.press('+')),
    ('a keyboard\'s own "+" key (code BracketRight)', own_key('BracketRight')),
    ('the keypad\'s "+"', own_key('NumpadAdd')),
]


def plus_typed(checks, page, site, host, work):
    """"+" changes VELMORA's display mode however the keyboard types it, as
    on the host."""
    art = os.path.join(work, 'PLUS')
    shutil.copytree(os.path.join(site, 'examples', 'art'), art)
    before, after = host_snapshots(os.path.join(host, 'velmora'), art, '+ esc', work)[:2]
    for what, type_plus in PLUS_WAYS:
        page.open('#quiet')
        page.js('void page.browse(arguments[0], page.site.art)', art)
        ok = page.wait_for_picture(before) == 0
        if ok:
            page.wait_for('Board.state.keyWaits >= 1', 'VELMORA to wait for a key')
            type_plus(page)
            ok = page.wait_for_picture(after) == 0
        checks.check(f'keys: {what} changes the display mode', ok)
        page.press('esc')
        page.wait_for('Board.state.exitCode !== null', 'VELMORA to end')


SCREEN_SIZES = [(390, 844), (844, 390), (1280, 900)]  # a phone upright and on its side, a desktop

# Whether the screen shows whole (in the browser's view, at its own
# proportions, nothing over its corners) and every touch key lies in view
# with nothing over it: [screen whole, keys in view, sizes seen].
SCREEN_FITS = """
const $ = id => document.getElementById(id);
const inside = (a, b) => a.left >= b.left - 1 && a.top >= b.top - 1 && a.right <= b.right + 1 &&
                         a.bottom <= b.bottom + 1;
const view = {left: 0, top: 0, right: innerWidth, bottom: innerHeight};
const seen = (element, x, y) => element.contains(document.elementFromPoint(x, y));
const canvas = $('screen'), shown = canvas.getBoundingClientRect();
const shape = Math.abs(shown.width * canvas.height / canvas.width - shown.height) <= 1.5;
const corners = [[shown.left + 2, shown.top + 2], [shown.right - 2, shown.bottom - 2]];
const keys = [...$('keys').children].map(key => key.getBoundingClientRect());
return [inside(shown, view) && shape && corners.every(([x, y]) => seen(canvas, x, y)),
        keys.every(key => inside(key, view) && seen($('keys'), key.left + 2, key.top + 2)),
        `${Math.round(shown.width)}x${Math.round(shown.height)} of ${canvas.width}x${canvas.height} ` +
        `in ${innerWidth}x${innerHeight}`];
"""

# A picture made on the page in a mode (arguments[0]) shows itself (its end
# not awaited).
SHOW_PICTURE = """
const tiles = page.site.demo.find(([name]) => name === 'TILES.GIF');
const program = await page.make([tiles], null, ['/mode=' + arguments[0], '/autoscale']);
void page.show(program.name, program.bytes);
"""

# What each case runs, started as a user starts it (a click first): VELMORA's
# browser (80 columns of text), and a picture in each mode of 640x480 and
# up.
SCREEN_PROGRAMS = [('browser', None)] + [(f'picture mode {mode}', mode) for mode in (2, 4, 5)]
READABLE_COLUMN = 7  # CSS pixels a text column takes at least, to be read on a phone


def screen_fits(checks, page):
    """At each size, with each program, the screen is whole and the touch
    keys in view as the page shows them (it brings them into view when a
    program starts), and in full screen; on a phone 80 columns can be read
    zoomed and, on its side, in full screen; VELMORA's closing lines show
    code page 437 as the characters they are (FEh the filled square)."""
    driver = page.driver

    def fits(name):
        end, seen = time.time() + 3, None
        while time.time() < end:
            seen = driver.execute_script(SCREEN_FITS)
            if seen[0] and seen[1]:
                break
            time.sleep(0.1)
        checks.check(name + ': the screen is whole and the touch keys in view', seen[0] and seen[1],
                     f'screen whole {seen[0]}, keys in view {seen[1]}: {seen[2]}')
        page.keep_screenshot(name.replace(' ', '-').replace(',', ''))

    def column_width():
        return page.js("document.getElementById('screen').getBoundingClientRect().width / 80")

    for width, height in SCREEN_SIZES:
        phone = width < 1000
        driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': phone})
        for what, mode in SCREEN_PROGRAMS:
            page.open('#quiet')
            driver.find_element('id', 'tab-browse').click()
            if mode is None:
                driver.find_element('id', 'browse-pack').click()
            else:
                page.run_async(SHOW_PICTURE, mode)
            page.wait_for('Board.state.keyWaits >= 1', 'the program to wait for a key')
            name = f'{width}x{height} {what}'
            fits(name)
            if mode is None and phone and height > width:
                driver.find_element('id', 'zoom').click()
                checks.check(f'{name}: zoomed, a text column is readable',
                             column_width() >= READABLE_COLUMN, f'{column_width():.1f} px')
                page.keep_screenshot(name.replace(' ', '-') + '-zoomed')
                driver.find_element('id', 'zoom').click()
            driver.find_element('id', 'full-screen').click()
            page.wait_for('document.fullscreenElement !== null', 'full screen')
            fits(name + ', full screen')
            if mode is None and phone and width > height:
                checks.check(f'{name}, full screen: a text column is readable',
                             column_width() >= READABLE_COLUMN, f'{column_width():.1f} px')
            page.run_async('await document.exitFullscreen()')
            page.press('esc')
            page.wait_for('Board.state.exitCode !== null', 'the program to end')
            if mode is None and width == SCREEN_SIZES[0][0]:
                lines = json.loads(page.js(
                    "JSON.stringify(document.getElementById('messages').textContent)"))
                checks.check('velmora: the closing lines show the filled square', '\u25a0' in lines,
                             repr(lines))
    driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})


def no_sideways_scroll(checks, page):
    """Each panel fits the page's width: on a phone, and in a desktop
    window as narrow, whose scroll bar takes part of the width."""
    driver = page.driver
    for width, height in SCREEN_SIZES:
        for mobile in sorted({width < 1000, False}):
            driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': mobile})
            page.open('#quiet')
            wider = []
            for tab in ('make', 'show', 'browse'):
                page.js(f"document.querySelector('[aria-controls={tab}]').click()")
                overflow = page.js('document.documentElement.scrollWidth - '
                                   'document.documentElement.clientWidth')
                if overflow > 0:
                    wider.append(f'{tab} by {overflow} px')
            checks.check(f'{width}x{height}{"" if mobile else " window"}: no panel is wider '
                         'than the page', not wider, ', '.join(wider))


def tabs_switch(checks, page):
    """Each tab shows its own panel and hides the others."""
    page.open('#quiet')
    panels = ('make', 'show', 'browse')
    for tab in panels:
        page.driver.find_element('id', 'tab-' + tab).click()
        shown = [p for p in panels if page.driver.find_element('id', p).is_displayed()]
        checks.check(f'tabs: {tab} shows its panel alone', shown == [tab], f'shown: {shown}')


def bad_program(checks, page):
    """A bad program given to Show while the demo shows its picture: its
    message in view, the demo's picture gone from the screen."""
    page.open()
    page.wait_for('Board.state.keyWaits >= 1', "the demo's first picture")
    page.run_async('const bad = await page.make('
                   '[["BAD.GIF", new TextEncoder().encode("not a picture")]], null, []);'
                   'await page.show(bad.name, bad.bytes);')
    page.keep_screenshot('bad-program')
    message = page.driver.find_element('id', 'messages')
    in_view = page.driver.execute_script(
        "const r = document.getElementById('messages').getBoundingClientRect();"
        "return r.height > 0 && r.top >= 0 && r.bottom <= innerHeight")
    checks.check("show: a bad program's message is in view",
                 message.is_displayed() and in_view and 'GIF' in message.text, repr(message.text))
    checks.check('show: a bad program leaves no picture on the screen',
                 not any(canvas(page.driver)[2]))


def left_out(checks, page, site, work):
    """Files the page does not pass on are named on the page: a sixth picture
    in Make."""
    folder = os.path.join(work, 'six')
    os.mkdir(folder)
    demo = os.path.join(site, 'examples', 'demo')
    pictures = []
    for n, name in enumerate(['AURORA.GIF', 'EMBERS.GIF', 'TILES.GIF'] * 2):
        pictures.append(os.path.join(folder, f'P{n + 1}.GIF'))
        shutil.copy(os.path.join(demo, name), pictures[-1])

    page.open('#quiet')
    page.driver.find_element('id', 'make-files').send_keys('\n'.join(pictures))
    page.js("document.getElementById('make-run').click()")
    page.wait_for('Board.state.keyWaits >= 1', 'the slideshow')
    text = page.js('document.body.innerText')
    checks.check('make: a sixth picture left out is named', 'P6.GIF' in text, text[-300:])


MAKE_PACKS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'board', 'make_packs.py')

# The board's test packs, with the members VELMORA must refuse renamed to
# art (it lists art alone): one declaring 4 GiB, one inflating past what it
# declares, the 1 GiB bomb; and the pack cut short, without its directory
# (read as a stream).
ZIP_PACKS = {'PACK.ZIP': ('pack.zip', [(b'LIAR.BIN', b'LIAR.ANS'), (b'CLAIMS4G.BIN', b'CLAIMS4G.ANS')]),
             'BOMB.ZIP': ('bomb.zip', [(b'BOMB.BIN', b'BOMB.ANS')]),
             'TRUNC.ZIP': ('truncated.zip', [])}
# Into PACK.ZIP, GROUP and back, a piece in the pack opened and closed; then
# into TRUNC.ZIP, and its piece opened.
ZIP_BROWSE_KEYS = ('down down down down enter down down down enter down down enter '
                   'home down down down down down down down down enter ~20 esc '
                   'home down down enter home down down down down down enter '
                   'home down down down down enter ~20 esc')
# To each member refused, from the folder holding the packs.
ZIP_REFUSED_KEYS = {
    'encrypted': 'down down down down enter home ' + 'down ' * 10 + 'enter',
    'inflating past what it declares': 'down down down down enter home ' + 'down ' * 7 + 'enter',
    'the 1 GiB bomb': 'down down down enter home down down down enter',
}


# The browser's list inside its frame (whose colours change from row to
# row): the text row of the first entry after the drive, and the columns.
LIST_TOP, LIST_LEFT, LIST_RIGHT = 11, 5, 75


def list_rows(picture, first, count):
    """The pixels of count rows of the browser's list from text row first."""
    width, height, rgb = picture
    cell_width, cell_height = width // 80, height // 25
    return b''.join(rgb[(y * width + LIST_LEFT * cell_width) * 3:(y * width + LIST_RIGHT * cell_width) * 3]
                    for y in range(first * cell_height, (first + count) * cell_height))


def lists_as_host(page, host_screen, entries, name):
    """Whether the page's browser lists, at the drive's root, the entries the
    host lists below "." and ".." (and nothing after them); the two screens
    as NAME.page.png and NAME.host.png in the WEB_CHECK_KEEP folder if not."""
    shown = canvas(page.driver)
    same = (list_rows(shown, LIST_TOP, entries + 1) ==
            list_rows(host_screen, LIST_TOP + 2, entries + 1))
    keep = os.environ.get('WEB_CHECK_KEEP')
    if keep and not same:
        write_png(os.path.join(keep, name + '.page.png'), shown)
        write_png(os.path.join(keep, name + '.host.png'), host_screen)
    return same


# VELMORA on the page in the folder arguments[0] with the files of
# arguments[1] ({name: base64}) there.
GIVE_FILES = ('page.browse(arguments[0], Object.entries(arguments[1]).map('
              '([n, b]) => [n, Uint8Array.from(atob(b), c => c.charCodeAt(0))]))')


def zip_packs(checks, page, site, host, work):
    """ZIP packs given to Browse as the board's pack tests make them (an art
    pack as published, a bomb, a pack cut short): named as the page names
    given files and listed as folders, nothing left out; a pack's members and
    sub-folders listed, a piece opened, the cut pack's members before the cut
    listed and a piece opened, screen by screen as on the host; a member
    encrypted, one inflating past what it declares and the bomb refused as
    on the host (VELMORA ends with its runtime error)."""
    made = os.path.join(work, 'packs')
    os.mkdir(made)
    subprocess.run([sys.executable, MAKE_PACKS, made], check=True)
    folder = os.path.join(work, 'MINE')  # the page's folder for given files
    os.mkdir(folder)
    files = []
    for name, (source, renames) in ZIP_PACKS.items():
        data = open(os.path.join(made, source), 'rb').read()
        for old, new in renames:
            assert data.count(old) == 2, old  # the local header's and the directory's
            data = data.replace(old, new)
        open(os.path.join(folder, name), 'wb').write(data)
        files.append(os.path.join(folder, name))
    velmora = os.path.join(host, 'velmora')

    # Given through the file input: at the drive's root beside the sample
    # pack's folder, as the host lists a folder of the same.
    root = os.path.join(work, 'GIVEN')
    shutil.copytree(os.path.join(site, 'examples', 'art'), os.path.join(root, 'ART'))
    for given_file in files:
        shutil.copy(given_file, root)
    first = read_png(host_snapshots(velmora, root, 'esc', work)[0])
    page.open('#quiet')  # no program waits for a key before VELMORA does
    page.driver.find_element('id', 'tab-browse').click()
    page.driver.find_element('id', 'browse-files').send_keys('\n'.join(files))
    page.wait_for('Board.state.keyWaits >= 1', 'VELMORA to wait for a key')
    note = page.js("document.getElementById('note').textContent")
    checks.check('zip packs: given to Browse, listed as folders and none left out',
                 lists_as_host(page, first, 1 + len(files), 'zip-packs-given') and note == '',
                 f'note {note!r}')
    page.press('esc')
    page.wait_for('Board.state.exitCode !== null', 'VELMORA to end')

    # In the folder of the host's name, key by key.
    load = GIVE_FILES
    given = {os.path.basename(f): base64.b64encode(open(f, 'rb').read()).decode() for f in files}
    snapshots = host_snapshots(velmora, folder, ZIP_BROWSE_KEYS, work)
    page.open('#quiet')
    page.js('void ' + load, folder, given)
    follow(checks, page, 'zip packs: browsed', snapshots, ZIP_BROWSE_KEYS)
    for what, keys in ZIP_REFUSED_KEYS.items():
        snapshots = host_snapshots(velmora, folder, keys, work)
        host_run = subprocess.run([velmora], cwd=folder, capture_output=True, text=True, timeout=120,
                                  env=dict(os.environ, PCBOARD=f'display=none keys={keys}'))
        page.open('#quiet')
        page.js('void ' + load, folder, given)
        follow(checks, page, 'zip packs: ' + what, snapshots, keys)
        page.wait_for('Board.state.exitCode !== null', 'VELMORA to end')
        shown = page.js("document.getElementById('messages').textContent")
        wanted = host_run.stdout.strip().splitlines()[-1].split(' at ')[0]
        checks.check(f'zip packs: {what}: refused as on the host',
                     page.js('Board.state.exitCode') == host_run.returncode == 5 and wanted in shown,
                     f'page {page.js("Board.state.exitCode")} {shown!r}, host {host_run.returncode} '
                     f'{host_run.stdout!r}')


def sub_folder_pack(path, folder_entry):
    """A pack of two pieces in ART/ (one by a long name, which only a
    listing of the folder maps its short name to), with or without an entry
    of its own for the folder."""
    with zipfile.ZipFile(path, 'w') as pack:
        if folder_entry:
            pack.writestr('ART/', b'')
        pack.writestr('ART/First Piece.ans', b'\x1b[1;33mthe first piece\r\n' * 30)
        pack.writestr('ART/SECOND.ASC', b'the second piece\r\n' * 20)


# The keys from the folder given to the pieces in a pack's sub-folders and
# back: it lists [-C-], ".", ".." and the packs in order (NODIR.ZIP,
# PACK.ZIP, WITHDIR.ZIP); a pack's folder is fourth in it, as the first
# piece in that folder is.
INTO_FOURTH = 'down down down enter '
SUB_FOLDER_CASES = [
    ('NODIR.ZIP, no folder entry', INTO_FOURTH * 3 + '~20 esc down enter ~20 esc esc'),
    ('WITHDIR.ZIP, a folder entry', 'down down ' + INTO_FOURTH * 3 + '~20 esc down enter ~20 esc esc'),
    ("PACK.ZIP, the board's pack, GROUP\\SUBFOL~1\\INNER.ASC",
     'down ' + INTO_FOURTH * 4 + '~20 esc esc'),
]


def pack_sub_folders(checks, page, host, work):
    """Pieces in a pack's sub-folders open on the page as on the host, screen
    by screen, with and without the folder's own entry, and the board's
    pack's piece two folders down; at a desktop window's size and a
    phone's."""
    folder = os.path.join(work, 'SUBPACKS')
    os.mkdir(folder)
    sub_folder_pack(os.path.join(folder, 'NODIR.ZIP'), False)
    sub_folder_pack(os.path.join(folder, 'WITHDIR.ZIP'), True)
    made = os.path.join(work, 'board-packs')
    os.mkdir(made)
    subprocess.run([sys.executable, MAKE_PACKS, made], check=True)
    shutil.copy(os.path.join(made, 'pack.zip'), os.path.join(folder, 'PACK.ZIP'))
    given = {n: base64.b64encode(open(os.path.join(folder, n), 'rb').read()).decode()
             for n in os.listdir(folder)}
    velmora = os.path.join(host, 'velmora')
    for width, height in (SCREEN_SIZES[2], SCREEN_SIZES[0]):
        page.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': width < 1000})
        for what, keys in SUB_FOLDER_CASES:
            snapshots = host_snapshots(velmora, folder, keys, work)
            page.open('#quiet')
            page.js('void ' + GIVE_FILES, folder, given)
            name = f'pack sub-folders: {what}, {width}x{height}'
            follow(checks, page, name, snapshots, keys)
            page.wait_for('Board.state.exitCode !== null', 'VELMORA to end')
            checks.check(name + ': VELMORA ends as on the host', page.js('Board.state.exitCode') == 0,
                         page.js("document.getElementById('messages').textContent"))
    page.driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})


def drive_root(checks, page, site, host, work):
    """Going up from the sample pack reaches the drive's root, which lists
    the sample pack's folder and nothing of the page's own; art given to
    Browse lies beside it, where VELMORA starts. Row by row as the host lists
    a folder of the same entries, below its "." and ".."."""
    root = os.path.join(work, 'ROOT')
    shutil.copytree(os.path.join(site, 'examples', 'art'), os.path.join(root, 'ART'))
    velmora = os.path.join(host, 'velmora')

    def same_listing(what, entries):
        host_screen = read_png(host_snapshots(velmora, root, 'esc', work)[0])
        checks.check(f'drive root: {what}: lists what the host lists, nothing more',
                     lists_as_host(page, host_screen, entries, 'drive-root'))

    page.open('#quiet')
    page.js("document.getElementById('browse-pack').click()")
    for key in ('down', 'down', 'enter', None):  # ".." from the sample pack
        waits = page.wait_for('Board.state.keyWaits', 'VELMORA to wait for a key')
        if key:
            page.press(key)
            page.wait_for(f'Board.state.keyWaits > {waits}', 'VELMORA to take the key')
    same_listing('the sample pack alone', 1)
    page.press('esc')
    page.wait_for('Board.state.exitCode !== null', 'VELMORA to end')

    sub_folder_pack(os.path.join(root, 'MINE.ZIP'), True)
    shutil.copy(os.path.join(site, 'examples', 'art', sorted(os.listdir(os.path.join(root, 'ART')))[0]),
                os.path.join(root, 'PIECE.ANS'))
    page.driver.find_element('id', 'tab-browse').click()
    page.driver.find_element('id', 'browse-files').send_keys(
        '\n'.join(os.path.join(root, n) for n in ('MINE.ZIP', 'PIECE.ANS')))
    page.wait_for('Board.state.keyWaits >= 1', 'VELMORA to wait for a key')
    same_listing('with art given', 3)
    page.press('esc')
    page.wait_for('Board.state.exitCode !== null', 'VELMORA to end')


# Counts the programs' modules that are still alive (not yet collected).
COUNT_MODULES = """
window.liveModules = 0;
const gone = new FinalizationRegistry(() => window.liveModules--);
for (const name of ['createPixova', 'createVelmora']) {
    const create = window[name];
    window[name] = (module, ...rest) => {
        window.liveModules++;
        gone.register(module, name);
        return create(module, ...rest);
    };
}
"""

SHOWS = """
for (let i = 0; i < arguments[0]; i++)
    await page.show(window.program.name, window.program.bytes, 'display=none keys=esc');
"""


def fifty_shows(checks, page):
    """Fifty shows in a row leave the JS heap and the programs' modules (each
    with its WebAssembly memory) within one run's of where they started, and
    fetch the program's code no more."""
    driver = page.driver
    page.open('#quiet')
    driver.execute_script(COUNT_MODULES)

    def settled():
        for _ in range(3):  # finalizers run after the collection, in later tasks
            driver.execute_cdp_cmd('HeapProfiler.collectGarbage', {})
            time.sleep(0.2)
        heap = driver.execute_cdp_cmd('Runtime.getHeapUsage', {})['usedSize']
        return heap, page.js('liveModules')

    page.run_async('const tiles = page.site.demo.find(([n]) => n === "TILES.GIF");'
                   'window.program = await page.make([tiles], null, []);')
    page.run_async(SHOWS, 1)
    heap, modules = settled()
    page.run_async(SHOWS, 1)
    one_heap, _ = settled()
    page.run_async(SHOWS, 50)
    after_heap, after_modules = settled()
    # One run's: what one more show left behind, or 256 KiB (the compiler's
    # and the collector's own swings) when that is less.
    one_run = max(one_heap - heap, 256 * 1024)
    checks.check('fifty shows: the JS heap grows less than one run\'s',
                 after_heap - heap <= one_run, f'{heap} to {after_heap} bytes, one run {one_run}')
    checks.check('fifty shows: at most one program module more is alive',
                 after_modules - modules <= 1, f'{modules} to {after_modules}')
    fetched = page.js("performance.getEntriesByType('resource')"
                      ".filter(entry => entry.name.endsWith('/pixova.wasm')).length")
    checks.check("fifty shows: PIXOVA's code is fetched once", fetched == 1, f'{fetched} times')
    print(f'     (JS heap {heap // 1024} KiB to {after_heap // 1024} KiB; modules alive {modules} to '
          f'{after_modules})')


def console_clean(checks, driver):
    """No error on the browser's console through every case."""
    errors = [e['message'] for e in driver.get_log('browser') if e['level'] == 'SEVERE']
    checks.check('no error on the console', not errors, ' | '.join(errors[:3]))


def only_own_origin(checks, driver, origin):
    urls = []
    for entry in driver.get_log('performance'):
        message = json.loads(entry['message'])['message']
        if message['method'] == 'Network.requestWillBeSent':
            urls.append(message['params']['request']['url'])
    # The browser's own pages (chrome://) are no network requests.
    network = [u for u in urls if not u.startswith(('chrome:', 'data:', 'blob:'))]
    foreign = [u for u in network if not u.startswith(origin + '/')]
    checks.check('no request outside the site\'s origin', network and not foreign,
                 ' '.join(foreign[:5]))


def main():
    site, host, dos, run_dos, test_pictures = (os.path.abspath(a) for a in sys.argv[1:6])
    try:
        import selenium  # noqa: F401
    except ImportError:
        print('python3-selenium is not installed: skipped')
        return 77
    if not shutil.which('chromedriver') or not os.path.isfile(os.path.join(site, 'pixova.wasm')):
        print('chromium-driver or the web site is missing: skipped')
        return 77
    # A short folder name (8.3), shown as it is by the browser on both boards.
    work = os.path.join(tempfile.gettempdir(), f'WC{os.getpid() % 1000000}')
    os.mkdir(work)
    # A termination ends the run through the cleanup below.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    try:
        # The site as built now, in a copy of the test's own: a build running
        # beside the test may assemble build/web anew.
        site = shutil.copytree(site, os.path.join(work, 'site'))
        return check_site(site, host, dos, run_dos, test_pictures, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def check_site(site, host, dos, run_dos, test_pictures, work):
    checks = Checks()
    origin = serve(site)
    driver = start_browser(os.path.join(work, 'profile'))
    try:
        page = Page(driver, origin)
        demo_slideshow(checks, page, site, host, work)
        make_on_page(checks, page, site, host, dos, run_dos, work)
        make_converted(checks, page, site, host, test_pictures, work)
        browse_pack(checks, page, site, host, work, 'text view',
                    'down down down enter down down down enter end ~20 esc esc esc')
        browse_pack(checks, page, site, host, work, 'miniature view', '+ end enter ~20 esc esc')
        browse_pack(checks, page, site, host, work, 'touch keys',
                    'down down down enter end ~20 esc + esc', touch=True)
        plus_typed(checks, page, site, host, work)
        tabs_switch(checks, page)
        left_out(checks, page, site, work)
        zip_packs(checks, page, site, host, work)
        pack_sub_folders(checks, page, host, work)
        drive_root(checks, page, site, host, work)
        fifty_shows(checks, page)
        no_sideways_scroll(checks, page)
        screen_fits(checks, page)
        bad_program(checks, page)
        console_clean(checks, driver)
        only_own_origin(checks, driver, origin)
    finally:
        driver.quit()
    return 1 if checks.failed else 0


if __name__ == '__main__':
    sys.exit(main())
