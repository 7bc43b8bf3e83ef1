#!/usr/bin/env python3
"""Draws the program's icon, two database drums joined by a double arrow,
at the sizes desktops use, and writes them as PNG files into
resources/icons/<n>x<n>/quorvane.png. The drawing is made of shapes in a
unit square, sampled 4 x 4 times a pixel, so every size is drawn afresh
rather than scaled. The PNG files are committed so the build needs no
Python."""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "resources", "icons")
SIZES = (16, 24, 32, 48, 64, 128, 256)
SAMPLES = 4

LIVE = (40, 96, 200)      # System 1's drum
DEV = (36, 150, 80)       # System 2's drum
RIM = (20, 30, 60)
ARROW = (230, 120, 20)


def in_ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def drum(x, y, cx, top, bottom, rx, ry, colour):
    """The colour of a database drum at (x, y), or None outside it."""
    if in_ellipse(x, y, cx, top, rx, ry):
        inner = in_ellipse(x, y, cx, top, rx * 0.86, ry * 0.7)
        return tuple(min(255, c + 70) for c in colour) if inner else RIM
    body = abs(x - cx) <= rx and top <= y <= bottom
    if body or in_ellipse(x, y, cx, bottom, rx, ry):
        if abs(x - cx) >= rx * 0.9 or (y > bottom and not in_ellipse(x, y, cx, bottom, rx * 0.9, ry * 0.8)):
            return RIM
        # A band between the platters.
        for band in (top + (bottom - top) / 3, top + 2 * (bottom - top) / 3):
            if abs(y - (band + ry * (1 - ((x - cx) / rx) ** 2) ** 0.5)) < 0.018:
                return RIM
        shade = 1.0 - 0.35 * abs(x - cx) / rx
        return tuple(int(c * shade) for c in colour)
    return None


def arrow(x, y):
    """A double-headed arrow across the middle."""
    cy, half = 0.5, 0.055
    if 0.36 <= x <= 0.64 and abs(y - cy) <= half:
        return ARROW
    for tip, direction in ((0.27, 1), (0.73, -1)):
        depth = (x - tip) * direction
        if 0 <= depth <= 0.14 and abs(y - cy) <= depth * 1.05:
            return ARROW
    return None


def colour_at(x, y):
    return arrow(x, y) or drum(x, y, 0.2, 0.2, 0.78, 0.17, 0.07, LIVE) or drum(x, y, 0.8, 0.2, 0.78, 0.17, 0.07, DEV)


def render(size):
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at((px + (sx + 0.5) / SAMPLES) / size, (py + (sy + 0.5) / SAMPLES) / size)
                    if c:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            n = SAMPLES * SAMPLES
            row.append((r // a, g // a, b // a, 255 * a // n) if a else (0, 0, 0, 0))
        rows.append(row)
    return rows


def save(rows, path):
    size = len(rows)
    raw = b"".join(b"\x00" + b"".join(struct.pack("BBBB", *p) for p in row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    for size in SIZES:
        save(render(size), os.path.join(OUT, "%dx%d" % (size, size), "quorvane.png"))
