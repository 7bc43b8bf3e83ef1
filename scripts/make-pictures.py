#!/usr/bin/env python3
"""Draws the program's small button pictures and writes them as PNG files
into resources/pictures. Run again after changing a drawing; the PNG files
are committed so the build needs no Python."""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "resources", "pictures")


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0)] * w for _ in range(h)]

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, fill=None, line=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                if edge and line:
                    self.dot(x, y, line)
                elif fill:
                    self.dot(x, y, fill)

    def hline(self, x0, x1, y, c):
        for x in range(x0, x1 + 1):
            self.dot(x, y, c)

    def vline(self, x, y0, y1, c):
        for y in range(y0, y1 + 1):
            self.dot(x, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0))
        for i in range(n + 1):
            self.dot(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def save(self, name):
        raw = b"".join(b"\x00" + b"".join(struct.pack("BBBB", *p) for p in row) for row in self.px)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(png)


BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
GREY = (128, 128, 128, 255)
LIGHT = (192, 192, 192, 255)
NAVY = (0, 0, 128, 255)
BLUE = (0, 0, 255, 255)
RED = (192, 0, 0, 255)
GREEN = (0, 128, 0, 255)
YELLOW = (255, 255, 0, 255)
TEAL = (0, 128, 128, 255)


def document(c, x, y, color):
    c.rect(x, y, x + 5, y + 7, fill=WHITE, line=color)
    for row in (y + 2, y + 4):
        c.hline(x + 1, x + 4, row, LIGHT)


def compare_documents():
    # Two documents joined by a double-headed arrow: a comparison.
    c = Canvas(16, 16)
    document(c, 0, 1, NAVY)
    document(c, 10, 7, GREEN)
    c.line(6, 10, 9, 10, RED)
    c.line(6, 10, 7, 9, RED)
    c.line(6, 10, 7, 11, RED)
    c.line(5, 5, 9, 5, RED)
    c.line(9, 5, 8, 4, RED)
    c.line(9, 5, 8, 6, RED)
    c.save("compare.png")


def database_drums():
    # Two database drums side by side.
    c = Canvas(16, 16)
    for x0, color in ((0, NAVY), (8, GREEN)):
        c.rect(x0 + 1, 3, x0 + 6, 12, fill=LIGHT, line=color)
        c.hline(x0 + 1, x0 + 6, 5, color)
        c.hline(x0 + 1, x0 + 6, 8, color)
    c.save("databases.png")


def table_window():
    # A small window showing a grid of cells: a table's fields.
    c = Canvas(16, 16)
    c.rect(0, 1, 15, 14, fill=WHITE, line=NAVY)
    c.hline(1, 14, 2, NAVY)
    c.hline(1, 14, 3, NAVY)
    for y in (6, 9, 12):
        c.hline(1, 14, y, GREY)
    for x in (5, 10):
        c.vline(x, 4, 13, GREY)
    c.rect(1, 4, 14, 5, fill=LIGHT)
    c.save("table.png")


def connect_plug():
    # A plug about to meet its socket.
    c = Canvas(16, 16)
    c.rect(1, 5, 6, 10, fill=GREY, line=BLACK)
    c.hline(7, 9, 6, BLACK)
    c.hline(7, 9, 9, BLACK)
    c.rect(11, 4, 14, 11, fill=YELLOW, line=BLACK)
    c.hline(0, 0, 7, BLACK)
    c.hline(0, 0, 8, BLACK)
    c.save("connect.png")


def floppy():
    # A 20 x 20 floppy disk in the sixteen basic colours.
    c = Canvas(20, 20)
    c.rect(1, 1, 18, 18, fill=NAVY, line=BLACK)
    c.rect(5, 1, 14, 7, fill=LIGHT, line=BLACK)
    c.rect(11, 2, 12, 6, fill=NAVY)
    c.rect(4, 11, 15, 18, fill=WHITE, line=BLACK)
    for y in (13, 15):
        c.hline(6, 13, y, GREY)
    c.save("floppy.png")


def close_door():
    # An open door with an arrow leaving through it.
    c = Canvas(16, 16)
    c.rect(2, 1, 9, 14, fill=LIGHT, line=BLACK)
    c.rect(3, 2, 6, 14, fill=TEAL, line=BLACK)
    c.dot(5, 8, YELLOW)
    c.hline(9, 15, 7, RED)
    c.line(15, 7, 13, 5, RED)
    c.line(15, 7, 13, 9, RED)
    c.save("close.png")


def remove_pair():
    # A red cross, as small as the key dialog's arrows: takes a pair away.
    c = Canvas(13, 13)
    for d in (0, 1):
        c.line(2 + d, 2, 10, 10 - d, RED)
        c.line(2, 2 + d, 10 - d, 10, RED)
        c.line(10 - d, 2, 2, 10 - d, RED)
        c.line(10, 2 + d, 2 + d, 10, RED)
    c.save("remove.png")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    compare_documents()
    database_drums()
    table_window()
    connect_plug()
    floppy()
    close_door()
    remove_pair()
