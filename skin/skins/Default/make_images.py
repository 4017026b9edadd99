#!/usr/bin/python3
"""Draws the images of the default skin into this folder:

MASTER.BMP  24-bit, 128 x 48, fuchsia (255, 0, 255) where nothing is drawn:
  (0,0)-(54,48)    COMBOBTN border: 3 frames of 18 x 24 (normal, hot,
                   pressed), each with its grey mask in the 24 rows below
                   (black shows the image, white keeps what lies under it,
                   grey half of each)
  (56,0)-(86,10)   EDIT border: 3 frames of 10 x 10 (normal, hot, focused)
  (56,12)-(68,24)  PANEL border: one frame of 12 x 12, a 3-D bevel
  (88,0)-(104,16)  PANEL texture: a 16 x 16 tile of fine diagonal grain
  (88,16)-(104,32) COMBOBTN texture: a 16 x 16 tile of soft dots
  (104,0)-(116,12) PANEL corner accents: four 6 x 6 glyphs, left-top,
                   right-top, left-bottom, right-bottom
BUTTON.PNG  RGBA, 60 x 20: BUTTON border, 3 frames of 20 x 20 (normal,
            hot, pressed), rounded outside corners in transparent fuchsia
EDGE.BMP    24-bit, 30 x 20: DIALOG border, 3 frames of 10 x 10 over
            their masks (a stand-alone bitmap: 3 frames, 1 mask row)
GLOW.PNG    RGBA, 28 x 28: BUTTON glow (GLOW0) and the hot title buttons'
            (BICONCLOSEGLOW0, BICONMAXGLOW0, BICONMINGLOW0), one frame,
            borders 12: a
            light blue halo fading outwards from the 4 x 4 centre, which
            stays transparent; colours premultiplied by their alpha, as
            layered windows take them
FRAME.PNG   RGBA, 12 x 12: FORM border (the frame of skinned forms), one
            frame, borders 4: a dark outer line, a light line and two
            lines of the form's face; the middle transparent fuchsia, and
            the corners rounded on a radius of 4 with fuchsia outside (3
            pixels a corner, cut from the window region)
EXBORDER.PNG RGBA, 72 x 36: GLOBALINFO extended border, 2 frames of
            36 x 36 (inactive, active), borders 14: a 10-pixel black shadow
            whose alpha falls away from the window (at most 40 inactive, 70
            active) around FRAME.PNG's rings; the middle transparent
TITLEBAR.PNG RGBA, 24 x 20: FORM title-bar strip behind the title
            buttons, 2 frames of 12 x 20 (inactive, active), borders 4: a
            plate a shade darker than the caption with a rounded left end
GRIP.PNG    RGBA, 12 x 12: GLOBALINFO size grip, one glyph: three
            diagonal rows of 2 x 2 dots toward the bottom-right corner,
            the rest transparent fuchsia

BOXUNCHECKED.BMP, BOXCHECKED.BMP, BOXGRAYED.BMP, RADIOUNCHECKED.BMP,
RADIOCHECKED.BMP  24-bit, 39 x 26: the check box and radio button
            glyphs of GLOBALINFO, 3 frames of 13 x 13 (normal, hot,
            pressed) over their masks
ARROW.BMP   24-bit, 27 x 12: COMBOBOX's down arrow, 3 frames of 9 x 6
            over their masks
DIVIDER.BMP 24-bit, 12 x 12: DIVIDER's border, 3 frames of 4 x 6 (a
            dark line beside a light one) over their masks
BICONCLOSE.BMP, BICONMAX.BMP, BICONMIN.BMP, BICONNORM.BMP,
BICONHELP.BMP  24-bit, 69 x 34: GLOBALINFO title buttons of the large set,
            3 frames of 23 x 17 (normal, hot, pressed) over their masks: a
            plate with cut corners (close red, the others blue; lighter when
            hot, darker when pressed) and a white glyph (a cross, a box, a
            bar, two boxes, a question mark)
SICONCLOSE.BMP ... SICONHELP.BMP  the same, 51 x 26, frames of 17 x 13: the
            small set of tool windows
TITLEBUTTON.BMP  24-bit, 63 x 34: GLOBALINFO face of user title buttons,
            3 frames of 21 x 17, a blue plate without glyph
ETCHED.PNG  RGB, 8 x 8: GROUPBOX's frame, borders 2: an etched line (dark
            outside, light inside it), fuchsia in the middle
LOWERED.PNG RGB, 8 x 8: PANEL_LOW's frame, borders 2: a sunken bevel,
            dark top and left, light bottom and right, fuchsia middle
PAGE.PNG    RGB, 6 x 6: PAGECONTROL's body frame, borders 2: a grey line
            outside a white one, fuchsia middle
TABTOP.PNG, TABBOTTOM.PNG, TABLEFT.PNG, TABRIGHT.PNG  RGB, 24 x 8: the
            tabs' frames, 3 of 8 x 8 (normal, hot, selected), borders 2 on
            the three outer sides: a grey outline with cut corners
            (fuchsia) and a white line inside it; the side toward the body
            has no border, so the face runs into the body there
COLHEADER.PNG RGB, 12 x 4: COLHEADER's frame, 3 of 4 x 4, borders 1:
            white top and left, a grey line right and bottom
SLIDER.PNG  RGBA, 22 x 19: TRACKBAR's thumb, 2 glyphs of 11 x 19 (normal,
            pressed): a plate pointing down; SLIDERV.PNG, 19 x 22, the same
            pointing right
CHANNEL.PNG RGB, 12 x 6: TRACKBAR's channel, 2 frames of 6 x 6 (normal,
            hot), borders 2, its middle filled
TICKH.PNG, TICKV.PNG  RGB, 2 x 4 and 4 x 2: TRACKBAR's ticks, 2 glyphs of
            1 x 4 (4 x 1) in a dark grey
MENUFRAME.PNG RGBA, 9 x 9: MAINMENU's border (the frame of popup menus),
            one frame, borders 3: a dark outer line and two light lines, the
            middle transparent fuchsia, and each corner cut by three
            transparent pixels (two in the outer row, one in the next),
            which the popup window's region leaves out
SCROLLUP.BMP, SCROLLDOWN.BMP  24-bit, 27 x 10: the GLYPHMASK arrows of
            SCROLLBTNTOP and SCROLLBTNBOTTOM (also the up-down's halves,
            the header's sort arrows and the tool buttons' drop-down
            arrow), 3 frames of 9 x 5 (normal, hot, pressed) over their
            masks: a solid triangle 9, 7, 5, 3 and 1 pixels wide, its point
            up (down); odd sizes, so that it centres exactly in odd squares
SCROLLLEFT.BMP, SCROLLRIGHT.BMP  24-bit, 15 x 18: the same turned to
            point left (right), frames of 5 x 9, for SCROLLBTNLEFT and
            SCROLLBTNRIGHT
GRIPV.BMP, GRIPH.BMP  24-bit, 21 x 10 and 15 x 14: the GLYPHMASK grips of
            SCROLLSLIDERV and SCROLLSLIDERH, 3 frames of 7 x 5 (5 x 7):
            three lines across the thumb, a pixel apart

Every picture is made here from these rules; needs pypng (Debian
python3-png). The pictures are kept in the repository beside this script.
"""
import os
import struct

import png

HERE = os.path.dirname(os.path.abspath(__file__))
FUCHSIA = (255, 0, 255)


class Canvas:
    def __init__(self, width, height, fill=FUCHSIA):
        self.width, self.height = width, height
        self.pixels = [[fill] * width for _ in range(height)]

    def put(self, x, y, color):
        self.pixels[y][x] = color

    def rect(self, left, top, right, bottom, color):
        for y in range(top, bottom):
            for x in range(left, right):
                self.put(x, y, color)

    def outline(self, left, top, right, bottom, color):
        for x in range(left, right):
            self.put(x, top, color)
            self.put(x, bottom - 1, color)
        for y in range(top, bottom):
            self.put(left, y, color)
            self.put(right - 1, y, color)


def mix(a, b, t):
    """a toward b by t (0..1), per channel, rounded."""
    return tuple(round(p + (q - p) * t) for p, q in zip(a, b))


def write_bmp(canvas, name):
    """A bottom-up 24-bit BMP file."""
    stride = (canvas.width * 3 + 3) // 4 * 4
    rows = b""
    for row in reversed(canvas.pixels):
        line = b"".join(bytes((b, g, r)) for r, g, b in row)
        rows += line + b"\0" * (stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(header + info + rows)


def combo_button(c, x0, state):
    """18 x 24 over its mask: a rounded outline and a down arrow; inside the
    outline the mask keeps what lies under the button."""
    face = [(226, 232, 240), (200, 222, 246), (170, 190, 214)][state]
    edge = [(112, 124, 140), (52, 112, 190), (44, 74, 120)][state]
    arrow = [(48, 56, 70), (24, 60, 120), (255, 255, 255)][state]
    for y in range(24):
        for x in range(18):
            on_edge = x in (0, 17) or y in (0, 23)
            corner = (x in (0, 17)) and (y in (0, 23))
            if corner:
                color, mask = FUCHSIA, 255
            elif on_edge:
                # Half-shown pixels beside the corners soften the rounding.
                color, mask = edge, 128 if (x in (1, 16) or y in (1, 22)) else 0
            else:
                color, mask = face, 255
            c.put(x0 + x, y, color)
            c.put(x0 + x, 24 + y, (mask, mask, mask))
    # A down arrow in the middle, 7, 5, 3 and 1 pixels wide.
    for row, width in enumerate((7, 5, 3, 1)):
        for dx in range(width):
            x = x0 + 9 - width // 2 + dx - 1
            c.put(x, 10 + row, arrow)
            c.put(x, 34 + row, (0, 0, 0))


def edit_frame(c, x0, y0, state):
    """10 x 10: a dark line outside, a lighter one inside it; the middle is
    never painted."""
    outer = [(122, 138, 153), (51, 153, 255), (0, 102, 204)][state]
    inner = [(228, 232, 238), (204, 228, 252), (170, 206, 240)][state]
    c.outline(x0, y0, x0 + 10, y0 + 10, outer)
    c.outline(x0 + 1, y0 + 1, x0 + 9, y0 + 9, inner)


def panel_frame(c, x0, y0):
    """12 x 12, borders 3: light top and left, dark bottom and right."""
    light, mid, dark, shadow = (255, 255, 255), (236, 240, 244), (160, 168, 178), (120, 128, 138)
    c.rect(x0, y0, x0 + 12, y0 + 12, mid)
    for i in range(3):
        for k in range(i, 12 - i):
            c.put(x0 + k, y0 + i, light if i < 2 else mid)
            c.put(x0 + i, y0 + k, light if i < 2 else mid)
            c.put(x0 + k, y0 + 11 - i, shadow if i == 0 else dark if i == 1 else mid)
            c.put(x0 + 11 - i, y0 + k, shadow if i == 0 else dark if i == 1 else mid)


def grain(c, x0, y0):
    """16 x 16 of light diagonal grain."""
    for y in range(16):
        for x in range(16):
            c.put(x0 + x, y0 + y, (212, 220, 230) if (x + y) % 4 == 0 else (232, 236, 242))


def dots(c, x0, y0):
    """16 x 16 of soft dots on a pale ground."""
    for y in range(16):
        for x in range(16):
            d = min((x % 8 - 3.5) ** 2 + (y % 8 - 3.5) ** 2, 16) / 16
            c.put(x0 + x, y0 + y, mix((150, 176, 210), (236, 242, 250), d))


def accents(c, x0, y0):
    """Four 6 x 6 corner accents (left-top, right-top, left-bottom,
    right-bottom): a dark 2 x 2 square three pixels in from the corner, with
    a lighter pixel toward the middle."""
    dark, light = (88, 110, 140), (150, 170, 196)
    for i in range(4):
        right, bottom = i % 2, i // 2
        bx, by = x0 + 6 * right, y0 + 6 * bottom
        sx, sy = (1 if right else 3), (1 if bottom else 3)
        c.rect(bx + sx, by + sy, bx + sx + 2, by + sy + 2, dark)
        c.put(bx + (sx - 1 if right else sx + 2), by + (sy - 1 if bottom else sy + 2), light)


def master():
    c = Canvas(128, 48)
    for state in range(3):
        combo_button(c, 18 * state, state)
        edit_frame(c, 56 + 10 * state, 0, state)
    panel_frame(c, 56, 12)
    grain(c, 88, 0)
    dots(c, 88, 16)
    accents(c, 104, 0)
    write_bmp(c, "MASTER.BMP")


def button():
    """Three 20 x 20 frames, borders 2: a rounded outline and an inner
    highlight; pixels outside the rounding are transparent fuchsia."""
    outline = [(112, 112, 112), (60, 127, 177), (44, 98, 139)]
    highlight = [(252, 252, 252), (229, 244, 252), (158, 176, 186)]
    rows = []
    for y in range(20):
        row = []
        for state in range(3):
            for x in range(20):
                edge_x, edge_y = min(x, 19 - x), min(y, 19 - y)
                if edge_x == 0 and edge_y == 0:
                    rgba = FUCHSIA + (0,)
                elif edge_x == 0 or edge_y == 0:
                    rgba = outline[state] + (255,)
                elif (edge_x == 1 and edge_y <= 1) or (edge_y == 1 and edge_x <= 1):
                    rgba = mix(outline[state], highlight[state], 0.5) + (255,)
                elif edge_x == 1 or edge_y == 1:
                    rgba = highlight[state] + (255,)
                else:
                    rgba = (240, 240, 240, 255)
                row += rgba
        rows.append(row)
    with open(os.path.join(HERE, "BUTTON.PNG"), "wb") as f:
        png.Writer(60, 20, greyscale=False, alpha=True, bitdepth=8).write(f, rows)


def edge():
    """Three 10 x 10 frames over their masks, borders 3: a raised edge whose
    outer line is half shown."""
    c = Canvas(30, 20)
    for state in range(3):
        x0 = 10 * state
        tone = [(96, 104, 116), (64, 96, 150), (40, 60, 96)][state]
        c.rect(x0, 0, x0 + 10, 10, (244, 246, 248))
        c.outline(x0, 0, x0 + 10, 10, tone)
        c.outline(x0 + 1, 1, x0 + 9, 9, mix(tone, (255, 255, 255), 0.6))
        c.rect(x0, 10, x0 + 10, 20, (0, 0, 0))
        c.outline(x0, 10, x0 + 10, 20, (128, 128, 128))
    write_bmp(c, "EDGE.BMP")


def glow():
    """The halo: alpha 200 at the element's edge falling to 0 twelve pixels
    out, squared, over the distance from the centre square."""
    size, border, color = 28, 12, (102, 170, 255)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            dx = max(border - (x + 0.5), 0, (x + 0.5) - (size - border))
            dy = max(border - (y + 0.5), 0, (y + 0.5) - (size - border))
            d = (dx * dx + dy * dy) ** 0.5
            a = 0 if d == 0 or d >= border else round(200 * (1 - d / border) ** 2)
            row += [round(c * a / 255) for c in color] + [a]
        rows.append(row)
    with open(os.path.join(HERE, "GLOW.PNG"), "wb") as f:
        png.Writer(size, size, greyscale=False, alpha=True, bitdepth=8).write(f, rows)


def write_png(name, width, height, pixel):
    """An RGBA PNG whose pixel (x, y) is pixel(x, y), an (r, g, b, a)."""
    rows = [[c for x in range(width) for c in pixel(x, y)] for y in range(height)]
    with open(os.path.join(HERE, name), "wb") as f:
        png.Writer(width, height, greyscale=False, alpha=True, bitdepth=8).write(f, rows)


def frame_ring(x, y, size, border):
    """Which ring of a frame of that size and border width the pixel lies
    in, counted from the outside; None outside a rounded corner or inside
    the frame. The corners are rounded on a radius of the border width."""
    cx = border - min(x, size - 1 - x) - 0.5
    cy = border - min(y, size - 1 - y) - 0.5
    if cx > 0 and cy > 0:
        d = (cx * cx + cy * cy) ** 0.5
        if d > border:
            return None
        return int(border - d)
    ring = min(x, y, size - 1 - x, size - 1 - y)
    return ring if ring < border else None


FRAME_RINGS = [(88, 100, 118), (250, 252, 254), (226, 231, 238), (236, 240, 245)]


def frame():
    """The form's frame: rings from the outside in, the corners rounded
    (what lies outside the rounding is cut from the window)."""

    def pixel(x, y):
        ring = frame_ring(x, y, 12, 4)
        return (FRAME_RINGS[ring] + (255,)) if ring is not None else FUCHSIA + (0,)

    write_png("FRAME.PNG", 12, 12, pixel)


def exborder():
    """Two 36 x 36 frames (inactive, active), borders 14: ten pixels of
    shadow, alpha falling away from the window and premultiplied, around
    the four rings of the frame; the middle transparent."""
    size, shadow = 36, 10
    depth = [40, 70]

    def pixel(x, y):
        state, fx = divmod(x, size)
        inner = size - 2 * shadow
        ring = frame_ring(fx - shadow, y - shadow, inner, 4)
        if shadow <= fx < size - shadow and shadow <= y < size - shadow:
            if ring is not None:
                return FRAME_RINGS[ring] + (255,)
            if min(fx - shadow, y - shadow, size - shadow - 1 - fx, size - shadow - 1 - y) >= 4:
                return (0, 0, 0, 0)
        dx = max(shadow - fx, 0, fx - (size - shadow - 1))
        dy = max(shadow - y, 0, y - (size - shadow - 1))
        d = (dx * dx + dy * dy) ** 0.5
        a = 0 if d >= shadow else round(depth[state] * (1 - d / shadow) ** 2)
        return (0, 0, 0, a)

    write_png("EXBORDER.PNG", 2 * size, size, pixel)


# Title buttons: three frames (normal, hot, pressed) over their masks; a
# plate with cut corners and a white glyph. Close is red, the others blue.
BLUE_PLATES = [(92, 136, 200), (122, 172, 236), (40, 80, 140)]
RED_PLATES = [(196, 80, 64), (232, 100, 84), (150, 40, 30)]
GLYPH = (255, 255, 255)


def glyph_close(w, h):
    s = min(w, h) // 2 - 1
    x0, y0 = (w - s) // 2, (h - s) // 2
    pts = set()
    for i in range(s):
        for t in (0, 1):
            pts |= {(x0 + i + t, y0 + i), (x0 + s - 1 - i + t, y0 + i)}
    return pts


def glyph_max(w, h):
    s = min(w, h) // 2
    x0, y0 = (w - s) // 2, (h - s) // 2
    pts = set()
    for i in range(s):
        pts |= {(x0 + i, y0), (x0 + i, y0 + 1), (x0 + i, y0 + s - 1), (x0, y0 + i), (x0 + s - 1, y0 + i)}
    return pts


def glyph_min(w, h):
    s = min(w, h) // 2
    x0, y0 = (w - s) // 2, (h + s) // 2 - 2
    return {(x0 + i, y0 + t) for i in range(s) for t in (0, 1)}


def glyph_norm(w, h):
    s = min(w, h) // 2 - 1
    x0, y0 = (w - s) // 2, (h - s) // 2
    pts = set()
    for dx, dy in ((2, -2), (0, 0)):
        for i in range(s):
            for p in ((x0 + dx + i, y0 + dy), (x0 + dx + i, y0 + dy + s - 1), (x0 + dx, y0 + dy + i),
                      (x0 + dx + s - 1, y0 + dy + i)):
                pts.add(p)
    return pts


def glyph_help(w, h):
    cx, y0 = w // 2, (h - 9) // 2
    pts = {(cx - 2, y0 + 1), (cx - 1, y0), (cx, y0), (cx + 1, y0), (cx + 2, y0 + 1), (cx + 2, y0 + 2),
           (cx + 1, y0 + 3), (cx, y0 + 4), (cx, y0 + 5), (cx, y0 + 7), (cx, y0 + 8)}
    return pts | {(x + 1, y) for x, y in pts if (x, y) != (cx + 2, y0 + 1)}


def title_button(name, w, h, plates, glyph):
    c = Canvas(3 * w, 2 * h)
    marks = glyph(w, h) if glyph else set()
    for state in range(3):
        pixels = {}
        for y in range(h):
            for x in range(w):
                if (x in (0, w - 1)) and (y in (0, h - 1)):
                    continue
                edge = x in (0, w - 1) or y in (0, h - 1)
                plate = mix(plates[state], (0, 0, 0), 0.25) if edge else plates[state]
                pixels[(x, y)] = GLYPH if (x, y) in marks else plate
        masked(c, w * state, w, h, pixels)
    write_bmp(c, name + ".BMP")


def title_buttons():
    kinds = [("CLOSE", RED_PLATES, glyph_close), ("MAX", BLUE_PLATES, glyph_max),
             ("MIN", BLUE_PLATES, glyph_min), ("NORM", BLUE_PLATES, glyph_norm),
             ("HELP", BLUE_PLATES, glyph_help)]
    for kind, plates, glyph in kinds:
        title_button("BICON" + kind, 23, 17, plates, glyph)
        title_button("SICON" + kind, 17, 13, plates, glyph)
    title_button("TITLEBUTTON", 21, 17, BLUE_PLATES, None)


def titlebar():
    """Two 12 x 20 frames: a plate with a rounded left end."""
    plates = [(150, 164, 184), (30, 80, 150)]

    def pixel(x, y):
        state, fx = divmod(x, 12)
        if fx < 2 and (y < 2 - fx or y > 17 + fx):
            return FUCHSIA + (0,)
        edge = fx == 0 or y in (0, 19)
        color = mix(plates[state], (255, 255, 255), 0.35) if edge else plates[state]
        return color + (255,)

    write_png("TITLEBAR.PNG", 24, 20, pixel)


def grip():
    """Dots on the diagonals x + y = 20, 16 and 12 of a 12 x 12 square."""
    dark, light = (120, 130, 146), (255, 255, 255)

    def pixel(x, y):
        for d in (20, 16, 12):
            # A 2 x 2 dot every 4 pixels along the diagonal, its light
            # shadow one pixel toward the bottom-right.
            for cx in range(d - 10, 11, 4):
                cy = d - cx
                if 0 <= cx <= 10 and 0 <= cy <= 10:
                    if cx <= x <= cx + 1 and cy <= y <= cy + 1:
                        return dark + (255,)
                    if (x, y) == (cx + 2, cy + 2) and x < 12 and y < 12:
                        return light + (255,)
        return FUCHSIA + (0,)

    write_png("GRIP.PNG", 12, 12, pixel)


def masked(c, x0, w, h, pixels):
    """Draws one frame at column x0 from {(x, y): colour}; the mask row
    below shows those pixels and keeps everything else."""
    for y in range(h):
        for x in range(w):
            color = pixels.get((x, y))
            c.put(x0 + x, y, color if color else FUCHSIA)
            c.put(x0 + x, h + y, (0, 0, 0) if color else (255, 255, 255))


GLYPH_EDGE = [(112, 124, 140), (52, 112, 190), (44, 74, 120)]
GLYPH_FACE = [(255, 255, 255), (226, 240, 252), (200, 212, 228)]
MARK = (32, 32, 32)


def check_glyph(kind, state):
    """13 x 13 pixels of a box or radio glyph in a state."""
    pixels = {}
    for y in range(13):
        for x in range(13):
            if kind.startswith("BOX"):
                edge = x in (0, 12) or y in (0, 12)
                pixels[(x, y)] = GLYPH_EDGE[state] if edge else GLYPH_FACE[state]
            else:
                d = ((x - 6) ** 2 + (y - 6) ** 2) ** 0.5
                if d < 5.5:
                    pixels[(x, y)] = GLYPH_FACE[state]
                elif d < 6.5:
                    pixels[(x, y)] = GLYPH_EDGE[state]
    if kind == "BOXCHECKED":
        # A tick: down from (3, 6) to (5, 8), then up to (9, 4), two rows thick.
        for x, y in ((3, 6), (4, 7), (5, 8), (6, 7), (7, 6), (8, 5), (9, 4)):
            pixels[(x, y)] = pixels[(x, y + 1)] = MARK
    elif kind == "BOXGRAYED":
        for y in range(4, 9):
            for x in range(4, 9):
                pixels[(x, y)] = (128, 128, 128)
    elif kind == "RADIOCHECKED":
        for y in range(13):
            for x in range(13):
                if (x - 6) ** 2 + (y - 6) ** 2 <= 6.25:
                    pixels[(x, y)] = MARK
    return pixels


def check_glyphs():
    for kind in ("BOXUNCHECKED", "BOXCHECKED", "BOXGRAYED", "RADIOUNCHECKED", "RADIOCHECKED"):
        c = Canvas(39, 26)
        for state in range(3):
            masked(c, 13 * state, 13, 13, check_glyph(kind, state))
        write_bmp(c, kind + ".BMP")


def arrow():
    c = Canvas(27, 12)
    for state in range(3):
        color = [(48, 56, 70), (24, 60, 120), (16, 32, 64)][state]
        pixels = {}
        for row, width in enumerate((7, 5, 3, 1)):
            for dx in range(width):
                pixels[(4 - width // 2 + dx, 1 + row)] = color
        masked(c, 9 * state, 9, 6, pixels)
    write_bmp(c, "ARROW.BMP")


def divider():
    c = Canvas(12, 12)
    for state in range(3):
        pixels = {}
        for y in range(6):
            pixels[(1, y)] = (160, 160, 160)
            pixels[(2, y)] = (255, 255, 255)
        masked(c, 4 * state, 4, 6, pixels)
    write_bmp(c, "DIVIDER.BMP")


def write_canvas_png(canvas, name):
    rows = [[v for px in row for v in px] for row in canvas.pixels]
    with open(os.path.join(HERE, name), "wb") as f:
        png.Writer(canvas.width, canvas.height, greyscale=False, bitdepth=8).write(f, rows)


def etched():
    c = Canvas(8, 8)
    c.outline(0, 0, 8, 8, (160, 168, 178))
    c.outline(1, 1, 7, 7, (255, 255, 255))
    write_canvas_png(c, "ETCHED.PNG")


def lowered():
    c = Canvas(8, 8)
    dark, darker, light, lighter = (160, 168, 178), (120, 128, 138), (236, 240, 244), (255, 255, 255)
    for i in range(8):
        c.put(i, 0, darker)
        c.put(0, i, darker)
        c.put(i, 7, lighter)
        c.put(7, i, lighter)
    for i in range(1, 7):
        c.put(i, 1, dark)
        c.put(1, i, dark)
        c.put(i, 6, light)
        c.put(6, i, light)
    c.put(7, 0, lighter)
    c.put(0, 7, lighter)
    write_canvas_png(c, "LOWERED.PNG")


def page():
    c = Canvas(6, 6)
    c.outline(0, 0, 6, 6, (137, 145, 156))
    c.outline(1, 1, 5, 5, (255, 255, 255))
    write_canvas_png(c, "PAGE.PNG")


TAB_EDGE = [(137, 145, 156), (80, 130, 190), (137, 145, 156)]


def tab_pixel(state, x, y):
    """One pixel of a top tab's 8 x 8 frame: a grey outline with cut top
    corners and a white line inside it, over borders of 2 on three sides;
    the bottom border is empty, so the tab's face runs into the body."""
    if (x, y) in ((0, 0), (7, 0)):
        return FUCHSIA
    if x in (0, 7) or y == 0 or (x, y) in ((1, 1), (6, 1)):
        return TAB_EDGE[state]
    if x in (1, 6) or y == 1:
        return (255, 255, 255)
    return FUCHSIA


def tabs():
    # The side toward the body is open: bottom for top tabs, top for bottom
    # tabs, right for left tabs, left for right tabs.
    turns = {
        "TABTOP.PNG": lambda x, y: (x, y),
        "TABBOTTOM.PNG": lambda x, y: (x, 7 - y),
        "TABLEFT.PNG": lambda x, y: (y, x),
        "TABRIGHT.PNG": lambda x, y: (y, 7 - x),
    }
    for name, turn in turns.items():
        c = Canvas(24, 8)
        for state in range(3):
            for y in range(8):
                for x in range(8):
                    c.put(8 * state + x, y, tab_pixel(state, *turn(x, y)))
        write_canvas_png(c, name)


def colheader():
    c = Canvas(12, 4)
    for state in range(3):
        x0 = 4 * state
        for i in range(4):
            c.put(x0 + i, 0, (255, 255, 255))
            c.put(x0, i, (255, 255, 255))
        for i in range(4):
            c.put(x0 + 3, i, (176, 184, 196))
            c.put(x0 + i, 3, (176, 184, 196))
    write_canvas_png(c, "COLHEADER.PNG")


SLIDER_FACE = [(200, 214, 232), (150, 180, 220)]
SLIDER_EDGE = (70, 90, 120)


def slider_pixel(state, x, y):
    """11 x 19: a plate of 11 x 14 ending in a point five rows long."""
    if y < 14:
        edge = x in (0, 10) or y == 0
        return (SLIDER_EDGE if edge else SLIDER_FACE[state]) + (255,)
    half = 18 - y  # rows left to the tip
    if abs(x - 5) > half:
        return FUCHSIA + (0,)
    edge = abs(x - 5) == half
    return (SLIDER_EDGE if edge else SLIDER_FACE[state]) + (255,)


def sliders():
    write_png("SLIDER.PNG", 22, 19, lambda x, y: slider_pixel(x // 11, x % 11, y))
    write_png("SLIDERV.PNG", 19, 22, lambda x, y: slider_pixel(y // 11, y % 11, x))


def channel():
    c = Canvas(12, 6)
    for state in range(2):
        x0 = 6 * state
        c.rect(x0, 0, x0 + 6, 6, (220, 224, 230))
        c.outline(x0, 0, x0 + 6, 6, [(120, 128, 140), (60, 120, 190)][state])
    write_canvas_png(c, "CHANNEL.PNG")


def ticks():
    tick = (100, 110, 125)
    h = Canvas(2, 4, tick)
    write_canvas_png(h, "TICKH.PNG")
    v = Canvas(4, 2, tick)
    write_canvas_png(v, "TICKV.PNG")


MENU_RINGS = [(112, 124, 140), (255, 255, 255), (244, 246, 250)]


def menu_frame():
    def pixel(x, y):
        cx, cy = min(x, 8 - x), min(y, 8 - y)
        if cx + cy < 2:
            return FUCHSIA + (0,)
        ring = min(cx, cy)
        return (MENU_RINGS[ring] + (255,)) if ring < 3 else FUCHSIA + (0,)

    write_png("MENUFRAME.PNG", 9, 9, pixel)


SCROLL_GLYPH = [(48, 56, 70), (24, 60, 120), (16, 32, 64)]


def scroll_glyphs():
    """The scroll buttons' arrows and the thumbs' grips, one frame a state."""
    def write(name, w, h, draw):
        c = Canvas(3 * w, 2 * h)
        for state in range(3):
            pixels = {}
            for x, y in draw():
                pixels[(x, y)] = SCROLL_GLYPH[state]
            masked(c, w * state, w, h, pixels)
        write_bmp(c, name)

    def up():
        # Row r (from the point) is 2r + 1 wide around column 4.
        return [(4 + dx, r) for r in range(5) for dx in range(-r, r + 1)]

    write("SCROLLUP.BMP", 9, 5, up)
    write("SCROLLDOWN.BMP", 9, 5, lambda: [(x, 4 - y) for x, y in up()])
    write("SCROLLLEFT.BMP", 5, 9, lambda: [(y, x) for x, y in up()])
    write("SCROLLRIGHT.BMP", 5, 9, lambda: [(4 - y, x) for x, y in up()])
    write("GRIPV.BMP", 7, 5, lambda: [(x, y) for y in (0, 2, 4) for x in range(7)])
    write("GRIPH.BMP", 5, 7, lambda: [(x, y) for x in (0, 2, 4) for y in range(7)])


if __name__ == "__main__":
    master()
    button()
    edge()
    glow()
    frame()
    exborder()
    titlebar()
    grip()
    check_glyphs()
    arrow()
    divider()
    title_buttons()
    etched()
    lowered()
    page()
    tabs()
    colheader()
    sliders()
    channel()
    ticks()
    menu_frame()
    scroll_glyphs()
