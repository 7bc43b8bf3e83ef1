#!/usr/bin/env python3
"""Draws the About window's picture (a fen at dusk, 320 x 240, true colour)
and the program's cursor (32 x 32, two colours, hot spot at the top-left
corner) and writes them as resources/about-picture.png and
resources/quorvane.cur. Run again after changing a drawing; both files are
committed so the build needs no Python."""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def write_png(path, width, height, pixels):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixels[y][x])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def picture():
    w, h = 320, 240
    horizon = 150
    sun_x, sun_y, sun_r = 226.0, 136.0, 26.0
    sky_top, sky_mid, sky_low = (22, 30, 74), (124, 62, 104), (246, 150, 66)
    px = [[(0, 0, 0)] * w for _ in range(h)]
    # Sky: night blue at the top, rose, then the glow above the horizon.
    for y in range(horizon):
        t = y / horizon
        colour = mix(sky_top, sky_mid, t / 0.6) if t < 0.6 else mix(sky_mid, sky_low, (t - 0.6) / 0.4)
        for x in range(w):
            d = math.hypot(x - sun_x, y - sun_y)
            glow = max(0.0, 1.0 - d / 110.0) ** 2
            c = mix(colour, (255, 214, 120), glow * 0.7)
            if d <= sun_r:
                c = mix((255, 236, 170), (255, 200, 96), d / sun_r)
            px[y][x] = c
    # Far tree line along the horizon.
    for x in range(w):
        top = horizon - 6 - int(4 * math.sin(x / 9.0) + 3 * math.sin(x / 3.7 + 1.0) + 5 * math.sin(x / 31.0))
        for y in range(max(top, 0), horizon):
            px[y][x] = (34, 28, 46)
    # Water: the sky mirrored and darkened, with the sun's broken path.
    for y in range(horizon, h):
        depth = (y - horizon) / (h - horizon)
        mirror = px[max(horizon - 1 - (y - horizon) * 2, 0)][0]
        base = mix(mix(mirror, (18, 24, 52), 0.45), (8, 12, 30), depth)
        for x in range(w):
            c = base
            spread = 8 + 40 * depth
            if abs(x - sun_x) < spread and (y * 7 + int(x / 5)) % 5 < 2:
                c = mix(c, (255, 206, 110), 0.8 * (1.0 - abs(x - sun_x) / spread))
            px[y][x] = c
    # Reeds in the foreground, with their seed heads.
    reeds = [(12, 150, 0.10), (20, 132, -0.05), (27, 160, 0.04), (36, 140, 0.12), (44, 170, -0.08),
             (268, 146, -0.10), (277, 128, 0.06), (286, 158, -0.03), (296, 138, 0.09), (306, 168, -0.06)]
    for base_x, top, lean in reeds:
        for y in range(top, h):
            x = int(round(base_x + lean * (h - y)))
            for dx in (0, 1):
                if 0 <= x + dx < w:
                    px[y][x + dx] = (20, 26, 18)
        head_x = base_x + lean * (h - top)
        for y in range(top - 14, top + 1):
            for x in range(int(head_x) - 3, int(head_x) + 4):
                if 0 <= x < w and ((x - head_x) / 2.6) ** 2 + ((y - (top - 7)) / 7.5) ** 2 <= 1.0:
                    px[y][x] = (58, 36, 24)
    # Two birds crossing the glow.
    for bx, by, s in ((150, 60, 7), (170, 52, 5)):
        for i in range(-s, s + 1):
            y = by - int(abs(i) * 0.6) + (1 if abs(i) < 2 else 0)
            px[y][bx + i] = (30, 24, 40)
    write_png(os.path.join(OUT, "about-picture.png"), w, h, px)


def cursor():
    size = 32
    filled = set()
    # A needle pointing to the top-left corner (the hot spot), on a shaft
    # that ends in a ring with a tail: the Q of Quorvane.
    needle = [(0.0, 0.0), (12.5, 4.5), (7.0, 7.0), (4.5, 12.5)]

    def inside(poly, x, y):
        hit = False
        for i in range(len(poly)):
            (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % len(poly)]
            if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                hit = not hit
        return hit

    for y in range(size):
        for x in range(size):
            cx, cy = x + 0.5, y + 0.5
            if inside(needle, cx, cy):
                filled.add((x, y))
            if abs(cx - cy) <= 1.0 and 6 <= cx <= 15:
                filled.add((x, y))
            d = math.hypot(cx - 20.5, cy - 20.5)
            if 4.0 <= d <= 6.2:
                filled.add((x, y))
            if abs(cx - cy) <= 1.0 and 23.5 <= cx <= 29.5:
                filled.add((x, y))
    filled.add((0, 0))
    outline = set()
    for (x, y) in filled:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                p = (x + dx, y + dy)
                if p not in filled and 0 <= p[0] < size and 0 <= p[1] < size:
                    outline.add(p)
    # Colour bits: 1 = white (palette entry 1); AND bits: 1 = transparent.
    colour_rows, mask_rows = [], []
    for y in range(size):
        colour_bits = mask_bits = 0
        for x in range(size):
            bit = 1 << (31 - x)
            if (x, y) in filled:
                colour_bits |= bit
            elif (x, y) not in outline:
                mask_bits |= bit
        colour_rows.append(struct.pack(">I", colour_bits))
        mask_rows.append(struct.pack(">I", mask_bits))
    # Bitmap rows are stored bottom up.
    bitmap = b"".join(reversed(colour_rows)) + b"".join(reversed(mask_rows))
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 1, 0, len(bitmap), 0, 0, 2, 2)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    image = info + palette + bitmap
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", size, size, 2, 0, 0, 0, len(image), 6 + 16)
    with open(os.path.join(OUT, "quorvane.cur"), "wb") as f:
        f.write(directory + entry + image)


if __name__ == "__main__":
    picture()
    cursor()
