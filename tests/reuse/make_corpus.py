# Makes the reuse sweep's files of one format with tools that are not ours:
# Pillow, pypng, ImageMagick, netpbm, libtiff's tools, cjpeg and OpenJPEG.
# The files of a format differ from each other in what a load derives
# state from: depth, colour type, palette, gamma, size, frame count.
#
#   make_corpus.py <folder> <extension>...
#
# Writes the files of each extension into <folder>/<extension>/ and their
# names, one a line, to <folder>/<extension>/files.txt.
import os
import random
import struct
import subprocess
import sys

import png
from PIL import Image

out, ext = "", ""
names = []


def path(name):
    return os.path.join(out, name)


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def piped(args, src, dst):
    with open(src, "rb") as i, open(dst, "wb") as o:
        subprocess.run(args, check=True, stdin=i, stdout=o, stderr=subprocess.DEVNULL)


def pixels(w, h, seed, channels=3, colours=0):
    rnd = random.Random(seed)
    if colours:
        table = [tuple(rnd.randrange(256) for _ in range(channels)) for _ in range(colours)]
        return [table[rnd.randrange(colours)] for _ in range(w * h)]
    return [tuple(rnd.randrange(256) for _ in range(channels)) for _ in range(w * h)]


def pillow(mode, w, h, seed, colours=0):
    """An image of Mode with deterministic pixels (Colours > 0: that many colours)."""
    if mode in ("1", "L", "P"):
        im = Image.new("L", (w, h))
        levels = colours or 256
        rnd = random.Random(seed)
        im.putdata([rnd.randrange(levels) * (255 // max(levels - 1, 1)) for _ in range(w * h)])
        if mode == "1":
            return im.point(lambda v: 255 if v >= 128 else 0).convert("1")
        if mode == "P":
            rgb = Image.new("RGB", (w, h))
            rgb.putdata(pixels(w, h, seed, 3, colours or 200))
            return rgb.quantize(colors=colours or 200)
        return im
    im = Image.new(mode, (w, h))
    im.putdata(pixels(w, h, seed, len(mode), colours))
    return im


def save(name, im, **options):
    im.save(path(name), **options)
    names.append(name)


def pnm(name, mode, w, h, seed, colours=0):
    """A netpbm file from Pillow, the input of the other tools."""
    im = pillow(mode, w, h, seed, colours)
    im.save(path(name))
    return path(name)


def magick(name, *args, coder=""):
    """ImageMagick's file; Coder ("BMP3:") chooses its writer where the extension does not."""
    run("convert", *args, coder + path(name))
    names.append(name)


def pypng(name, w, h, rows, **options):
    with open(path(name), "wb") as f:
        png.Writer(w, h, **options).write(f, rows)
    names.append(name)


def rows_of(w, h, seed, planes, depth):
    rnd = random.Random(seed)
    top = (1 << depth) - 1
    return [[rnd.randint(0, top) for _ in range(w * planes)] for _ in range(h)]



def make():
    if ext == "png":
        # The pair of the gamma fault first: 1-bit grey, then 8-bit RGB, both with gAMA.
        pypng("g1-gamma.png", 5, 3, rows_of(5, 3, 1, 1, 1), greyscale=True, bitdepth=1, gamma=0.45455)
        pypng("rgb8-gamma.png", 2, 1, [[0x80, 0x80, 0x80, 0xC0, 0x40, 0x20]], greyscale=False, bitdepth=8,
              gamma=0.45455)
        pypng("g2.png", 7, 2, rows_of(7, 2, 2, 1, 2), greyscale=True, bitdepth=2)
        pypng("g4-interlaced.png", 9, 9, rows_of(9, 9, 3, 1, 4), greyscale=True, bitdepth=4, interlace=True)
        pypng("g8-trns.png", 4, 4, rows_of(4, 4, 4, 1, 8), greyscale=True, bitdepth=8, transparent=7)
        pypng("g16-gamma.png", 3, 5, rows_of(3, 5, 5, 1, 16), greyscale=True, bitdepth=16, gamma=1.0)
        pypng("ga8.png", 6, 3, rows_of(6, 3, 6, 2, 8), greyscale=True, alpha=True, bitdepth=8)
        pypng("rgb16.png", 5, 4, rows_of(5, 4, 7, 3, 16), greyscale=False, bitdepth=16)
        pypng("rgb8-trns.png", 3, 3, rows_of(3, 3, 8, 3, 8), greyscale=False, bitdepth=8, transparent=(1, 2, 3))
        pypng("rgba8-gamma.png", 8, 2, rows_of(8, 2, 9, 4, 8), greyscale=False, alpha=True, bitdepth=8,
              gamma=0.8)
        pypng("rgba16.png", 2, 2, rows_of(2, 2, 10, 4, 16), greyscale=False, alpha=True, bitdepth=16)
        pypng("p1.png", 11, 1, rows_of(11, 1, 11, 1, 1), palette=[(255, 0, 0), (0, 0, 255)], bitdepth=1)
        pypng("p4-trns.png", 4, 6, rows_of(4, 6, 12, 1, 3), bitdepth=4,
              palette=[(10, 20, 30, 0), (200, 100, 50, 128), (1, 2, 3), (4, 5, 6), (7, 8, 9), (90, 80, 70),
                       (255, 255, 255), (0, 0, 0)])
        pypng("p8.png", 16, 16, rows_of(16, 16, 13, 1, 8), bitdepth=8,
              palette=[(i, 255 - i, (i * 7) % 256) for i in range(256)])
        save("pillow-rgb.png", pillow("RGB", 13, 7, 14))
        save("pillow-p.png", pillow("P", 5, 5, 15, 5))
        magick("magick-gray.png", "-size", "9x4", "gradient:black-white", "-depth", "8", "-type", "Grayscale")
        # Every colour type and depth, straight and interlaced: what a load
        # sets up differs in each, and those with alpha most.
        for ct, depths in [(0, [1, 2, 4, 8, 16]), (2, [8, 16]), (3, [1, 2, 4, 8]), (4, [8, 16]), (6, [8, 16])]:
            for depth in depths:
                for interlace in (False, True):
                    w, h = 7 + depth % 5, 5 + ct
                    planes = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ct]
                    options = dict(bitdepth=depth, interlace=interlace)
                    if ct == 3:
                        rnd = random.Random(ct * 100 + depth)
                        options["palette"] = [(rnd.randrange(256), rnd.randrange(256), rnd.randrange(256))
                                              for _ in range(1 << depth)]
                    else:
                        options.update(greyscale=ct in (0, 4), alpha=ct in (4, 6))
                    pypng("pypng-%d-%d%s.png" % (ct, depth, "-adam7" if interlace else ""), w, h,
                          rows_of(w, h, ct * 100 + depth * 2 + interlace, planes, depth), **options)
        # An alpha channel of one value, on the colour the skins key out.
        pypng("rgba8-see-through.png", 12, 12, [[255, 0, 255, 0] * 12] * 12, greyscale=False, alpha=True,
              bitdepth=8)
    elif ext == "bmp":
        save("pillow-1.bmp", pillow("1", 9, 3, 1))
        save("pillow-l.bmp", pillow("L", 4, 5, 2))
        save("pillow-p.bmp", pillow("P", 7, 2, 3, 12))
        save("pillow-rgb.bmp", pillow("RGB", 5, 5, 4))
        magick("magick-rle8.bmp", pnm("a.ppm", "RGB", 17, 9, 5, 30), "-colors", "30", "-compress", "RLE",
               coder="BMP3:")
        magick("magick-core.bmp", pnm("b.ppm", "RGB", 6, 3, 6), coder="BMP2:")
        magick("magick-rgba.bmp", "-size", "3x4", "xc:rgba(10,20,30,0.5)", coder="BMP:")
        magick("magick-565.bmp", pnm("c.ppm", "RGB", 2, 1, 7), "-define", "bmp:subtype=RGB565", coder="BMP:")
    elif ext == "gif":
        save("two.gif", pillow("P", 5, 3, 1, 2))
        save("many-trns.gif", pillow("P", 16, 16, 2, 200), transparency=3)
        frames = [pillow("P", 6, 4, 10 + i, 4 + i) for i in range(3)]
        save("frames.gif", frames[0], save_all=True, append_images=frames[1:], duration=[40, 70, 100], loop=2,
             disposal=[1, 2, 1])
        magick("magick-frames.gif", "-dispose", "Previous", "-delay", "5", "-size", "4x4", "xc:red",
               "-size", "2x2", "xc:blue", "-page", "+1+1", "-size", "3x1", "xc:lime")
        save("gray.gif", pillow("L", 3, 7, 3))
    elif ext == "jpg":
        piped(["cjpeg", "-quality", "80"], pnm("a.ppm", "RGB", 17, 9, 1), path("colour.jpg"))
        piped(["cjpeg", "-grayscale"], pnm("b.ppm", "RGB", 5, 3, 2), path("gray.jpg"))
        piped(["cjpeg", "-progressive", "-sample", "1x1"], pnm("c.ppm", "RGB", 9, 16, 3), path("progressive.jpg"))
        piped(["cjpeg", "-restart", "1"], pnm("d.pgm", "L", 1, 1, 4), path("one.jpg"))
        names.extend(["colour.jpg", "gray.jpg", "progressive.jpg", "one.jpg"])
        magick("cmyk.jpg", "-size", "8x8", "gradient:red-blue", "-colorspace", "CMYK")
        save("pillow-dpi.jpg", pillow("RGB", 6, 5, 5), dpi=(300, 300))
    elif ext in ("jp2", "j2k"):
        # Few resolution levels: the pictures are small.
        run("opj_compress", "-i", pnm("a.ppm", "RGB", 17, 9, 1), "-o", path("colour." + ext), "-n", "2")
        run("opj_compress", "-i", pnm("b.pgm", "L", 5, 3, 2), "-o", path("gray." + ext), "-n", "1")
        run("opj_compress", "-i", pnm("c.ppm", "RGB", 33, 4, 3), "-o", path("lossy." + ext), "-n", "2", "-r", "20")
        names.extend(["colour." + ext, "gray." + ext, "lossy." + ext])
        magick("rgba." + ext, "-size", "4x4", "xc:rgba(10,200,30,0.5)")
    elif ext == "mng":
        magick("one.mng", pnm("a.ppm", "RGB", 5, 3, 1))
        magick("gray.mng", pnm("b.pgm", "L", 4, 7, 2))
        magick("frames.mng", "-delay", "10", "-size", "4x4", "xc:red", "-size", "4x4", "xc:blue", "-size", "4x4", "xc:lime")
    elif ext == "jng":
        magick("colour.jng", pnm("a.ppm", "RGB", 9, 5, 1))
        magick("gray.jng", pnm("b.pgm", "L", 4, 7, 2), "-type", "Grayscale")
        magick("alpha.jng", "-size", "6x6", "gradient:rgba(255,0,0,1)-rgba(0,0,255,0.2)")
    elif ext == "pcx":
        save("pillow-1.pcx", pillow("1", 9, 3, 1))
        save("pillow-l.pcx", pillow("L", 4, 5, 2))
        save("pillow-p.pcx", pillow("P", 7, 2, 3, 12))
        save("pillow-rgb.pcx", pillow("RGB", 5, 5, 4))
        magick("magick-rgb.pcx", pnm("a.ppm", "RGB", 17, 9, 5))
    elif ext in ("pbm", "pgm", "ppm", "pam", "pfm"):
        if ext == "pbm":
            run_out = path("raw.pbm")
            with open(run_out, "wb") as f:
                subprocess.run(["pbmmake", "-gray", "9", "3"], check=True, stdout=f)
            piped(["pnmtoplainpnm"], run_out, path("plain.pbm"))
            save("pillow.pbm", pillow("1", 17, 2, 1))
            names.extend(["raw.pbm", "plain.pbm"])
        elif ext == "pgm":
            with open(path("ramp.pgm"), "wb") as f:
                subprocess.run(["pgmramp", "-lr", "7", "3"], check=True, stdout=f)
            piped(["pnmtoplainpnm"], path("ramp.pgm"), path("plain.pgm"))
            with open(path("sixteen.pgm"), "wb") as f:
                f.write(b"P5\n3 2\n65535\n" + b"".join(struct.pack(">H", v) for v in (0, 1, 300, 40000, 65535, 7)))
            with open(path("maxval9.pgm"), "wb") as f:
                f.write(b"P5\n4 1\n9\n" + bytes([0, 3, 6, 9]))
            names.extend(["ramp.pgm", "plain.pgm", "sixteen.pgm", "maxval9.pgm"])
        elif ext == "ppm":
            pnm("pillow.ppm", "RGB", 5, 3, 1)
            piped(["pnmtoplainpnm"], path("pillow.ppm"), path("plain.ppm"))
            with open(path("pat.ppm"), "wb") as f:
                subprocess.run(["ppmpat", "-g2", "-color", "red,blue", "11", "4"], check=True, stdout=f)
            with open(path("sixteen.ppm"), "wb") as f:
                f.write(b"P6\n2 1\n65535\n" + b"".join(struct.pack(">H", v) for v in (1, 2, 3, 60000, 50000, 40000)))
            names.extend(["pillow.ppm", "plain.ppm", "pat.ppm", "sixteen.ppm"])
        elif ext == "pam":
            magick("rgba.pam", "-size", "3x4", "xc:rgba(10,20,30,0.5)")
            # ImageMagick calls a grey PAM BLACKANDWHITE whatever its maxval: netpbm's instead.
            with open(path("gray.pgm"), "wb") as f:
                subprocess.run(["pgmramp", "-diagonal", "5", "2"], check=True, stdout=f)
            piped(["pamtopam"], path("gray.pgm"), path("gray.pam"))
            piped(["pamtopam"], pnm("a.ppm", "RGB", 9, 3, 1), path("rgb.pam"))
            with open(path("ga16.pam"), "wb") as f:
                f.write(b"P7\nWIDTH 2\nHEIGHT 1\nDEPTH 2\nMAXVAL 65535\nTUPLTYPE GRAYSCALE_ALPHA\nENDHDR\n" +
                        b"".join(struct.pack(">H", v) for v in (100, 65535, 30000, 0)))
            names.extend(["gray.pam", "rgb.pam", "ga16.pam"])
        else:
            piped(["pamtopfm"], pnm("a.ppm", "RGB", 6, 3, 1), path("colour.pfm"))
            piped(["pamtopfm", "-endian=little"], pnm("b.pgm", "L", 3, 5, 2), path("gray-little.pfm"))
            names.extend(["colour.pfm", "gray-little.pfm"])
            magick("magick.pfm", "-size", "4x4", "gradient:red-blue")
    elif ext in ("psd", "psb"):
        magick("rgb." + ext, pnm("a.ppm", "RGB", 9, 5, 1))
        magick("gray." + ext, pnm("b.pgm", "L", 4, 7, 2))
        magick("indexed." + ext, pnm("c.ppm", "RGB", 6, 6, 3, 5), "-type", "Palette")
        magick("rgba16." + ext, "-size", "3x2", "gradient:rgba(255,0,0,1)-rgba(0,0,255,0.2)", "-depth", "16")
        magick("layers." + ext, "-size", "5x5", "xc:red", "(", "-size", "2x2", "xc:blue", ")", "-layers", "flatten",
               "-size", "2x2", "xc:lime")
        magick("cmyk." + ext, "-size", "3x3", "gradient:red-blue", "-colorspace", "CMYK")
    elif ext == "hdr":
        magick("gradient.hdr", "-size", "9x4", "gradient:red-blue")
        magick("one.hdr", "-size", "1x1", "xc:rgb(10,20,30)")
        magick("noise.hdr", pnm("a.ppm", "RGB", 40, 3, 1))
    elif ext == "tga":
        save("pillow-l.tga", pillow("L", 4, 5, 1))
        save("pillow-p.tga", pillow("P", 7, 2, 2, 12))
        save("pillow-rgb-rle.tga", pillow("RGB", 9, 5, 3, 4), compression="tga_rle")
        save("pillow-rgba.tga", pillow("RGBA", 3, 3, 4))
        magick("magick-rgb.tga", pnm("a.ppm", "RGB", 17, 9, 5))
    elif ext == "tif":
        pnm("a.ppm", "RGB", 17, 9, 1)
        pnm("b.pgm", "L", 5, 3, 2)
        with open(path("netpbm-rgb.tif"), "wb") as f:
            subprocess.run(["pnmtotiff", path("a.ppm")], check=True, stdout=f, stderr=subprocess.DEVNULL)
        with open(path("netpbm-gray.tif"), "wb") as f:
            subprocess.run(["pnmtotiff", "-lzw", path("b.pgm")], check=True, stdout=f, stderr=subprocess.DEVNULL)
        run("tiffcp", "-c", "zip", "-t", "-w", "16", "-l", "16", path("netpbm-rgb.tif"), path("tiled-zip.tif"))
        run("tiffcp", path("netpbm-rgb.tif"), path("netpbm-gray.tif"), path("two-pages.tif"))
        names.extend(["netpbm-rgb.tif", "netpbm-gray.tif", "tiled-zip.tif", "two-pages.tif"])
        save("pillow-1.tif", pillow("1", 9, 3, 3))
        save("pillow-p.tif", pillow("P", 7, 2, 4, 12))
        save("pillow-rgba.tif", pillow("RGBA", 3, 3, 5), compression="tiff_lzw")
        magick("magick-cmyk.tif", "-size", "4x3", "gradient:red-blue", "-colorspace", "CMYK", "-depth", "8")
        magick("magick-16.tif", "-size", "3x5", "gradient:", "-depth", "16")
    elif ext == "xpm":
        magick("two.xpm", pnm("a.ppm", "RGB", 5, 3, 1, 2))
        magick("many.xpm", pnm("b.ppm", "RGB", 16, 16, 2, 100))
        magick("alpha.xpm", "-size", "3x3", "xc:none", "-fill", "red", "-draw", "point 1,1")
    elif ext == "dds":
        magick("plain.dds", pnm("a.ppm", "RGB", 8, 4, 1), "-define", "dds:compression=none")
        magick("dxt1.dds", pnm("b.ppm", "RGB", 5, 7, 2), "-define", "dds:compression=dxt1")
        magick("dxt5-mipmaps.dds", "-size", "16x16", "gradient:rgba(255,0,0,1)-rgba(0,0,255,0.2)",
               "-define", "dds:compression=dxt5", "-define", "dds:mipmaps=3")
    else:
        sys.exit("no files for the extension " + ext)


for ext in sys.argv[2:]:
    out = os.path.join(sys.argv[1], ext)
    os.makedirs(out, exist_ok=True)
    names = []
    make()
    with open(path("files.txt"), "w") as f:
        f.write("\n".join(names) + "\n")
