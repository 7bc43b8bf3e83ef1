#!/usr/bin/env python3
"""Makes resources/checking.avi, the clip the progress window plays while a
comparison works: two database drums with rows of records between them and a
magnifying glass sweeping over the records, magnifying what it passes.

24 frames of 299 x 45 pixels, 8-bit run-length encoded (BI_RLE8), 125 ms a
frame. The first frame is a full picture; every later frame holds only what
changed since the one before (deltas), which the player draws over the
previous frame. The output is byte-for-byte the same on every run.

Usage: scripts/make-checking-clip.py [output path]
"""

import math
import struct
import sys
from pathlib import Path

WIDTH, HEIGHT = 299, 45
FRAMES = 24
MICROSECONDS_PER_FRAME = 125000
RATE, SCALE = 8, 1

WHITE = (255, 255, 255)


class Palette:
    """Hands out palette indices for colours in the order they are first
    used; index 0 is white, the clip's background."""

    def __init__(self):
        self.colours = [WHITE]
        self.index = {WHITE: 0}

    def __call__(self, colour):
        if colour not in self.index:
            if len(self.colours) == 256:
                raise SystemExit("more than 256 colours in the clip")
            self.index[colour] = len(self.colours)
            self.colours.append(colour)
        return self.index[colour]


def shade(base, factor):
    return tuple(max(0, min(255, round(c * factor))) for c in base)


def draw_drum(picture, centre_x, body_colour, top_colour):
    """A database drum: a cylinder with a lit top and two bands."""
    radius_x, radius_y = 17, 5
    top, bottom = 7, 37
    for y in range(top - radius_y, bottom + radius_y + 1):
        for x in range(centre_x - radius_x, centre_x + radius_x + 1):
            dx = (x - centre_x) / radius_x
            if abs(dx) > 1:
                continue
            edge = radius_y * math.sqrt(max(0.0, 1 - dx * dx))
            # Rounder towards the edges: darker left and right, lit slightly
            # left of the middle.
            light = 0.55 + 0.5 * math.cos((dx + 0.3) * math.pi / 2.2)
            in_top = (y - top) ** 2 <= edge ** 2 + 0.5
            in_body = top <= y <= bottom + edge
            if in_top:
                rim = abs(abs(y - top) - edge) < 0.9
                picture[y][x] = shade(body_colour, 0.6) if rim else top_colour
            elif in_body:
                colour = shade(body_colour, light)
                for band in (17, 27):
                    if abs(y - (band + edge)) < 0.8:
                        colour = shade(body_colour, light * 0.6)
                if abs(y - (bottom + edge)) < 0.9:
                    colour = shade(body_colour, 0.5)
                picture[y][x] = colour


def draw_records(picture):
    """Three rows of small record blocks running from one drum to the other."""
    colours = [(0, 128, 0), (0, 160, 160), (128, 128, 0)]
    for row, y in enumerate((15, 21, 27)):
        for n, x in enumerate(range(68, 232, 9)):
            colour = colours[(n + row) % len(colours)]
            for yy in range(y, y + 3):
                for xx in range(x, x + 6):
                    picture[yy][xx] = colour


def background():
    picture = [[WHITE] * WIDTH for _ in range(HEIGHT)]
    draw_drum(picture, 36, (0, 64, 192), (128, 176, 255))
    draw_drum(picture, WIDTH - 37, (160, 48, 0), (255, 176, 128))
    draw_records(picture)
    return picture


def draw_glass(scene, picture, t):
    """The magnifying glass at phase t (0 to 1), sweeping to and fro; the lens
    shows the records under it enlarged."""
    centre_x = 150 + 66 * math.sin(2 * math.pi * t)
    centre_y = 21 + 2 * math.sin(4 * math.pi * t)
    radius, magnification = 10.5, 1.7
    glass_tint = (224, 248, 255)
    for y in range(HEIGHT):
        for x in range(WIDTH):
            dx, dy = x - centre_x, y - centre_y
            distance = math.hypot(dx, dy)
            if distance <= radius - 1.6:
                sx = round(centre_x + dx / magnification)
                sy = round(centre_y + dy / magnification)
                seen = scene[sy][sx] if 0 <= sy < HEIGHT and 0 <= sx < WIDTH else WHITE
                picture[y][x] = glass_tint if seen == WHITE else seen
                # A highlight on the glass, upper left.
                if math.hypot(dx + 4, dy + 4) < 1.8:
                    picture[y][x] = WHITE
            elif distance <= radius + 0.6:
                picture[y][x] = (64, 64, 64)
            else:
                # The handle, pointing down to the right.
                along = (dx + dy) / math.sqrt(2)
                across = (dx - dy) / math.sqrt(2)
                if radius < along < radius + 12 and abs(across) < 1.8:
                    picture[y][x] = (96, 48, 16) if along > radius + 3 else (64, 64, 64)


def frames():
    scene = background()
    for n in range(FRAMES):
        picture = [row[:] for row in scene]
        draw_glass(scene, picture, n / FRAMES)
        yield picture


def encode_pixels(pixels):
    """Encoded and absolute runs for a stretch of one line."""
    out = bytearray()
    i, n = 0, len(pixels)

    def run_at(k):
        j = k
        while j < n and pixels[j] == pixels[k] and j - k < 255:
            j += 1
        return j - k

    while i < n:
        run = run_at(i)
        if run >= 3:
            out += bytes((run, pixels[i]))
            i += run
            continue
        k = i
        while k < n and k - i < 254 and run_at(k) < 3:
            k += 1
        literal = pixels[i:k]
        if len(literal) >= 3:
            out += bytes((0, len(literal))) + bytes(literal)
            if len(literal) % 2:
                out.append(0)
        else:
            for value in literal:
                out += bytes((1, value))
        i = k
    return out


def encode_key_frame(lines):
    """A full picture: every line, bottom line first."""
    out = bytearray()
    for y, line in enumerate(reversed(lines)):
        out += encode_pixels(line)
        out += b"\x00\x01" if y == HEIGHT - 1 else b"\x00\x00"
    return out


def encode_delta_frame(previous, lines):
    """Only the changed stretches, reached by end-of-line and delta codes."""
    out = bytearray()
    x, y = 0, 0  # the decoder's position, bottom-up
    for row in range(HEIGHT):
        old, new = previous[HEIGHT - 1 - row], lines[HEIGHT - 1 - row]
        changed = [i for i in range(WIDTH) if old[i] != new[i]]
        if not changed:
            continue
        # Stretches of changed pixels, bridging short unchanged gaps.
        stretches, start, end = [], changed[0], changed[0] + 1
        for i in changed[1:]:
            if i - end <= 4:
                end = i + 1
            else:
                stretches.append((start, end))
                start, end = i, i + 1
        stretches.append((start, end))
        for start, end in stretches:
            if row > y and start < x:
                out += b"\x00\x00"
                x, y = 0, y + 1
            while row > y or start > x:
                dx, dy = min(start - x, 255), min(row - y, 255)
                out += bytes((0, 2, dx, dy))
                x, y = x + dx, y + dy
            out += encode_pixels(new[start:end])
            x = end
    out += b"\x00\x01"
    return out


def chunk(fourcc, data):
    padded = data + (b"\x00" if len(data) % 2 else b"")
    return fourcc + struct.pack("<I", len(data)) + padded


def list_chunk(kind, body):
    return b"LIST" + struct.pack("<I", len(body) + 4) + kind + body


def build():
    palette = Palette()
    indexed = [[[palette(c) for c in row] for row in picture] for picture in frames()]
    encoded = [encode_key_frame(indexed[0])]
    encoded += [encode_delta_frame(indexed[n - 1], indexed[n]) for n in range(1, FRAMES)]
    largest = max(len(f) for f in encoded)

    avih = struct.pack(
        "<14I", MICROSECONDS_PER_FRAME, largest * RATE, 0, 0x10, FRAMES, 0, 1, largest,
        WIDTH, HEIGHT, 0, 0, 0, 0)
    strh = struct.pack(
        "<4s4sIHHIIIIIIIi4h", b"vids", b"mrle", 0, 0, 0, 0, SCALE, RATE, 0, FRAMES,
        largest, 0xFFFFFFFF, 0, 0, 0, WIDTH, HEIGHT)
    colours = palette.colours + [(0, 0, 0)] * (256 - len(palette.colours))
    strf = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 1, largest, 0, 0, 256, 0)
    strf += b"".join(bytes((b, g, r, 0)) for r, g, b in colours)
    header = list_chunk(b"hdrl", chunk(b"avih", avih)
                        + list_chunk(b"strl", chunk(b"strh", strh) + chunk(b"strf", strf)))

    movi_body = b""
    index = b""
    for n, data in enumerate(encoded):
        # Offsets in the index count from the 'movi' list type.
        offset = 4 + len(movi_body)
        index += b"00dc" + struct.pack("<III", 0x10 if n == 0 else 0, offset, len(data))
        movi_body += chunk(b"00dc", bytes(data))
    body = b"AVI " + header + list_chunk(b"movi", movi_body) + chunk(b"idx1", index)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else \
        Path(__file__).resolve().parent.parent / "resources" / "checking.avi"
    target.write_bytes(build())
    print(f"wrote {target}")


if __name__ == "__main__":
    main()
