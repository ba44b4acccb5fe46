#!/usr/bin/env python3
"""The web site in a real browser (headless Chromium through Selenium),
against the host board's snapshots of the same programs and keys.

Each case runs a program headless on the host board with a key script and
snapshots, then drives the page with the same keys as real key-down and
key-up events: before each key, the canvas must come to equal the host's
snapshot taken before that key, pixel for pixel. The program made on the
page must equal, byte for byte, the one PIXOVA.EXE writes under DOSBox. No
request may leave the site's own origin.

Usage: check_web.py SITE HOST_DIR DOS_DIR RUN_DOS
Exit status 0 when every check passed, 77 when no browser is installed.
"""
import base64
import functools
import http.server
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

WAIT_SECONDS = 20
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
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = row[x - channels] if x >= channels else 0
            b = previous[x]
            c = previous[x - channels] if x >= channels else 0
            if kind == 1:
                row[x] = (row[x] + a) & 0xFF
            elif kind == 2:
                row[x] = (row[x] + b) & 0xFF
            elif kind == 3:
                row[x] = (row[x] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[x] = (row[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(bytes(row))
        previous = row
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
    options.set_capability('goog:loggingPrefs', {'performance': 'ALL'})
    return webdriver.Chrome(service=Service(shutil.which('chromedriver')), options=options)


class Page:
    def __init__(self, driver, origin):
        self.driver, self.origin, self.loads = driver, origin, 0

    def open(self, hash_part=''):
        """Loads the page afresh (a query of its own each time)."""
        self.loads += 1
        self.driver.get(f'{self.origin}/index.html?{self.loads}{hash_part}')
        self.driver.execute_async_script('page.ready.then(arguments[0])')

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
        """Waits until the canvas equals the snapshot; the differing pixels if
        never (and the canvas beside the snapshot as NAME.page.png when the
        WEB_CHECK_KEEP folder is set)."""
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
        actions = ActionChains(self.driver)
        if token == '+':
            actions.key_down(Keys.SHIFT, screen).send_keys('=').key_up(Keys.SHIFT)
        else:
            actions.send_keys_to_element(screen, names.get(token, token))
        actions.perform()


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
                 shown.strip() == host_run.stderr.strip() == 'pixova: BAD.GIF: not a GIF picture'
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


def only_own_origin(checks, driver, origin):
    import json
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
    site, host, dos, run_dos = (os.path.abspath(a) for a in sys.argv[1:5])
    try:
        import selenium  # noqa: F401
    except ImportError:
        print('python3-selenium is not installed: skipped')
        return 77
    if not shutil.which('chromedriver') or not os.path.isfile(os.path.join(site, 'pixova.wasm')):
        print('chromium-driver or the web site is missing: skipped')
        return 77
    checks = Checks()
    # A short folder name (8.3), shown as it is by the browser on both boards.
    work = os.path.join(tempfile.gettempdir(), f'WC{os.getpid() % 1000000}')
    os.mkdir(work)
    origin = serve(site)
    driver = start_browser(os.path.join(work, 'profile'))
    try:
        page = Page(driver, origin)
        demo_slideshow(checks, page, site, host, work)
        make_on_page(checks, page, site, host, dos, run_dos, work)
        browse_pack(checks, page, site, host, work, 'text view',
                    'down down down enter down down down enter end ~20 esc esc esc')
        browse_pack(checks, page, site, host, work, 'miniature view', '+ end enter ~20 esc esc')
        browse_pack(checks, page, site, host, work, 'touch keys',
                    'down down down enter end ~20 esc + esc', touch=True)
        only_own_origin(checks, driver, origin)
    finally:
        driver.quit()
        shutil.rmtree(work, ignore_errors=True)
    return 1 if checks.failed else 0


if __name__ == '__main__':
    sys.exit(main())
