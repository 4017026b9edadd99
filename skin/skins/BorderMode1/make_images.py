#!/usr/bin/python3
"""Draws the images that make the default skin a skin of "BORDERMODE" 1,
whose extended border is a whole window frame stretched in nine parts
rather than a shadow laid around the form's own frame. The folder is no
skin of its own (it has no "Options.dat"); the build packs the default
skin with these images added and the settings below changed, for tests:

    [GLOBALINFO]
    BORDERMODE=1
    FORMOFFSET=8
    EXBORDER=!EXFRAME.PNG!2!0!0!12!32!12!12!1

EXFRAME.PNG RGBA, 80 x 56: 2 frames of 40 x 56 (inactive, active),
            borders 12, 32, 12, 12 (left, top, right, bottom): 8 pixels
            of black shadow (FORMOFFSET), alpha falling away from the
            window (at most 60 inactive, 90 active), around a frame 4
            pixels wide (BORDERWIDTH) whose top is a caption band 24
            pixels high (TITLEHEIGHT): a dark outline, then a vertical
            gradient, grey when inactive and blue when active, whose last
            colour is the face of the sides and the bottom. The top
            corners are rounded on a radius of 6, the bottom ones square;
            the middle transparent.

Run it with /usr/bin/python3 (it needs Debian's python3-png)."""
import os

import png

HERE = os.path.dirname(os.path.abspath(__file__))

WIDTH, HEIGHT = 40, 56
SHADOW, SIDE, CAPTION, RADIUS = 8, 4, 24, 6
DEPTH = [60, 90]
OUTLINE = [(96, 96, 104), (24, 52, 104)]
# Top and bottom colour of the caption band; the bottom one is the face of
# the sides.
BAND = [((214, 214, 220), (176, 176, 184)), ((104, 150, 222), (52, 96, 176))]


def inside_body(x, y):
    """Whether (x, y) of one frame lies on the window: the rectangle inside
    the shadow, its top corners rounded."""
    left, top, right, bottom = SHADOW, SHADOW, WIDTH - SHADOW, HEIGHT - SHADOW
    if not (left <= x < right and top <= y < bottom):
        return False
    cy = top + RADIUS - (y + 0.5)
    if cy <= 0:
        return True
    cx = max(left + RADIUS - (x + 0.5), (x + 0.5) - (right - RADIUS))
    return cx <= 0 or cx * cx + cy * cy <= RADIUS * RADIUS


def distance_to_body(x, y):
    """How far (x, y) lies outside the window's rectangle (the rounding
    counted as inside: the shadow follows the square outline)."""
    dx = max(SHADOW - (x + 0.5), 0, (x + 0.5) - (WIDTH - SHADOW))
    dy = max(SHADOW - (y + 0.5), 0, (y + 0.5) - (HEIGHT - SHADOW))
    return (dx * dx + dy * dy) ** 0.5


def face(state, y):
    """The frame's colour on row y: the caption's gradient, then the last
    colour of it."""
    top, bottom = BAND[state]
    t = min(max((y - SHADOW) / (CAPTION - 1), 0), 1)
    return tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))


def pixel(x, y):
    state, fx = divmod(x, WIDTH)
    if inside_body(fx, y):
        edge = min(fx - SHADOW, y - SHADOW, WIDTH - SHADOW - 1 - fx, HEIGHT - SHADOW - 1 - y)
        if edge == 0 or not inside_body(fx - 1, y) or not inside_body(fx + 1, y) or not inside_body(fx, y - 1):
            return OUTLINE[state] + (255,)
        in_frame = (fx < SHADOW + SIDE or fx >= WIDTH - SHADOW - SIDE or y < SHADOW + CAPTION
                    or y >= HEIGHT - SHADOW - SIDE)
        return face(state, y) + (255,) if in_frame else (0, 0, 0, 0)
    d = distance_to_body(fx, y)
    a = 0 if d >= SHADOW else round(DEPTH[state] * (1 - d / SHADOW) ** 2)
    return (0, 0, 0, a)


def main():
    rows = [[c for x in range(2 * WIDTH) for c in pixel(x, y)] for y in range(HEIGHT)]
    with open(os.path.join(HERE, "EXFRAME.PNG"), "wb") as f:
        png.Writer(2 * WIDTH, HEIGHT, greyscale=False, alpha=True, bitdepth=8).write(f, rows)


if __name__ == "__main__":
    main()
