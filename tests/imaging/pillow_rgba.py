# Decodes an image file with Pillow for the imaging tests: the first image,
# as float32 RGBA (little-endian, top row first) after a header line
# "<width> <height> <levels>", where levels is the number of steps the
# samples were quantised to (255, 65535) or 0 for float samples.
#
#   /usr/bin/python3 pillow_rgba.py <image> <output>
import struct
import sys

from PIL import Image

source, target = sys.argv[1], sys.argv[2]
image = Image.open(source)
image.load()
width, height = image.size
mode = image.mode
if mode == "F":
    levels = 0
    samples = [(v, v, v, 1.0) for v in image.getdata()]
elif mode in ("I", "I;16", "I;16L", "I;16B", "I;16N"):
    # Pillow keeps grey of more than 8 bits as integers: 16 bits unless a
    # TIFF says otherwise.
    bits = getattr(image, "tag_v2", {}).get(258, (16,))
    levels = (1 << (bits[0] if isinstance(bits, tuple) else bits)) - 1
    samples = [(v / levels,) * 3 + (1.0,) for v in image.getdata()]
else:
    levels = 255
    samples = [tuple(c / levels for c in p) for p in image.convert("RGBA").getdata()]
with open(target, "wb") as out:
    out.write(b"%d %d %d\n" % (width, height, levels))
    for pixel in samples:
        out.write(struct.pack("<4f", *pixel))
