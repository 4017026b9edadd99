#!/usr/bin/env python3
"""Opens viewer pages in headless Chromium and checks what they show.

usage: viewer_check.py --source PPM --scratch DIR [--serve ROOT] URL...

For each URL, in one fresh browser (a new profile, no network use): loads
the page, waits until the page reports its tiles drawn (window.tesselorState
.ready), takes a screenshot and compares the part where the page drew the
image with the source scaled down to that size by ImageMagick. A page passes
when the picture is close to the source (mean difference per channel below
--tolerance) and not blank, every tile the viewer asked for loaded, the page
found the source's size, and it loaded nothing but local files and the
loopback server; zoomed in to the full resolution, the viewer then loads
tiles of its finest level, none failing. A picture drawn less than 16 pixels wide or high (a strip
such as 100000 x 1) has no picture to compare: it passes on the rest.

The browser is driven over its DevTools protocol on a pipe (fds 3 and 4).
"""
import argparse
import base64
import fcntl
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

CHROMIUM_FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                  '--disable-background-networking', '--disable-component-update', '--disable-sync',
                  '--disable-default-apps', '--disable-extensions', '--mute-audio',
                  '--remote-debugging-pipe']
WIDTH, HEIGHT = 640, 480


class Browser:
    def __init__(self, profile):
        exe = shutil.which('chromium')
        if not exe:
            sys.exit('chromium is missing: install the Debian package chromium')
        to_child_r, self.to_child = os.pipe()
        self.from_child, from_child_w = os.pipe()
        # The child's ends go to fds 3 and 4 (the protocol's pipe), moved
        # clear of them first so neither dup2 clobbers the other.
        high = []
        for fd in (to_child_r, from_child_w):
            high.append(fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 10))
            os.close(fd)
        to_child_r, from_child_w = high

        def wire():
            os.dup2(to_child_r, 3)
            os.dup2(from_child_w, 4)

        self.proc = subprocess.Popen(
            [exe] + CHROMIUM_FLAGS + ['--user-data-dir=' + profile,
                                      '--window-size=%d,%d' % (WIDTH, HEIGHT), 'about:blank'],
            close_fds=False, preexec_fn=wire,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_child_r)
        os.close(from_child_w)
        self.buffer = b''
        self.next_id = 0
        self.events = []
        target = self.call('Target.createTarget', {'url': 'about:blank'})['targetId']
        self.session = self.call('Target.attachToTarget',
                                 {'targetId': target, 'flatten': True})['sessionId']
        self.call('Network.enable', session=True)
        self.call('Page.enable', session=True)
        self.call('Emulation.setDeviceMetricsOverride',
                  {'width': WIDTH, 'height': HEIGHT, 'deviceScaleFactor': 1, 'mobile': False},
                  session=True)

    def _read_message(self, deadline):
        while b'\0' not in self.buffer:
            if time.time() > deadline:
                raise TimeoutError('no answer from chromium')
            chunk = os.read(self.from_child, 1 << 16)
            if not chunk:
                raise RuntimeError('chromium closed its pipe')
            self.buffer += chunk
        raw, self.buffer = self.buffer.split(b'\0', 1)
        return json.loads(raw)

    def call(self, method, params=None, session=False, timeout=30):
        self.next_id += 1
        message = {'id': self.next_id, 'method': method, 'params': params or {}}
        if session:
            message['sessionId'] = self.session
        os.write(self.to_child, json.dumps(message).encode() + b'\0')
        deadline = time.time() + timeout
        while True:
            reply = self._read_message(deadline)
            if reply.get('id') == self.next_id:
                if 'error' in reply:
                    raise RuntimeError('%s: %s' % (method, reply['error']))
                return reply.get('result', {})
            self.events.append(reply)

    def evaluate(self, expression):
        result = self.call('Runtime.evaluate', {'expression': expression, 'returnByValue': True},
                           session=True)
        return result.get('result', {}).get('value')

    def close(self):
        try:
            self.call('Browser.close', timeout=5)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        os.close(self.to_child)
        os.close(self.from_child)


def read_ppm(data):
    fields, i = [], 0
    while len(fields) < 4:
        while data[i:i + 1].isspace():
            i += 1
        j = i
        while not data[j:j + 1].isspace():
            j += 1
        fields.append(data[i:j])
        i = j
    w, h = int(fields[1]), int(fields[2])
    return w, h, data[i + 1:i + 1 + w * h * 3]


def magick(args):
    run = subprocess.run(['convert'] + args + ['ppm:-'], capture_output=True)
    if run.returncode != 0:
        raise RuntimeError('convert failed: ' + run.stderr.decode(errors='replace'))
    return read_ppm(run.stdout)


def local(url):
    return url.startswith(('file:', 'data:', 'about:', 'blob:', 'http://127.0.0.1'))


# The descriptor a served page must read, by the page's name.
DESCRIPTORS = {'OpenZoom.html': 'img/ImageProperties.xml',
               'DeepZoom.html': 'dzc_output_images/img.xml'}


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(root):
    """Serves root on 127.0.0.1 from a thread; returns the server."""
    handler = functools.partial(QuietHandler, directory=root)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


# How long a page may take to draw its tiles: a limit for a page that never
# does, generous for a loaded machine (the waits end as soon as it has).
PAGE_WAIT_SECONDS = 120


def check_page(browser, url, source, scratch, tolerance, index):
    browser.events.clear()
    browser.call('Page.navigate', {'url': url}, session=True)
    deadline, state = time.time() + PAGE_WAIT_SECONDS, None
    while time.time() < deadline:
        state = browser.evaluate('JSON.stringify(window.tesselorState || null)')
        state = json.loads(state) if state else None
        if state and (state.get('ready') or state.get('error')):
            break
        time.sleep(0.1)
    problems = []
    requests = [e['params']['request']['url'] for e in browser.events
                if e.get('method') == 'Network.requestWillBeSent']
    remote = [u for u in requests if not local(u)]
    if remote:
        problems.append('loaded from the network: ' + ', '.join(remote))
    page = url.rsplit('/', 1)[-1]
    if url.startswith('http:') and page in DESCRIPTORS:
        if not any(u.endswith(DESCRIPTORS[page]) for u in requests):
            problems.append('served, but never read ' + DESCRIPTORS[page])
    if state and state.get('failedTiles'):
        problems.append('tiles failed to load: ' + ', '.join(state['failedTiles'][:5]))
    sw, sh, _ = read_ppm(open(source, 'rb').read())
    if state and state.get('ready') and (state.get('width'), state.get('height')) != (sw, sh):
        problems.append('the page found the size %sx%s, not %dx%d' % (state.get('width'), state.get('height'), sw, sh))
    if not state or not state.get('ready'):
        seen = browser.evaluate(
            'JSON.stringify({visibility: document.visibilityState, items: window.tesselorViewer ? '
            'window.tesselorViewer.world.getItemCount() : null, loaded: window.tesselorViewer && '
            'window.tesselorViewer.world.getItemCount() ? '
            'window.tesselorViewer.world.getItemAt(0).getFullyLoaded() : null})')
        problems.append('tiles never drawn (state %s, page %s)' % (json.dumps(state), seen))
        return problems, state
    compare(browser, state, source, scratch, tolerance, index, problems)
    zoom_in(browser, state, problems)
    return problems, state


def compare(browser, state, source, scratch, tolerance, index, problems):
    """The screenshot of the picture against the source scaled to its size."""
    shot = os.path.join(scratch, 'shot%d.png' % index)
    with open(shot, 'wb') as f:
        f.write(base64.b64decode(browser.call('Page.captureScreenshot', {'format': 'png'},
                                              session=True)['data']))
    sw, sh, _ = read_ppm(open(source, 'rb').read())
    rect = state['imageRect']
    x, y = int(round(rect['x'])), int(round(rect['y']))
    w, h = int(round(rect['w'])), int(round(rect['h']))
    # Leave out the edge pixels, where the page's background blends in.
    x, y, w, h = x + 2, y + 2, w - 4, h - 4
    if w < 16 or h < 16:
        state['compared'] = False
        return
    _, _, shown = magick([shot, '-crop', '%dx%d+%d+%d' % (w, h, x, y), '+repage'])
    # The same part of the source, scaled to the shown size.
    scale_x, scale_y = rect['w'] / sw, rect['h'] / sh
    crop = '%dx%d+%d+%d' % (round((w) / scale_x), round((h) / scale_y),
                            round(2 / scale_x), round(2 / scale_y))
    _, _, wanted = magick([source, '-crop', crop, '+repage', '-resize', '%dx%d!' % (w, h)])
    if len(shown) != len(wanted):
        problems.append('screenshot crop %d bytes, source %d bytes' % (len(shown), len(wanted)))
        return
    diff = sum(abs(a - b) for a, b in zip(shown, wanted)) / len(wanted)
    mean = sum(shown) / len(shown)
    spread = (sum((v - mean) ** 2 for v in shown[::7]) / len(shown[::7])) ** 0.5
    state['difference'], state['spread'] = round(diff, 2), round(spread, 2)
    if diff > tolerance:
        problems.append('mean difference %.2f from the scaled source (at most %.2f)' % (diff, tolerance))
    if spread < 10:
        problems.append('the picture is nearly blank (spread %.2f)' % spread)


ZOOM_IN = """(function () {
  var viewer = window.tesselorViewer, item = viewer.world.getItemAt(0);
  viewer.viewport.zoomTo(item.imageToViewportZoom(1), null, true);
  return viewer.source.maxLevel;
})()"""

ZOOM_STATE = """JSON.stringify({loaded: window.tesselorViewer.world.getItemAt(0).getFullyLoaded(),
  levels: window.tesselorState.loadedLevels || [], failed: window.tesselorState.failedTiles || []})"""


def zoom_in(browser, state, problems):
    """Zooms to the full resolution at the picture's centre: the viewer's
    tiles of the finest level load (their names and groups as the viewer
    works them out, not as the page's probe found them)."""
    top = browser.evaluate(ZOOM_IN)
    deadline, zoom = time.time() + PAGE_WAIT_SECONDS, {}
    while time.time() < deadline:
        time.sleep(0.2)
        zoom = json.loads(browser.evaluate(ZOOM_STATE))
        if zoom['failed'] or (zoom['loaded'] and top in zoom['levels']):
            break
    state['zoomedLevels'] = sorted(set(zoom.get('levels', [])))
    if zoom.get('failed'):
        problems.append('tiles failed to load at full resolution: ' + ', '.join(zoom['failed'][:5]))
    elif top not in zoom.get('levels', []):
        problems.append('zoomed in, the viewer loaded no tile of its finest level %s' % top)


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument('--source', required=True)
    parser.add_argument('--scratch', required=True)
    parser.add_argument('--tolerance', type=float, default=12.0)
    parser.add_argument('--serve', help='a folder to serve on the loopback address')
    parser.add_argument('urls', nargs='+')
    args = parser.parse_args(argv[1:])
    failed = 0
    server = serve(args.serve) if args.serve else None
    if server:
        base = 'http://127.0.0.1:%d/' % server.server_address[1]
        args.urls = [base + u[len('served:'):] if u.startswith('served:') else u for u in args.urls]
    profile = tempfile.mkdtemp(prefix='profile-', dir=args.scratch)
    browser = Browser(profile)
    try:
        for index, url in enumerate(args.urls):
            problems, state = check_page(browser, url, args.source, args.scratch, args.tolerance, index)
            print('%s: %s %s' % (url, 'ok' if not problems else 'FAILED', json.dumps(state)))
            for p in problems:
                print('  ' + p)
            failed += bool(problems)
    finally:
        browser.close()
        if server:
            server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
