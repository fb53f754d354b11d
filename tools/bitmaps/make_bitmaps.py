#!/usr/bin/python3
# Regenerates resources/bitmaps/ (run by hand once after a change); not part of the build.
"""Draws the control bar buttons, the splash pictures and the program icon.

Usage: make_bitmaps.py [output folder]   (default: ../../resources/bitmaps next to this script)
"""

import math
import os
import sys

# The classic 16-colour palette, one XPM key character per colour.
PALETTE = {
    '.': 'None',
    'k': '#000000',  # black
    'w': '#FFFFFF',  # white
    'g': '#C0C0C0',  # light grey
    'd': '#808080',  # dark grey
    'r': '#800000',  # dark red
    'R': '#FF0000',  # red
    'n': '#008000',  # dark green
    'G': '#00FF00',  # green
    'b': '#000080',  # dark blue
    'B': '#0000FF',  # blue
    'y': '#808000',  # dark yellow
    'Y': '#FFFF00',  # yellow
    'c': '#008080',  # dark cyan
    'C': '#00FFFF',  # cyan
    'm': '#800080',  # dark magenta
    'M': '#FF00FF',  # magenta
}


class Canvas:
    def __init__(self, w, h, bg='.'):
        self.w, self.h = w, h
        self.p = [[bg] * w for _ in range(h)]

    def px(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.p[y][x] = c

    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.p[y][x]
        return None

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.px(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        self.hline(x0, x1, y0, c)
        self.hline(x0, x1, y1, c)
        self.vline(x0, y0, y1, c)
        self.vline(x1, y0, y1, c)

    def box(self, x0, y0, x1, y1, face, edge='k'):
        self.fill(x0, y0, x1, y1, face)
        self.frame(x0, y0, x1, y1, edge)

    def hline(self, x0, x1, y, c):
        for x in range(min(x0, x1), max(x0, x1) + 1):
            self.px(x, y, c)

    def vline(self, x, y0, y1, c):
        for y in range(min(y0, y1), max(y0, y1) + 1):
            self.px(x, y, c)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.px(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def region(self, inside, c, x0=0, y0=0, x1=None, y1=None):
        """Paints every pixel whose centre satisfies inside(x, y)."""
        x1 = self.w - 1 if x1 is None else x1
        y1 = self.h - 1 if y1 is None else y1
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if inside(x + 0.5, y + 0.5):
                    self.px(x, y, c)

    def ellipse(self, cx, cy, rx, ry, c):
        self.region(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0, c)

    def disc(self, cx, cy, r, c):
        self.ellipse(cx, cy, r, r, c)

    def ring(self, cx, cy, r0, r1, c, a0=None, a1=None):
        """Annulus r0 < d <= r1, optionally limited to angles a0..a1 (degrees, y down)."""

        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            if not (r0 < d <= r1):
                return False
            if a0 is None:
                return True
            a = math.degrees(math.atan2(y - cy, x - cx)) % 360
            return (a - a0) % 360 <= (a1 - a0) % 360

        self.region(inside, c)

    def polygon(self, pts, c):
        def inside(x, y):
            n, res = len(pts), False
            j = n - 1
            for i in range(n):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    res = not res
                j = i
            return res

        self.region(inside, c)

    def thick(self, x0, y0, x1, y1, r, c):
        """A stroke of half-width r between two points, with round ends."""

        def inside(x, y):
            vx, vy = x1 - x0, y1 - y0
            l2 = vx * vx + vy * vy
            t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((x - x0) * vx + (y - y0) * vy) / l2))
            return math.hypot(x - (x0 + t * vx), y - (y0 + t * vy)) <= r

        self.region(inside, c)

    def sprite(self, x, y, rows):
        """Stamps hand-drawn pixels; '.' leaves the canvas alone."""
        for j, row in enumerate(rows):
            for i, c in enumerate(row):
                if c != '.':
                    self.px(x + i, y + j, c)

    def outline(self, c, over='.'):
        """Rings every painted area with colour c on the pixels of colour `over`."""
        src = [row[:] for row in self.p]
        for y in range(self.h):
            for x in range(self.w):
                if src[y][x] != over:
                    continue
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    xx, yy = x + dx, y + dy
                    if 0 <= xx < self.w and 0 <= yy < self.h and src[yy][xx] != over:
                        self.p[y][x] = c
                        break

    def paste(self, other, x, y, skip='.'):
        for j in range(other.h):
            for i in range(other.w):
                c = other.p[j][i]
                if c != skip:
                    self.px(x + i, y + j, c)

    def write_xpm(self, path):
        name = os.path.splitext(os.path.basename(path))[0] + '_xpm'
        used = sorted({c for row in self.p for c in row}, key=lambda c: list(PALETTE).index(c))
        out = ['/* XPM */', 'static const char *%s[] = {' % name,
               '"%d %d %d 1",' % (self.w, self.h, len(used))]
        out += ['"%s c %s",' % (c, PALETTE[c]) for c in used]
        rows = ['"%s"' % ''.join(row) for row in self.p]
        out += [r + ',' for r in rows[:-1]] + [rows[-1], '};']
        with open(path, 'w', newline='\n') as f:
            f.write('\n'.join(out) + '\n')


# ---------------------------------------------------------------- shared parts


def page(cv, x0, y0, x1, y1, fold=3, lines=None):
    """A sheet of paper with a dog-ear at the top right; lines = [(row, length), ...]."""
    cv.fill(x0, y0, x1, y1, 'w')
    cv.hline(x0, x1 - fold, y0, 'k')
    cv.vline(x0, y0, y1, 'k')
    cv.hline(x0, x1, y1, 'k')
    cv.vline(x1, y0 + fold, y1, 'k')
    for i in range(fold + 1):  # the diagonal of the ear, and the air beyond it
        cv.px(x1 - fold + i, y0 + i, 'k')
        for j in range(i):
            cv.px(x1 - fold + i, y0 + j, '.')
    cv.vline(x1 - fold, y0, y0 + fold, 'k')
    cv.hline(x1 - fold, x1, y0 + fold, 'k')
    for i in range(1, fold):
        for j in range(i + 1, fold):
            cv.px(x1 - fold + i, y0 + j, 'g')
    for row, length, *colour in lines or []:
        cv.hline(x0 + 2, x0 + 1 + length, y0 + row, colour[0] if colour else 'd')


def arrow_up(cv, cx, top, bottom, fill, half=3, shaft=1):
    """A bold arrow pointing up, black-edged; cx is the centre column."""
    inner = Canvas(cv.w, cv.h)
    head = top + half
    for i in range(half + 1):
        inner.hline(cx - i, cx + i, top + i, fill)
    inner.fill(cx - shaft, head, cx + shaft, bottom, fill)
    inner.outline('k')
    cv.paste(inner, 0, 0)


def arrow_down(cv, cx, top, bottom, fill, half=3, shaft=1):
    inner = Canvas(cv.w, cv.h)
    head = bottom - half
    for i in range(half + 1):
        inner.hline(cx - i, cx + i, bottom - i, fill)
    inner.fill(cx - shaft, top, cx + shaft, head, fill)
    inner.outline('k')
    cv.paste(inner, 0, 0)


def floppy(cv, x, y):
    """A 12 x 12 diskette."""
    cv.sprite(x, y, [
        'kkkkkkkkkkk.',
        'kbbdddddbbbk',
        'kbbdggdgbbbk',
        'kbbdggdgbbbk',
        'kbbdddddbbbk',
        'kbbbbbbbbbbk',
        'kbwwwwwwwwbk',
        'kbwkkkkkkwbk',
        'kbwwwwwwwwbk',
        'kbwkkkkwwwbk',
        'kbwwwwwwwwbk',
        'kkkkkkkkkkkk',
    ])


def modem(cv, x0, y0, x1, y1, lights=('G', 'G', 'Y', 'R')):
    """A flat desk modem seen from the front and above: lid, front panel, lamp window."""
    lid = y0 + 4  # the lid's front edge
    for j in range(y0, lid + 1):  # the lid narrows towards the back
        inset = round((lid - j) * 3 / (lid - y0))
        cv.hline(x0 + inset, x1 - inset, j, 'g')
        cv.px(x0 + inset, j, 'k')
        cv.px(x1 - inset, j, 'k')
        if y0 < j < lid:
            cv.px(x0 + inset + 1, j, 'w')
            cv.px(x1 - inset - 1, j, 'd')
    cv.hline(x0 + 3, x1 - 3, y0, 'k')
    cv.hline(x0 + 4, x1 - 4, y0 + 1, 'w')
    for j in (y0 + 2, y0 + 3):  # vent slots in the lid
        cv.hline(x1 - 8, x1 - 4, j, 'd')
    cv.box(x0, lid, x1, y1, 'g')
    cv.hline(x0 + 1, x1 - 1, lid + 1, 'w')
    cv.hline(x0 + 1, x1 - 1, y1 - 1, 'd')
    cv.vline(x1 - 1, lid + 1, y1 - 1, 'd')
    mid = (lid + y1) // 2
    lx1 = x1 - 2
    lx0 = lx1 - 2 * len(lights)
    cv.fill(lx0, mid - 1, lx1, mid + 1, 'k')
    for i, c in enumerate(lights):
        cv.px(lx0 + 1 + 2 * i, mid, c)
    cv.fill(x0 + 2, mid, x0 + 3, mid, 'd')  # the power switch


# ---------------------------------------------------------------- buttons

BW, BH = 20, 18


# A desk telephone, 11 x 9.
PHONE = [
    '.kkkkkkkkk.',
    'kkdddddddkk',
    'kkkk...kkkk',
    '.kkkkkkkkk.',
    '.kRRRRRRRk.',
    'kRrrwwwrrrk',
    'kRrrwkwrrrk',
    'kRrrwwwrrrk',
    'kkkkkkkkkkk',
]


def tb_phonebook():
    cv = Canvas(BW, BH)
    # the page block behind the cover, with coloured index tabs
    cv.box(3, 1, 14, 16, 'w')
    for y in range(3, 15, 2):
        cv.px(13, y, 'd')
    for y, c in ((1, 'Y'), (5, 'G')):
        cv.box(14, y, 16, y + 2, c)
    # the cover: dark blue with a light edge and a bound spine
    cv.box(0, 0, 12, 15, 'b')
    cv.hline(1, 11, 1, 'B')
    cv.vline(1, 1, 14, 'B')
    cv.vline(3, 1, 14, 'k')
    cv.box(5, 3, 10, 6, 'w')
    cv.hline(6, 9, 4, 'k')
    cv.hline(6, 8, 5, 'd')
    # a telephone standing in front of the book
    cv.sprite(9, 9, PHONE)
    return cv


def tb_upload():
    cv = Canvas(BW, BH)
    page(cv, 2, 5, 12, 17, lines=[(4, 5), (6, 7), (8, 6), (10, 4)])
    arrow_up(cv, 14, 1, 13, 'R', half=4, shaft=1)
    return cv


def tb_download():
    cv = Canvas(BW, BH)
    page(cv, 2, 5, 12, 17, lines=[(4, 5), (6, 7), (8, 6), (10, 4)])
    arrow_down(cv, 14, 0, 12, 'G', half=4, shaft=1)
    return cv


def tb_scrollback():
    cv = Canvas(BW, BH)
    # a scroll: a sheet with rolled ends at the top and the bottom
    cv.box(3, 2, 12, 15, 'w')
    for y in range(4, 14, 2):
        cv.hline(5, 5 + (5 if y % 4 else 3), y, 'd')
    cv.box(2, 0, 13, 2, 'g')
    cv.hline(3, 12, 1, 'w')
    cv.box(2, 15, 13, 17, 'g')
    cv.hline(3, 12, 16, 'w')
    # up and down arrow on the right
    inner = Canvas(BW, BH)
    for i in range(3):
        inner.hline(16 - i, 16 + i, 1 + i, 'B')
        inner.hline(16 - i, 16 + i, 16 - i, 'B')
    inner.vline(16, 4, 13, 'B')
    inner.outline('k')
    cv.paste(inner, 0, 0)
    return cv


def tb_capture():
    cv = Canvas(BW, BH)
    floppy(cv, 8, 3)
    # lines of text streaming into the diskette behind a yellow arrow head
    for y, x0 in ((6, 0), (8, 1), (10, 0), (12, 1)):
        cv.hline(x0, x0 + 3, y, 'k')
    inner = Canvas(BW, BH)
    for i in range(5):
        inner.vline(4 + i, 5 + i, 13 - i, 'Y')
    inner.outline('k')
    cv.paste(inner, 0, 0)
    return cv


def tb_printer():
    cv = Canvas(BW, BH)
    # paper coming out of the top
    cv.box(5, 0, 14, 7, 'w')
    cv.hline(7, 12, 2, 'd')
    cv.hline(7, 11, 4, 'd')
    # the printer body
    cv.polygon([(3, 6), (17, 6), (19, 10), (1, 10)], 'g')
    cv.line(3, 6, 17, 6, 'k')
    cv.line(3, 6, 1, 9, 'k')
    cv.line(16, 6, 18, 9, 'k')
    cv.box(5, 6, 14, 7, 'd')
    cv.box(1, 9, 18, 15, 'g')
    cv.hline(2, 17, 10, 'w')
    cv.vline(2, 10, 14, 'w')
    cv.hline(2, 17, 14, 'd')
    cv.vline(17, 11, 14, 'd')
    # paper slot in the front and a lamp
    cv.hline(5, 14, 12, 'k')
    cv.px(16, 11, 'G')
    cv.hline(2, 17, 16, 'k')
    cv.hline(3, 16, 17, 'k')
    return cv


def tb_device():
    cv = Canvas(BW, BH)
    modem(cv, 0, 3, 19, 15)
    cv.hline(1, 18, 16, 'k')  # the feet
    cv.px(2, 16, '.')
    cv.px(17, 16, '.')
    return cv


def wrench(cv, hx, hy, ex, ey, r=3.2):
    """An open-end wrench: jaw centred on (hx, hy), handle ending at (ex, ey)."""
    length = math.hypot(ex - hx, ey - hy)
    ux, uy = (ex - hx) / length, (ey - hy) / length

    def inside(x, y):
        u = (x - hx) * ux + (y - hy) * uy
        v = -(x - hx) * uy + (y - hy) * ux
        if math.hypot(u, v) <= r:
            return not (u < 0.3 and abs(v) <= 1.05)  # the jaw's opening
        return 0 <= u <= length and abs(v) <= 1.05 or math.hypot(u - length, v) <= 1.5

    shape = Canvas(cv.w, cv.h)
    shape.region(inside, 'w')
    for j in range(cv.h):  # shade the lower edge of the steel
        for i in range(cv.w):
            if shape.p[j][i] == 'w' and shape.get(i, j + 1) in ('.', None):
                shape.p[j][i] = 'd'
    shape.outline('k')
    cv.paste(shape, 0, 0)


def tb_finetune():
    cv = Canvas(BW, BH)
    modem(cv, 0, 7, 17, 16, lights=('G', 'Y', 'R'))
    cv.hline(1, 16, 17, 'k')
    cv.px(2, 17, '.')
    cv.px(15, 17, '.')
    wrench(cv, 15.5, 3.8, 6.5, 12.0)
    return cv


# The desk telephone of the hang-up button; the handset rests on the cradle.
PHONE_BASE = [
    '...krk.......krk...',
    '..kkkkkkkkkkkkkkk..',
    '..kRRRRRRRRRRRRRk..',
    '..kRrrwwwwwwwrrrk..',
    '.kRrrrwkwkwkwrrrrk.',
    '.kRrrrwwwwwwwrrrrk.',
    '.kRrrrwkwkwkwrrrrk.',
    'kRrrrrwwwwwwwrrrrrk',
    'kkkkkkkkkkkkkkkkkkk',
]
PHONE_HANDSET = [
    '...kkkkkkkkkkkkk...',
    '..kkdddddddddddkk..',
    '.kkkkkkkkkkkkkkkkk.',
    '.kkkkkk.....kkkkkk.',
    '..kkkk.......kkkk..',
]


def lifted(rows, rise):
    """The resting handset tilted up to the right by `rise` pixels."""
    w = max(len(r) for r in rows)
    out = [['.'] * w for _ in range(len(rows) + rise)]
    for j, row in enumerate(rows):
        for i, c in enumerate(row):
            if c != '.':
                out[j + rise - round(i * rise / (w - 1))][i] = c
    return [''.join(r) for r in out]


def tb_hangup():
    cv = Canvas(BW, BH)
    cv.sprite(0, 9, PHONE_BASE)
    cv.sprite(0, 4, PHONE_HANDSET)
    return cv


def tb_hangup_online():
    cv = Canvas(BW, BH)
    cv.sprite(0, 9, PHONE_BASE)
    # the handset lifted off the cradle, green sound waves at its ear
    cv.sprite(0, 1, lifted(PHONE_HANDSET, 3))
    cv.sprite(16, 0, [
        '..n.',
        'G..n',
        '.G.n',
        '.G.n',
        'G..n',
        '..n.',
    ])
    return cv


def script_page(cv):
    page(cv, 2, 0, 14, 16, lines=[(3, 6, 'b'), (5, 8), (7, 4, 'b'), (9, 7), (11, 5)])
    cv.hline(3, 14, 17, 'd')
    cv.vline(15, 4, 17, 'd')


def tb_script():
    cv = Canvas(BW, BH)
    script_page(cv)
    inner = Canvas(BW, BH)
    for i in range(5):
        inner.vline(11 + i, 8 + i, 16 - i, 'G')
    inner.outline('k')
    cv.paste(inner, 0, 0)
    cv.vline(12, 10, 14, 'w')
    return cv


def tb_quicklearn():
    cv = Canvas(BW, BH)
    script_page(cv)
    inner = Canvas(BW, BH)
    inner.disc(14.5, 12.5, 4.0, 'R')
    inner.outline('k')
    cv.paste(inner, 0, 0)
    cv.px(13, 10, 'w')
    cv.px(12, 11, 'w')
    cv.px(12, 12, 'w')
    return cv


# ---------------------------------------------------------------- emblem, icon, title


def handset_region(cx, cy, radius, facing, span, thick, cup, grow=0.0):
    """Inside-test of a telephone handset: an arc of `radius` round (cx, cy) whose middle lies in
    direction `facing` (degrees), `span` degrees to either side, with round cups at both ends
    turned in towards the centre."""

    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        a = math.degrees(math.atan2(y - cy, x - cx))
        off = (a - facing + 180) % 360 - 180
        if abs(off) <= span and abs(d - radius) <= thick / 2 + grow:
            return True
        for e in (facing - span, facing + span):
            r = math.radians(e)
            ex, ey = cx + (radius - cup * 0.55) * math.cos(r), cy + (radius - cup * 0.55) * math.sin(r)
            if math.hypot(x - ex, y - ey) <= cup + grow:
                return True
        return False

    return inside


def ellipse_line(cv, cx, cy, rx, ry, c, clip):
    """A one-pixel ellipse outline, kept where clip(x, y) holds."""
    for k in range(720):
        t = math.radians(k / 2)
        x, y = int(cx + rx * math.cos(t)), int(cy + ry * math.sin(t))
        if clip(x + 0.5, y + 0.5):
            cv.px(x, y, c)


def emblem(size, bg):
    """The program's emblem: a blue globe, a handset lying across it, a lightning bolt."""
    cv = Canvas(size, size, bg)
    s = size / 64.0
    big = size >= 48
    # centred on pixel corners, so that the outline has no one-pixel nubs
    gx, gy, gr = round(31 * s), round(33 * s), round(26 * s)
    if bg != '.':
        cv.disc(gx + round(3 * s), gy + round(3 * s), gr + 1, 'd')  # drop shadow
    cv.disc(gx, gy, gr + 1, 'k')
    cv.disc(gx, gy, gr, 'b')
    inside = lambda x, y: math.hypot(x - gx, y - gy) < gr - 0.5
    for k in ((-0.5, 0.0, 0.5) if big else (0.0,)):  # parallels
        y = int(gy + k * gr)
        for x in range(size):
            if inside(x + 0.5, y + 0.5):
                cv.px(x, y, 'B')
    for f in ((0.5, 0.87) if big else (0.55,)):  # meridians
        ellipse_line(cv, gx - 0.5, gy - 0.5, gr * f, gr - 0.5, 'B', inside)
    for y in range(size):
        if inside(gx - 0.5, y + 0.5):
            cv.px(gx - 1, y, 'B')
    # the handset, black with a white rim so that it stands off the globe
    hs = (46 * s, 46 * s, 30 * s, 225, 38, 6.0 * s, 6.5 * s)
    cv.region(handset_region(*hs, grow=1.0), 'w')
    cv.region(handset_region(*hs), 'k')
    if big:  # a sheen along the handle
        cv.ring(hs[0], hs[1], hs[2] + 0.5, hs[2] + 1.5, 'd', 200, 250)
    # the lightning bolt striking out from the handset's hollow
    bolt = Canvas(size, size)
    pts = [(37, 24), (27, 41), (35, 41), (28, 60), (50, 34), (42, 34), (49, 24)]
    bolt.polygon([(x * s, y * s) for x, y in pts], 'Y')
    bolt.outline('k')
    cv.paste(bolt, 0, 0)
    return cv


def splash_logo():
    return emblem(64, 'g')


def zvwin():
    return emblem(32, '.')


# A bold pixel face for the title: capitals 21 rows high, lower case 14, strokes 3 wide.
CAP, XH, ST = 21, 14, 3


def rrect(cv, x0, y0, x1, y1, r, c):
    """A filled rectangle with corners rounded to radius r (pixel edges, inclusive)."""
    ax0, ay0, ax1, ay1 = x0 + r, y0 + r, x1 + 1 - r, y1 + 1 - r

    def inside(x, y):
        dx = max(ax0 - x, 0, x - ax1)
        dy = max(ay0 - y, 0, y - ay1)
        return dx * dx + dy * dy <= r * r

    cv.region(inside, c, x0, y0, x1, y1)


def bowl(cv, x0, y0, x1, y1, c):
    """A ring of stroke width ST shaped like a rounded rectangle."""
    rrect(cv, x0, y0, x1, y1, 5, c)
    rrect(cv, x0 + ST, y0 + ST, x1 - ST, y1 - ST, 2, '.')


def glyph(ch):
    top = CAP - XH  # first row of the x-height
    b = CAP - 1
    if ch == 'Z':
        g = Canvas(14, CAP)
        g.fill(0, 0, 13, ST - 1, 'X')
        g.fill(0, b - ST + 1, 13, b, 'X')
        g.polygon([(10.0, ST), (14.0, ST), (4.0, b - ST + 1), (0.0, b - ST + 1)], 'X')
        return g
    if ch == 'e':
        g = Canvas(12, CAP)
        bowl(g, 0, top, 11, b, 'X')
        g.fill(ST, top + 5, 11, top + 7, 'X')
        g.fill(9, top + 8, 11, top + 9, '.')
        return g
    if ch == 'v':
        g = Canvas(12, CAP)
        g.polygon([(0, top), (3.6, top), (6, b - 3), (8.4, top), (12, top), (7.6, b + 1), (4.4, b + 1)],
                  'X')
        return g
    if ch == 'l':
        g = Canvas(ST, CAP)
        g.fill(0, 0, ST - 1, b, 'X')
        return g
    if ch == 'i':
        g = Canvas(ST, CAP)
        g.fill(0, 1, ST - 1, 3, 'X')
        g.fill(0, top, ST - 1, b, 'X')
        return g
    if ch == 'n':
        g = Canvas(12, CAP)
        rrect(g, 0, top, 11, b + 6, 5, 'X')
        rrect(g, ST, top + ST, 11 - ST, b + 6, 2, '.')
        g.fill(0, top, ST - 1, b, 'X')
        return g
    if ch == 'r':
        g = Canvas(9, CAP)
        g.fill(0, top, ST - 1, b, 'X')
        rrect(g, 0, top, 12, b + 6, 5, 'X')
        rrect(g, ST, top + ST, 12, b + 6, 2, '.')
        g.fill(0, top, ST - 1, b, 'X')
        g.fill(7, top + ST, 8, b, '.')
        return g
    if ch == 'o':
        g = Canvas(12, CAP)
        bowl(g, 0, top, 11, b, 'X')
        return g
    if ch == 'P':
        g = Canvas(13, CAP)
        g.fill(0, 0, ST - 1, b, 'X')
        rrect(g, -6, 0, 12, 12, 5, 'X')
        rrect(g, ST, ST, 12 - ST, 12 - ST, 2, '.')
        g.fill(0, 0, ST - 1, b, 'X')
        return g
    raise ValueError(ch)


def splash_title():
    W, H = 120, 60
    ink = Canvas(W, H)
    word = 'ZevlinPro'
    gap = 2
    glyphs = [glyph(ch) for ch in word]
    total = sum(g.w for g in glyphs) + gap * (len(glyphs) - 1)
    x = (W - total - 2) // 2
    y = 14
    for i, g in enumerate(glyphs):
        c = 'b' if i < 6 else 'r'  # "Zevlin" in blue, "Pro" in red
        for j in range(g.h):
            for k in range(g.w):
                if g.p[j][k] == 'X':
                    ink.px(x + k, y + j, c)
        x += g.w + gap
    cv = Canvas(W, H, 'g')
    # drop shadow, then the letters with a light edge at the top and left
    for j in range(H):
        for i in range(W):
            if ink.p[j][i] != '.':
                cv.px(i + 2, j + 2, 'd')
    cv.paste(ink, 0, 0)
    for j in range(H):
        for i in range(W):
            c = ink.p[j][i]
            if c == '.':
                continue
            if ink.get(i, j - 1) in ('.', None) or ink.get(i - 1, j) in ('.', None):
                cv.px(i, j, 'B' if c == 'b' else 'R')
    # a double rule under the word
    y = 14 + CAP + 6
    x0 = (W - total - 2) // 2
    cv.hline(x0, x0 + total - 1, y, 'b')
    cv.hline(x0 + 2, x0 + total + 1, y + 1, 'd')
    cv.hline(x0, x0 + total - 1, y + 3, 'r')
    cv.hline(x0 + 2, x0 + total + 1, y + 4, 'd')
    return cv

# The picture viewer's bar: copy, print, zoom, full screen, open, next, previous, slide show.
def pv_copy():
    cv = Canvas(BW, BH)
    page(cv, 2, 1, 11, 12, lines=[(4, 5), (6, 6), (8, 4)])
    page(cv, 8, 5, 17, 16, lines=[(8, 5), (10, 6), (12, 4)])
    return cv


def pv_print():
    return tb_printer()


def pv_zoom():
    cv = Canvas(BW, BH)
    cv.thick(11, 11, 17, 17, 1.4, 'y')
    cv.ring(8, 7, 4.2, 6, 'k')
    cv.disc(8, 7, 4.2, 'C')
    cv.px(6, 5, 'w')
    cv.px(7, 4, 'w')
    return cv


def pv_fullscreen():
    cv = Canvas(BW, BH)
    cv.box(1, 1, 18, 16, 'B')
    cv.box(3, 3, 16, 14, 'C')
    for (x, y, dx, dy) in ((4, 4, 1, 1), (15, 4, -1, 1), (4, 13, 1, -1), (15, 13, -1, -1)):
        cv.line(x, y, x + 3 * dx, y + 3 * dy, 'k')
        cv.hline(min(x, x + 2 * dx), max(x, x + 2 * dx), y, 'k')
        cv.vline(x, min(y, y + 2 * dy), max(y, y + 2 * dy), 'k')
    return cv


def pv_open():
    cv = Canvas(BW, BH)
    cv.polygon([(1, 4), (7, 4), (9, 6), (17, 6), (17, 16), (1, 16)], 'y')
    cv.polygon([(4, 9), (19, 9), (16, 16), (1, 16)], 'Y')
    cv.line(4, 9, 19, 9, 'k')
    cv.line(19, 9, 16, 16, 'k')
    cv.hline(1, 16, 16, 'k')
    cv.vline(1, 4, 16, 'k')
    cv.hline(1, 7, 4, 'k')
    return cv


def triangle(cv, x0, x1, cy, half, c):
    step = 1 if x1 > x0 else -1
    n = abs(x1 - x0)
    for i in range(n + 1):
        h = half * (n - i) // n
        cv.vline(x0 + i * step, cy - h, cy + h, c)


def pv_next():
    cv = Canvas(BW, BH)
    triangle(cv, 5, 14, 8, 7, 'n')
    cv.outline('k')
    return cv


def pv_previous():
    cv = Canvas(BW, BH)
    triangle(cv, 14, 5, 8, 7, 'n')
    cv.outline('k')
    return cv


def pv_stop():
    cv = Canvas(BW, BH)
    cv.box(4, 3, 15, 14, 'R')
    return cv



# The script debugger's tool bar and its margin marks (10 x 10).
def code_lines(cv):
    for y in (3, 7, 11, 15):
        cv.hline(9, 17, y, 'd')


def db_step():
    cv = Canvas(BW, BH)
    code_lines(cv)
    arrow_down(cv, 4, 2, 14, 'b')
    return cv


def db_jump():
    cv = Canvas(BW, BH)
    code_lines(cv)
    cv.ring(6, 9, 4, 5, 'b', 90, 270)
    triangle(cv, 5, 9, 14, 3, 'b')
    return cv


def db_return():
    cv = Canvas(BW, BH)
    code_lines(cv)
    arrow_up(cv, 4, 2, 14, 'b')
    return cv


def db_watch():
    cv = Canvas(BW, BH)
    cv.ring(6, 10, 3, 4, 'k')
    cv.ring(14, 10, 3, 4, 'k')
    cv.hline(9, 11, 9, 'k')
    cv.disc(6, 10, 2, 'C')
    cv.disc(14, 10, 2, 'C')
    return cv


def db_current_line():
    cv = Canvas(10, 10)
    triangle(cv, 1, 8, 4, 4, 'Y')
    cv.outline('k')
    return cv


def db_breakpoint():
    cv = Canvas(10, 10)
    cv.disc(4, 4, 4, 'R')
    cv.outline('k')
    return cv


def pb_dial():
    cv = Canvas(BW, BH)
    cv.sprite(2, 7, PHONE)
    # the ring: two arcs above the receiver
    cv.ring(7, 8, 5, 6, 'b', 200, 340)
    cv.ring(7, 8, 8, 9, 'b', 210, 330)
    return cv


def sheet(cv):
    page(cv, 3, 1, 14, 16, lines=[(4, 6), (6, 7), (8, 5), (10, 7)])


def pb_add():
    cv = Canvas(BW, BH)
    sheet(cv)
    cv.box(11, 9, 13, 17, 'G')
    cv.box(8, 12, 16, 14, 'G')
    cv.fill(12, 10, 12, 16, 'G')
    cv.fill(9, 13, 15, 13, 'G')
    return cv


def pb_delete():
    cv = Canvas(BW, BH)
    sheet(cv)
    cv.thick(9, 9, 17, 17, 1.2, 'R')
    cv.thick(17, 9, 9, 17, 1.2, 'R')
    return cv


def pb_revise():
    cv = Canvas(BW, BH)
    sheet(cv)
    cv.thick(9, 16, 17, 8, 1.3, 'Y')
    cv.line(9, 16, 17, 8, 'k')
    cv.px(8, 17, 'k')
    return cv


def pb_group():
    cv = Canvas(BW, BH)
    page(cv, 1, 1, 9, 11, fold=2, lines=[(3, 4), (5, 5)])
    page(cv, 5, 4, 13, 14, fold=2, lines=[(3, 4), (5, 5)])
    page(cv, 9, 7, 17, 17, fold=2, lines=[(3, 4), (5, 5), (7, 3)])
    return cv


def pb_sort():
    cv = Canvas(BW, BH)
    for row, length in ((2, 4), (6, 6), (10, 8), (14, 10)):
        cv.fill(1, row, length, row + 1, 'b')
    arrow_down(cv, 15, 1, 16, 'Y')
    return cv


def pb_cut():
    cv = Canvas(BW, BH)
    cv.thick(6, 1, 12, 11, 0.8, 'd')
    cv.thick(13, 1, 7, 11, 0.8, 'd')
    cv.ring(6, 13, 2.2, 3.6, 'k')
    cv.ring(13, 13, 2.2, 3.6, 'k')
    return cv


def pb_paste():
    cv = Canvas(BW, BH)
    cv.box(1, 2, 13, 16, 'y')
    cv.box(4, 1, 10, 3, 'g')
    page(cv, 7, 6, 17, 17, lines=[(4, 5), (6, 6), (8, 4)])
    return cv


def again_marker(cv):
    # The small black arrow at the top right of a button that repeats a search.
    cv.fill(14, 2, 16, 4, 'k')
    for i in range(4):
        cv.vline(16 + i, 3 - (3 - i), 3 + (3 - i), 'k')


def pb_find_next():
    cv = pv_zoom()
    again_marker(cv)
    return cv


def fax_marker(face):
    # The 10 x 10 mark before a fax entry's number: a sheet with writing on it.
    cv = Canvas(10, 10)
    cv.box(0, 0, 9, 9, face)
    for y in (3, 5, 7):
        cv.hline(2, 7, y, 'w')
    return cv


def pb_fax_sent():
    return fax_marker('n')


def pb_fax_pending():
    return fax_marker('R')


# The fax viewer's bar: zoom to 25, 50 and 100 per cent (a lens over a page, larger with the
# zoom), and the page thumbnails.
def fv_zoom(radius):
    cv = Canvas(BW, BH)
    page(cv, 1, 1, 12, 16, lines=[(5, 6), (8, 7), (11, 5)])
    cx, cy = 12, 9
    cv.thick(cx + radius - 1, cy + radius - 1, 18, 16, 1.3, 'y')
    cv.ring(cx, cy, radius, radius + 1.6, 'k')
    cv.disc(cx, cy, radius, 'C')
    return cv


def fv_zoom25():
    return fv_zoom(2.2)


def fv_zoom50():
    return fv_zoom(3.2)


def fv_zoom100():
    return fv_zoom(4.2)


def fv_pages():
    cv = Canvas(BW, BH)
    for x0, y0 in ((1, 1), (10, 1), (1, 9), (10, 9)):
        page(cv, x0, y0, x0 + 7, y0 + 7, fold=2, lines=[(3, 3), (5, 4)])
    return cv


# The text editor's bar: save, save as, undo, redo, replace, find/replace again.
def tx_save():
    cv = Canvas(BW, BH)
    floppy(cv, 4, 3)
    return cv


def tx_save_as():
    cv = Canvas(BW, BH)
    floppy(cv, 1, 1)
    cv.thick(10, 16, 18, 8, 1.2, 'Y')
    cv.line(10, 16, 18, 8, 'k')
    cv.px(9, 17, 'k')
    return cv


def turn_arrow(cv, head_left):
    # Half a ring over the middle and an arrowhead at one of its ends.
    cv.ring(10, 11, 3, 5.5, 'b', 180, 360)
    x = 6 if head_left else 14
    cv.polygon([(x - 4, 10), (x + 4, 10), (x, 15)], 'b')


def tx_undo():
    cv = Canvas(BW, BH)
    turn_arrow(cv, True)
    return cv


def tx_redo():
    cv = Canvas(BW, BH)
    turn_arrow(cv, False)
    return cv


def tx_replace():
    cv = Canvas(BW, BH)
    page(cv, 1, 1, 9, 11, fold=2, lines=[(3, 4), (5, 5), (7, 3)])
    page(cv, 10, 6, 18, 16, fold=2, lines=[(3, 4), (5, 5), (7, 3)])
    cv.thick(4, 14, 8, 14, 0.8, 'R')
    cv.polygon([(7, 11), (10, 14), (7, 17)], 'R')
    return cv


def tx_replace_again():
    cv = tx_replace()
    again_marker(cv)
    return cv


PICTURES = {
    'tb_phonebook': tb_phonebook,
    'tb_upload': tb_upload,
    'tb_download': tb_download,
    'tb_scrollback': tb_scrollback,
    'tb_capture': tb_capture,
    'tb_printer': tb_printer,
    'tb_device': tb_device,
    'tb_finetune': tb_finetune,
    'tb_hangup': tb_hangup,
    'tb_hangup_online': tb_hangup_online,
    'tb_script': tb_script,
    'tb_quicklearn': tb_quicklearn,
    'splash_logo': splash_logo,
    'splash_title': splash_title,
    'zvwin': zvwin,
    'pv_copy': pv_copy,
    'pv_print': pv_print,
    'pv_zoom': pv_zoom,
    'pv_fullscreen': pv_fullscreen,
    'pv_open': pv_open,
    'pv_next': pv_next,
    'pv_previous': pv_previous,
    'pv_stop': pv_stop,
    'pb_dial': pb_dial,
    'pb_add': pb_add,
    'pb_delete': pb_delete,
    'pb_revise': pb_revise,
    'pb_group': pb_group,
    'pb_sort': pb_sort,
    'pb_cut': pb_cut,
    'pb_paste': pb_paste,
    'pb_find_next': pb_find_next,
    'pb_fax_sent': pb_fax_sent,
    'pb_fax_pending': pb_fax_pending,
    'fv_zoom25': fv_zoom25,
    'fv_zoom50': fv_zoom50,
    'fv_zoom100': fv_zoom100,
    'fv_pages': fv_pages,
    'tx_save': tx_save,
    'tx_save_as': tx_save_as,
    'tx_undo': tx_undo,
    'tx_redo': tx_redo,
    'tx_replace': tx_replace,
    'tx_replace_again': tx_replace_again,
    'db_step': db_step,
    'db_jump': db_jump,
    'db_return': db_return,
    'db_go': pv_next,
    'db_stop': pv_stop,
    'db_watch': db_watch,
    'db_current_line': db_current_line,
    'db_breakpoint': db_breakpoint,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    if len(sys.argv) > 2 or (len(sys.argv) == 2 and sys.argv[1].startswith('-')):
        sys.exit('usage: make_bitmaps.py [output folder]  (default: resources/bitmaps)')
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', '..', 'resources', 'bitmaps')
    os.makedirs(out, exist_ok=True)
    for name, make in PICTURES.items():
        make().write_xpm(os.path.join(out, name + '.xpm'))


if __name__ == '__main__':
    main()
