#!/usr/bin/python3
# Regenerates the About box pictures (run by hand after a change); not part of the build.
"""Draws about256.xpm (many colours) and about16.xpm (the 16 classic colours): an evening
sky over a line of hills, a modem on a desk sending rings of signal into the sky.

Usage: make_about_pictures.py [output folder]   (default: ../../resources/bitmaps)
"""

import math
import os
import sys

W = H = 256
KEYS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-*/=<>[]{}()!?$%&^~:;_,|"

VGA16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
         (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
         (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def scene():
    img = [[(0, 0, 0)] * W for _ in range(H)]
    for y in range(H):
        sky = mix((0, 0, 96), (96, 160, 255), min(y, 170) / 170.0)
        for x in range(W):
            img[y][x] = sky
    # Hills.
    for x in range(W):
        top = int(170 + 14 * math.sin(x / 37.0) + 8 * math.sin(x / 13.0 + 1))
        for y in range(top, H):
            img[y][x] = mix((0, 128, 0), (0, 64, 0), (y - top) / 90.0)
    # Rings of signal rising from the modem.
    cx, cy = 128, 196
    for r in range(24, 150, 18):
        for a in range(0, 1800):
            t = math.radians(200 + a * 140 / 1800.0)
            for d in (0, 1, 2):
                x, y = int(cx + (r + d) * math.cos(t)), int(cy + (r + d) * math.sin(t))
                if 0 <= x < W and 0 <= y < 168:
                    img[y][x] = mix((255, 255, 0), (255, 255, 255), r / 150.0)
    # Desk and modem.
    for y in range(214, 222):
        for x in range(60, 196):
            img[y][x] = (128, 128, 0)
    for y in range(196, 214):
        for x in range(92, 164):
            edge = y in (196, 213) or x in (92, 163)
            img[y][x] = (0, 0, 0) if edge else (192, 192, 192)
    for i, col in enumerate([(255, 0, 0), (0, 255, 0), (0, 255, 0), (255, 255, 0)]):
        for y in range(205, 209):
            for x in range(100 + i * 10, 106 + i * 10):
                img[y][x] = col
    return img


def nearest(c, palette):
    return min(range(len(palette)),
               key=lambda i: sum((c[k] - palette[i][k]) ** 2 for k in range(3)))


def write(path, name, img, palette):
    index = {}
    rows = []
    for row in img:
        line = []
        for c in row:
            if c not in index:
                index[c] = nearest(c, palette)
            line.append(KEYS[index[c]])
        rows.append("".join(line))
    with open(path, "w") as f:
        f.write("/* XPM */\nstatic const char *%s[] = {\n" % name)
        f.write('"%d %d %d 1",\n' % (W, H, len(palette)))
        for i, p in enumerate(palette):
            f.write('"%s c #%02X%02X%02X",\n' % (KEYS[i], p[0], p[1], p[2]))
        f.write(",\n".join('"%s"' % r for r in rows))
        f.write("};\n")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "bitmaps")
    img = scene()
    many = []
    for row in img:
        for c in row:
            q = tuple((v // 16) * 16 + 8 if v < 248 else 255 for v in c)
            if q not in many and len(many) < len(KEYS):
                many.append(q)
    write(os.path.join(out, "about256.xpm"), "about256_xpm", img, many)
    write(os.path.join(out, "about16.xpm"), "about16_xpm", img, VGA16)


if __name__ == "__main__":
    main()
