#!/usr/bin/python3
"""Draws the skin engine's two default shadow pictures: soft shadows around
a form with extended borders, as nine-part templates whose corners are the
shadow's widths (left 11, top 10, right 11, bottom 12). acSHDA is the
shadow of an active form, darker and reaching further; acSHDI the lighter
one of an inactive form, a pixel smaller. Black with alpha only.

Run it in this folder to write acSHDA.png and acSHDI.png (needs pypng,
Debian python3-png)."""
import math
import os

import png


def shadow(size, inner, strength, reach):
    """RGBA rows: full shadow inside the inner rectangle (left, top, right,
    bottom, right and bottom excluded), falling off with the distance to it
    like a Gaussian of the given reach."""
    left, top, right, bottom = inner
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            dx = max(left - x, 0, x - (right - 1))
            dy = max(top - y, 0, y - (bottom - 1))
            d = math.hypot(dx, dy)
            alpha = round(strength * math.exp(-(d / reach) ** 2))
            row += [0, 0, 0, alpha]
        rows.append(row)
    return rows


def write(name, size, inner, strength, reach):
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), name)
    with open(path, "wb") as f:
        png.Writer(size, size, greyscale=False, alpha=True, bitdepth=8).write(f, shadow(size, inner, strength, reach))


# The inner rectangle is where the form itself lies; the shadow shows
# around it and a little more below, as if lit from above.
write("acSHDA.png", 32, (11, 9, 21, 20), 96, 6.0)
write("acSHDI.png", 31, (11, 9, 20, 19), 56, 5.0)
