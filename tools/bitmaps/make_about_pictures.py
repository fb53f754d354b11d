#!/usr/bin/python3
# Regenerates the About box pictures (run by hand after a change); not part of the build.
"""Draws about256.xpm (many colours) and about16.xpm (the 16 classic colours): an evening
sky over a line of hills, a modem on a desk sending rings of signal into the sky. Also the
sprites of the animation: ball.xpm (a 32 by 32 ball in the 16 colours on transparent grey), fragments.xpm (the
ball's pieces: colour index 1 to 8 per piece, 0 the cracks) and walker.xpm (9 frames of a
small figure walking left, 32 by 32 each, on grey 128,128,128 that stays transparent).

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
        f.write('"%d %d %d 1",\n' % (len(img[0]), len(img), len(palette)))
        for i, p in enumerate(palette):
            f.write('"%s c #%02X%02X%02X",\n' % (KEYS[i], p[0], p[1], p[2]))
        f.write(",\n".join('"%s"' % r for r in rows))
        f.write("};\n")


def ball():
    """A shaded sphere with a band round it, on grey 128,128,128 that stays transparent."""
    img = [[VGA16[8]] * 32 for _ in range(32)]
    for y in range(32):
        for x in range(32):
            dx, dy = x - 15.5, y - 15.5
            r = math.hypot(dx, dy)
            if r > 15.2:
                continue
            if r > 14.0:
                img[y][x] = VGA16[0]
                continue
            light = math.hypot(x - 11, y - 10)
            band = abs(dy + 0.35 * dx) < 3.0
            if band:
                col = VGA16[11] if light < 9 else VGA16[3]
            elif light < 4:
                col = VGA16[15]
            elif light < 11:
                col = VGA16[9]
            else:
                col = VGA16[1]
            img[y][x] = col
    return img


def fragments():
    """Eight wedges round the centre, pieces 1 to 8; cracks (0) run along the wedges'
    edges inside the ball and jag across it."""
    img = [[None] * 32 for _ in range(32)]
    for y in range(32):
        for x in range(32):
            dx, dy = x - 15.5, y - 15.5
            a = (math.degrees(math.atan2(dy, dx)) + 360 + 10 * math.sin(math.hypot(dx, dy) / 2)) % 360
            piece = int(a // 45) + 1
            edge = min(a % 45, 45 - a % 45)
            r = math.hypot(dx, dy)
            crack = 2 < r < 14 and edge * math.radians(1) * r < 0.7
            img[y][x] = VGA16[0] if crack else VGA16[piece]
    return img


def walker():
    """Nine steps of a stick figure walking left: head, body, swinging arms and legs."""
    grey = VGA16[8]
    frames = []
    for f in range(9):
        img = [[grey] * 32 for _ in range(32)]
        ph = 2 * math.pi * f / 9

        def dot(x, y, c):
            for yy in (y, y + 1):
                for xx in (x, x + 1):
                    if 0 <= xx < 32 and 0 <= yy < 32:
                        img[yy][xx] = c

        def line(x0, y0, x1, y1, c):
            n = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
            for i in range(n + 1):
                t = i / n
                dot(int(round(x0 + (x1 - x0) * t)), int(round(y0 + (y1 - y0) * t)), c)

        hip = (16, 19 - abs(math.sin(ph)))
        neck = (15, 10 - abs(math.sin(ph)))
        swing = 6 * math.sin(ph)
        line(hip[0], hip[1], hip[0] - swing, 30, VGA16[4])
        line(hip[0], hip[1], hip[0] + swing, 30, VGA16[12])
        line(neck[0], neck[1] + 1, neck[0] + swing * 0.8, neck[1] + 8, VGA16[6])
        line(neck[0], neck[1], hip[0], hip[1], VGA16[9])
        line(neck[0], neck[1] + 1, neck[0] - swing * 0.8, neck[1] + 8, VGA16[14])
        for y in range(2, 9):
            for x in range(11, 19):
                if math.hypot(x - 14.5, y - 5.5) < 3.6:
                    img[y][x] = VGA16[11] if x > 12 else VGA16[15]
        img[5][12] = VGA16[0]
        frames.append(img)
    return [sum((fr[y] for fr in frames), []) for y in range(32)]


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
    write(os.path.join(out, "ball.xpm"), "ball_xpm", ball(), VGA16)
    write(os.path.join(out, "fragments.xpm"), "fragments_xpm", fragments(), VGA16)
    write(os.path.join(out, "walker.xpm"), "walker_xpm", walker(), VGA16)


if __name__ == "__main__":
    main()
