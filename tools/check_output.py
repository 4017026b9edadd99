#!/usr/bin/env python3
"""Checks a Tesselor output folder against what a Split must have written.

usage: check_output.py --layout {panojs,openzoom,deepzoom,none} --tile N
                       --width W --height H --name INPUT [--format {jpg,raw}]
                       [--source PPM --quality Q [--filter F] [--skip-level0]]
                       [--extra PATH ...] OUTPUT_FOLDER

From the layout, the tile size, the image's size and the input's file name
alone it works out every tile, folder and descriptor a complete run leaves,
and compares the folder with them:

- the tile folders hold exactly the expected tiles, each of its expected
  pixel size (JPEG: a baseline frame of that size; RAW: width x height x 3
  bytes), and exactly the expected folders; files named with --extra (paths
  relative to the output folder, files a run must leave alone) may be there
  too, with their folders;
- the descriptors (ImageProperties.xml, img.xml, dzc_output.xml) have their
  exact bytes, and each viewer layout's page is there (PanoJS.html with the
  viewer call and heading of this image);
- with --source (the input's pixels as a binary PPM): level 0 holds the
  crops of the input, raw or as `cjpeg -quality Q -baseline` encodes them;
  with --filter 0 (Nearest) every coarser tile is exactly the finer tiles
  (as `djpeg` decodes them) joined and halved by the Nearest rule, then
  encoded by cjpeg; with the other filters each coarser tile stays close to
  the 2 x 2 mean of the finer tiles (where at least 8 x 8).

The rules, written here from the program's documentation and not from its
code: one tile side S = min(tile size, larger image side) on both axes (tile
size 256 for OpenZoom and Deep Zoom); cols = ceil(W / S), rows = ceil(H / S);
PanoJS, None and OpenZoom have as many coarser levels as the larger side can
be halved (remainder dropped) while it exceeds S, Deep Zoom ceil(log2(larger
side)) levels (none for 1 x 1). Each coarser level halves the tile grid
upward, ceil(n / 2), and its tile (x, y) is made of the finer tiles 2x..2x+1
by 2y..2y+1 that exist, halved, each side at least 1. The level table used
for Zoomify tile groups halves the image instead: entry F has
ceil((W >> (levels - F)) / S) x ceil((H >> (levels - F)) / S) tiles.
NUMTILES is the number of tiles written.

Exits with 0 when everything matches; otherwise lists each difference.
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile

DEEPZOOM_NS = 'http://schemas.microsoft.com/deepzoom/2009'


class Plan:
    """Everything a complete run of one layout must leave."""

    def __init__(self, layout, tile, width, height, name, fmt):
        self.layout, self.width, self.height, self.name, self.fmt = layout, width, height, name, fmt
        nominal = 256 if layout in ('openzoom', 'deepzoom') else tile
        self.side = min(nominal, max(width, height))
        self.cols = -(-width // self.side)
        self.rows = -(-height // self.side)
        larger = max(width, height)
        if layout == 'deepzoom':
            self.levels = (larger - 1).bit_length() if larger > 1 else 0
        else:
            self.levels, m = 0, larger
            while m > self.side:
                m //= 2
                self.levels += 1
        if layout == 'none':
            self.levels_built = 0
        else:
            self.levels_built = self.levels
        # Level table, entry F = the image halved levels - F times.
        self.table = {}
        for f in range(self.levels, -1, -1):
            w, h = width >> (self.levels - f), height >> (self.levels - f)
            c, r = -(-w // self.side), -(-h // self.side)
            self.table[f] = (c, r)
        self.ext = '.' + fmt
        self.out_root = {'panojs': 'img/', 'none': 'img/', 'openzoom': 'img/',
                         'deepzoom': 'ClientBin/GeneratedImages/dzc_output_images/img_files/'}[layout]
        self.folders = set()
        self.steps = self._steps()

    def level_number(self, step):
        """The level number of the step-th level of the work (0 = full)."""
        if self.layout in ('panojs', 'none'):
            return step
        return self.levels - step

    def tile_path(self, level, x, y):
        if self.layout in ('panojs', 'none'):
            prefix = self.name[:-4] if len(self.name) >= 4 else ''
            return 'img/%s_%05d_%05d_%05d%s' % (prefix, level, x, y, self.ext)
        if self.layout == 'openzoom':
            index = sum(c * r for f, (c, r) in self.table.items() if f < level)
            if y + 1 > 1:
                index += y * self.table[level][0]
            index += x
            return 'img/TileGroup%d/%d-%d-%d%s' % (index // 256, level, x, y, self.ext)
        return '%s%d/%d_%d%s' % (self.out_root, level, x, y, self.ext)

    def _folder_of(self, path):
        return path[:path.rfind('/')]

    def _steps(self):
        """Per level of the work: column widths, row heights, and for each
        coarser level the merges (sources, target)."""
        widths = [min(self.side, self.width - x * self.side) for x in range(self.cols)]
        heights = [min(self.side, self.height - y * self.side) for y in range(self.rows)]
        steps = [{'level': self.level_number(0), 'widths': widths, 'heights': heights, 'merges': []}]
        for x in range(self.cols):
            for y in range(self.rows):
                self.folders.add(self._folder_of(self.tile_path(self.level_number(0), x, y)))
        for i in range(1, self.levels_built + 1):
            finer, level = steps[-1]['level'], self.level_number(i)
            fw, fh = steps[-1]['widths'], steps[-1]['heights']
            nw = [max(1, (fw[2 * x] + (fw[2 * x + 1] if 2 * x + 1 < len(fw) else 0)) // 2)
                  for x in range((len(fw) + 1) // 2)]
            nh = [max(1, (fh[2 * y] + (fh[2 * y + 1] if 2 * y + 1 < len(fh) else 0)) // 2)
                  for y in range((len(fh) + 1) // 2)]
            merges = []
            for oy in range(len(nh)):
                for ox in range(len(nw)):
                    sources = [(finer, 2 * ox + dx, 2 * oy + dy) for dy in (0, 1) for dx in (0, 1)]
                    # The folder of every name of a merge is made, whether
                    # the tile exists or not.
                    for lv, sx, sy in sources + [(level, ox, oy)]:
                        self.folders.add(self._folder_of(self.tile_path(lv, sx, sy)))
                    present = [(lv, sx, sy) for lv, sx, sy in sources
                               if sx < len(fw) and sy < len(fh)]
                    merges.append((present, (level, ox, oy)))
            steps.append({'level': level, 'widths': nw, 'heights': nh, 'merges': merges})
        return steps

    def tiles(self):
        """{relative path: (width, height)} of every tile."""
        out = {}
        for step in self.steps:
            for y, h in enumerate(step['heights']):
                for x, w in enumerate(step['widths']):
                    out[self.tile_path(step['level'], x, y)] = (w, h)
        return out

    def descriptors(self):
        """{relative path: exact bytes} of the generated files."""
        crlf = lambda lines: ''.join(l + '\r\n' for l in lines).encode('latin-1')
        W, H, S = self.width, self.height, self.side
        if self.layout == 'openzoom':
            return {'img/ImageProperties.xml': crlf([
                '<IMAGE_PROPERTIES WIDTH="%d" HEIGHT="%d" NUMTILES="%d" NUMIMAGES="1" '
                'VERSION="1.8" TILESIZE="%d" />' % (W, H, len(self.tiles()), S)])}
        if self.layout == 'deepzoom':
            gen = 'ClientBin/GeneratedImages/'
            return {
                gen + 'dzc_output_images/img.xml': crlf([
                    '<?xml version="1.0" encoding="utf-8"?><Image TileSize="256" Overlap="0" '
                    'Format="jpg" ServerFormat="Default" xmlns="%s"><Size Width="%d" '
                    'Height="%d" /></Image>' % (DEEPZOOM_NS, W, H)]),
                gen + 'dzc_output.xml': crlf([
                    '<?xml version="1.0" encoding="utf-8"?>',
                    '<Collection MaxLevel="8" TileSize="%d" Format="jpg" NextItemId="1" '
                    'ServerFormat="Default" xmlns="%s">' % (S, DEEPZOOM_NS),
                    '  <Items>',
                    '    <I Id="0" N="0" Source="dzc_output_images/img.xml">',
                    '      <Size Width="%d" Height="%d" />' % (W, H),
                    '      <Viewport Width="1" X="-0" Y="-0" />',
                    '    </I>',
                    '  </Items>',
                    '</Collection>'])}
        return {}

    def page(self):
        return {'panojs': 'PanoJS.html', 'openzoom': 'OpenZoom.html',
                'deepzoom': 'DeepZoom.html'}.get(self.layout)


def jpeg_frame(data):
    """(width, height, baseline) of a JPEG's frame header, or None."""
    if data[:2] != b'\xff\xd8':
        return None
    i = 2
    while i + 4 <= len(data):
        if data[i] != 0xFF:
            return None
        marker = data[i + 1]
        if marker == 0xFF:
            i += 1
            continue
        length = struct.unpack('>H', data[i + 2:i + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2, 0xC3):
            h, w = struct.unpack('>HH', data[i + 5:i + 9])
            return w, h, marker == 0xC0
        if marker == 0xDA:
            return None
        i += 2 + length
    return None


def read_ppm(path):
    with open(path, 'rb') as f:
        data = f.read()
    fields, i = [], 0
    while len(fields) < 4:
        while data[i:i + 1].isspace():
            i += 1
        if data[i:i + 1] == b'#':
            i = data.index(b'\n', i)
            continue
        j = i
        while not data[j:j + 1].isspace():
            j += 1
        fields.append(data[i:j])
        i = j
    if fields[0] != b'P6' or fields[3] != b'255':
        raise ValueError(path + ': not an 8-bit binary PPM')
    w, h = int(fields[1]), int(fields[2])
    return w, h, data[i + 1:i + 1 + w * h * 3]


class Image:
    """Rows of R, G, B bytes."""

    def __init__(self, w, h, pixels=None):
        self.w, self.h = w, h
        self.px = bytearray(pixels) if pixels is not None else bytearray(w * h * 3)

    def crop(self, x0, y0, w, h):
        out = Image(w, h)
        for y in range(h):
            s = ((y0 + y) * self.w + x0) * 3
            out.px[y * w * 3:(y + 1) * w * 3] = self.px[s:s + w * 3]
        return out

    def paste(self, src, x0, y0):
        for y in range(src.h):
            d = ((y0 + y) * self.w + x0) * 3
            self.px[d:d + src.w * 3] = src.px[y * src.w * 3:(y + 1) * src.w * 3]

    def ppm(self):
        return b'P6\n%d %d\n255\n' % (self.w, self.h) + bytes(self.px)


def nearest(src, w, h):
    """The Nearest stretch: 16.16 steps, no half-pixel offset."""
    xstep, ystep = (src.w << 16) // w, (src.h << 16) // h
    out = Image(w, h)
    cols = [((x * xstep) >> 16) * 3 for x in range(w)]
    for y in range(h):
        s = ((y * ystep) >> 16) * src.w * 3
        row = out.px
        d = y * w * 3
        for x, c in enumerate(cols):
            row[d:d + 3] = src.px[s + c:s + c + 3]
            d += 3
    return out


def box_half(src, w, h):
    """Mean of each 2 x 2 block (edges clamped), a reference for the kernels."""
    # Byte offsets of the two source columns of each output byte (R, G, B).
    pairs = [(min(2 * x, src.w - 1) * 3 + c, min(2 * x + 1, src.w - 1) * 3 + c)
             for x in range(w) for c in range(3)]
    out = Image(w, h)
    stride = src.w * 3
    for y in range(h):
        y0, y1 = min(2 * y, src.h - 1), min(2 * y + 1, src.h - 1)
        top = src.px[y0 * stride:(y0 + 1) * stride]
        bottom = src.px[y1 * stride:(y1 + 1) * stride]
        out.px[y * w * 3:(y + 1) * w * 3] = bytes(
            (top[a] + top[b] + bottom[a] + bottom[b] + 2) // 4 for a, b in pairs)
    return out


class Tools:
    def __init__(self, scratch):
        self.scratch = scratch
        self.count = 0

    def _run(self, args, data):
        run = subprocess.run(args, input=data, capture_output=True)
        if run.returncode != 0:
            raise RuntimeError('%s failed: %s' % (args[0], run.stderr.decode(errors='replace')))
        return run.stdout

    def cjpeg(self, image, quality):
        return self._run(['cjpeg', '-quality', str(quality), '-baseline'], image.ppm())

    def djpeg(self, path):
        with open(path, 'rb') as f:
            data = f.read()
        out = self._run(['djpeg', '-pnm'], data)
        name = os.path.join(self.scratch, 'decoded.ppm')
        with open(name, 'wb') as f:
            f.write(out)
        w, h, px = read_ppm(name)
        return Image(w, h, px)


def check(args):
    plan = Plan(args.layout, args.tile, args.width, args.height, args.name, args.format)
    root = args.output.rstrip('/') + '/'
    problems = []
    tiles = plan.tiles()
    descriptors = plan.descriptors()

    # The tile root holds the tiles, the descriptors written there and folders.
    tile_root = root + plan.out_root
    found_files, found_dirs = set(), set()
    for dirpath, dirnames, filenames in os.walk(tile_root):
        rel = os.path.relpath(dirpath, root).replace(os.sep, '/')
        for d in dirnames:
            found_dirs.add(rel + '/' + d)
        for f in filenames:
            found_files.add(rel + '/' + f)
    expected_files = set(tiles) | {p for p in descriptors if p.startswith(plan.out_root)}
    extras = set(args.extra)
    extra_dirs = set()
    for p in extras:
        while '/' in p:
            p = p[:p.rfind('/')]
            extra_dirs.add(p)
    for p in sorted(expected_files - found_files):
        problems.append('missing: ' + p)
    for p in sorted(found_files - expected_files - extras):
        problems.append('unexpected: ' + p)
    expected_dirs = {d for d in plan.folders if d != plan.out_root.rstrip('/')}
    for d in sorted(expected_dirs - found_dirs):
        problems.append('missing folder: ' + d)
    for d in sorted(found_dirs - expected_dirs - extra_dirs):
        problems.append('unexpected folder: ' + d)
    for p in sorted(extras):
        if not os.path.isfile(root + p):
            problems.append('gone: ' + p)

    for path, (w, h) in sorted(tiles.items()):
        full = root + path
        if not os.path.isfile(full):
            continue
        with open(full, 'rb') as f:
            data = f.read()
        if plan.fmt == 'raw':
            if len(data) != w * h * 3:
                problems.append('%s: %d bytes, expected %d x %d x 3' % (path, len(data), w, h))
            continue
        frame = jpeg_frame(data)
        if frame is None:
            problems.append(path + ': not a JPEG file')
        elif frame != (w, h, True):
            problems.append('%s: frame %s, expected baseline %d x %d' % (path, frame, w, h))

    for path, content in sorted(descriptors.items()):
        full = root + path
        if not os.path.isfile(full):
            problems.append('missing: ' + path)
        else:
            with open(full, 'rb') as f:
                if f.read() != content:
                    problems.append(path + ': bytes differ from the expected descriptor')
    page = plan.page()
    if page and not os.path.isfile(root + page):
        problems.append('missing page: ' + page)
    if page == 'PanoJS.html' and os.path.isfile(root + page):
        with open(root + page, 'rb') as f:
            text = f.read().decode('latin-1')
        n = plan.name[:-4] if len(plan.name) >= 4 else ''
        call = "createViewer( viewer1, 'viewer1', 'img', '%s_', %d, %d, %d );" % (
            n, plan.width, plan.height, plan.side)
        if call not in text:
            problems.append('PanoJS.html lacks: ' + call)
        if '@1@@@' in text or '@2@@@' in text:
            problems.append('PanoJS.html still holds a marker line')

    if args.source and not problems:
        problems += check_pixels(plan, root, args)
    return plan, tiles, problems


def check_pixels(plan, root, args):
    problems = []
    w, h, px = read_ppm(args.source)
    if (w, h) != (plan.width, plan.height):
        return ['source is %d x %d, not %d x %d' % (w, h, plan.width, plan.height)]
    source = Image(w, h, px)
    with tempfile.TemporaryDirectory() as scratch:
        tools = Tools(scratch)
        level0 = plan.steps[0]
        y0 = 0
        for y, th in enumerate([] if args.skip_level0 else level0['heights']):
            x0 = 0
            for x, tw in enumerate(level0['widths']):
                path = plan.tile_path(level0['level'], x, y)
                crop = source.crop(x0, y0, tw, th)
                with open(root + path, 'rb') as f:
                    data = f.read()
                want = bytes(crop.px) if plan.fmt == 'raw' else tools.cjpeg(crop, args.quality)
                if data != want:
                    problems.append(path + ': not the crop of the source at (%d, %d)' % (x0, y0))
                x0 += tw
            y0 += th
        if plan.fmt != 'jpg':
            return problems
        decoded = {}

        def tile(level, x, y):
            key = (level, x, y)
            if key not in decoded:
                decoded[key] = tools.djpeg(root + plan.tile_path(level, x, y))
            return decoded[key]

        for step in plan.steps[1:]:
            for present, (level, ox, oy) in step['merges']:
                parts = {(sx % 2, sy % 2): tile(lv, sx, sy) for lv, sx, sy in present}
                tl = parts[(0, 0)]
                mw = tl.w + (parts[(1, 0)].w if (1, 0) in parts else 0)
                mh = tl.h + (parts[(0, 1)].h if (0, 1) in parts else 0)
                mosaic = Image(mw, mh)
                for (dx, dy), part in parts.items():
                    mosaic.paste(part, tl.w * dx, tl.h * dy)
                nw, nh = max(1, mw // 2), max(1, mh // 2)
                path = plan.tile_path(level, ox, oy)
                if args.filter == 0:
                    halved = nearest(mosaic, nw, nh) if (nw, nh) != (mw, mh) else mosaic
                    with open(root + path, 'rb') as f:
                        if f.read() != tools.cjpeg(halved, args.quality):
                            problems.append(path + ': not the Nearest halving of its sources')
                    continue
                # Tiles smaller than 8 pixels on a side are mostly edge,
                # where the kernels and the mean part ways.
                if min(nw, nh) < 8:
                    continue
                got, want = tile(level, ox, oy), box_half(mosaic, nw, nh)
                diff = sum(abs(a - b) for a, b in zip(got.px, want.px)) / max(1, len(want.px))
                if diff > args.tolerance:
                    problems.append('%s: mean difference %.2f from the 2 x 2 mean of its sources'
                                    % (path, diff))
    return problems


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--layout', required=True, choices=['panojs', 'openzoom', 'deepzoom', 'none'])
    parser.add_argument('--tile', type=int, default=256)
    parser.add_argument('--width', type=int, required=True)
    parser.add_argument('--height', type=int, required=True)
    parser.add_argument('--name', required=True, help="the input's file name")
    parser.add_argument('--format', default='jpg', choices=['jpg', 'raw'])
    parser.add_argument('--source', help="the input's pixels as a binary PPM")
    parser.add_argument('--quality', type=int, default=100)
    parser.add_argument('--filter', type=int, default=0, choices=[0, 1, 2, 3])
    parser.add_argument('--skip-level0', action='store_true',
                        help='leave out the comparison of level 0 with the source (it does not '
                             'depend on the filter: checked once is enough)')
    parser.add_argument('--tolerance', type=float, default=8.0,
                        help='largest mean difference from the 2 x 2 mean (filters 1-3)')
    parser.add_argument('--extra', action='append', default=[],
                        help='a file (relative to the output folder) that is not the run\'s '
                             'and must still be there')
    parser.add_argument('output')
    args = parser.parse_args(argv[1:])
    plan, tiles, problems = check(args)
    for p in problems:
        print(p)
    print('%s %dx%d tile %d: %d levels, %d tiles, %d folders: %s' % (
        args.layout, args.width, args.height, plan.side, plan.levels, len(tiles),
        len(plan.folders), 'ok' if not problems else '%d problems' % len(problems)))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
