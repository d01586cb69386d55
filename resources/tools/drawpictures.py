#!/usr/bin/env python3
"""Draws the player's pictures: button glyphs, folder icons, the About light bulb, the
program icon MAINICON and the mascot BESTMIREL.

Every picture is made of simple shapes in the 16 colours of the classic VGA palette and
written as XPM (which Qt reads). The program icon is also rendered, smoothed, as PNGs of
the usual icon theme sizes. Run from anywhere; the files are written next to this folder:

    python3 resources/tools/drawpictures.py
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.dirname(HERE)

# The 16 colours, keyed by the character each has in the XPM files.
PALETTE = {
    "k": (0x00, 0x00, 0x00),  # black
    "r": (0x80, 0x00, 0x00),  # maroon
    "g": (0x00, 0x80, 0x00),  # green
    "o": (0x80, 0x80, 0x00),  # olive: the glyphs' transparent colour
    "n": (0x00, 0x00, 0x80),  # navy
    "p": (0x80, 0x00, 0x80),  # purple
    "t": (0x00, 0x80, 0x80),  # teal
    "s": (0xC0, 0xC0, 0xC0),  # silver
    "d": (0x80, 0x80, 0x80),  # gray
    "R": (0xFF, 0x00, 0x00),  # red
    "G": (0x00, 0xFF, 0x00),  # lime
    "Y": (0xFF, 0xFF, 0x00),  # yellow
    "B": (0x00, 0x00, 0xFF),  # blue
    "M": (0xFF, 0x00, 0xFF),  # fuchsia
    "C": (0x00, 0xFF, 0xFF),  # aqua
    "w": (0xFF, 0xFF, 0xFF),  # white
}
NONE = " "  # fully transparent (icons only)


class Canvas:
    """A grid of palette characters. Shapes are given in nominal pixels; scale renders
    the same drawing larger (for the smoothed icon renders)."""

    def __init__(self, width, height, fill, scale=1):
        self.w, self.h, self.scale = width * scale, height * scale, scale
        self.px = [[fill] * self.w for _ in range(self.h)]

    def _each(self, bbox, inside, colour):
        x0, y0, x1, y1 = bbox
        s = self.scale
        for j in range(max(0, int(y0 * s) - 1), min(self.h, int(y1 * s) + 2)):
            for i in range(max(0, int(x0 * s) - 1), min(self.w, int(x1 * s) + 2)):
                if inside((i + 0.5) / s, (j + 0.5) / s):
                    self.px[j][i] = colour

    def ellipse(self, cx, cy, rx, ry, colour, outline=None, width=1.0):
        if outline:
            self.ellipse(cx, cy, rx + width, ry + width, outline)

        def inside(x, y):
            return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0

        self._each((cx - rx, cy - ry, cx + rx, cy + ry), inside, colour)

    def tilted_ellipse(self, cx, cy, rx, ry, degrees, colour):
        a = math.radians(degrees)
        ca, sa = math.cos(a), math.sin(a)

        def inside(x, y):
            u, v = (x - cx) * ca + (y - cy) * sa, -(x - cx) * sa + (y - cy) * ca
            return (u / rx) ** 2 + (v / ry) ** 2 <= 1.0

        r = max(rx, ry)
        self._each((cx - r, cy - r, cx + r, cy + r), inside, colour)

    def rect(self, x0, y0, x1, y1, colour):
        self._each((x0, y0, x1, y1), lambda x, y: x0 <= x < x1 and y0 <= y < y1, colour)

    def polygon(self, points, colour):
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]

        def inside(x, y):
            hit = False
            n = len(points)
            for k in range(n):
                (ax, ay), (bx, by) = points[k], points[(k + 1) % n]
                if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                    hit = not hit
            return hit

        self._each((min(xs), min(ys), max(xs), max(ys)), inside, colour)

    def line(self, points, width, colour, outline=None):
        """A thick polyline with round ends; outline draws a 1-pixel border round it."""
        if outline:
            self.line(points, width + 2, outline)
        r = width / 2.0

        def inside(x, y):
            for (ax, ay), (bx, by) in zip(points, points[1:]):
                dx, dy = bx - ax, by - ay
                t = 0.0 if dx == dy == 0 else ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)
                t = max(0.0, min(1.0, t))
                if (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= r * r:
                    return True
            return False

        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self._each((min(xs) - r, min(ys) - r, max(xs) + r, max(ys) + r), inside, colour)

    def arc(self, cx, cy, radius, start, end, width, colour, outline=None, steps=24):
        pts = [
            (cx + radius * math.cos(math.radians(start + (end - start) * k / steps)),
             cy - radius * math.sin(math.radians(start + (end - start) * k / steps)))
            for k in range(steps + 1)
        ]
        self.line(pts, width, colour, outline)
        return pts

    def put(self, x, y, colour):
        self.px[y][x] = colour

    def paste(self, other, dx):
        for j, row in enumerate(other.px):
            for i, c in enumerate(row):
                self.px[j][i + dx] = c


def write_xpm(path, canvas, name):
    used = sorted({c for row in canvas.px for c in row})
    lines = ['/* XPM */', 'static const char* %s[] = {' % name,
             '"%d %d %d 1",' % (canvas.w, canvas.h, len(used))]
    for c in used:
        value = "None" if c == NONE else "#%02X%02X%02X" % PALETTE[c]
        lines.append('"%s c %s",' % (c, value))
    rows = ['"%s"' % "".join(row) for row in canvas.px]
    lines.append(",\n".join(rows))
    lines.append("};")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def write_png(path, canvas, factor):
    """Averages factor x factor blocks of the canvas into one RGBA pixel each."""
    w, h = canvas.w // factor, canvas.h // factor
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            r = g = b = a = 0
            for j in range(factor):
                for i in range(factor):
                    c = canvas.px[y * factor + j][x * factor + i]
                    if c != NONE:
                        cr, cg, cb = PALETTE[c]
                        r, g, b, a = r + cr, g + cg, b + cb, a + 1
            n = factor * factor
            raw += bytes((r // a, g // a, b // a, 255 * a // n) if a else (0, 0, 0, 0))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# ---- 16 x 16 button glyphs; olive, the lower-left pixel, is transparent. The folder
# icons of the folder list are plain icons with a transparent background. ----

def glyph_ok():
    c = Canvas(16, 16, "o")
    c.line([(3.5, 8.5), (6.5, 11.5), (12.5, 4.0)], 2.4, "G", outline="g")
    return c


def glyph_close():
    c = Canvas(16, 16, "o")
    c.rect(4, 1, 13, 15, "k")           # door frame
    c.rect(5, 2, 12, 15, "n")           # dark doorway
    c.polygon([(5, 2), (9.5, 4), (9.5, 15.5), (5, 14.8)], "r")  # the open leaf
    c.line([(5.5, 2.5), (5.5, 14.5)], 1, "k")
    c.put(8, 9, "Y")
    c.rect(1, 15, 15, 16, "d")          # the floor
    return c


def glyph_help():
    c = Canvas(16, 16, "o")
    c.arc(8, 5.5, 3.2, 160, -60, 2.4, "B", outline="n")
    c.line([(9.7, 8.3), (8, 9.6), (8, 10.6)], 2.4, "B", outline="n")
    c.ellipse(8, 13.5, 1.3, 1.3, "B", outline="n")
    return c


def glyph_retry():
    c = Canvas(16, 16, "o")
    c.arc(8, 8, 5, 100, 340, 2.2, "G", outline="g")
    # arrowhead at the arc's end, pointing on round the circle
    ex, ey = 8 + 5 * math.cos(math.radians(340)), 8 - 5 * math.sin(math.radians(340))
    c.polygon([(ex - 3.4, ey + 1.4), (ex + 3.4, ey + 1.4), (ex + 0.6, ey - 3.4)], "g")
    c.polygon([(ex - 2.1, ey + 0.7), (ex + 2.1, ey + 0.7), (ex + 0.4, ey - 2.1)], "G")
    return c


def folder(opened):
    c = Canvas(16, 16, NONE)
    c.polygon([(1, 3), (6, 3), (7, 5), (14, 5), (14, 14), (1, 14)], "k")
    c.polygon([(2, 4), (5.5, 4), (6.5, 6), (13, 6), (13, 13), (2, 13)], "d" if opened else "Y")
    if opened:
        c.polygon([(1, 14), (4, 7.5), (16, 7.5), (13, 14)], "k")
        c.polygon([(2.2, 13), (4.7, 8.5), (14.6, 8.5), (12.3, 13)], "Y")
    else:
        c.rect(2, 6, 13, 7, "w")
    return c


def drive():
    c = Canvas(16, 16, NONE)
    c.polygon([(1, 6), (4, 3), (15, 3), (15, 10), (12, 13), (1, 13)], "k")
    c.polygon([(2.5, 6), (4.5, 4), (14, 4), (12, 6)], "w")
    c.polygon([(12, 6.5), (14, 4.5), (14, 10), (12, 12)], "d")
    c.rect(2, 7, 11, 12, "s")
    c.rect(8, 9, 10, 10, "G")
    return c


def bulb(disabled):
    c = Canvas(16, 16, "o")
    glass, rim, ray, base = ("s", "d", "d", "d") if disabled else ("Y", "k", "Y", "d")
    for a in (90, 30, 150, 0, 180):
        x, y = math.cos(math.radians(a)), -math.sin(math.radians(a))
        c.line([(8 + 5.6 * x, 6 + 5.6 * y), (8 + 7.2 * x, 6 + 7.2 * y)], 1.2, ray)
    c.ellipse(8, 6, 3.6, 3.6, glass, outline=rim)
    c.rect(6, 9, 10, 11, glass)
    c.rect(6, 11, 10, 14, base)
    c.rect(6, 12, 10, 13, "w" if disabled else "k")
    c.rect(7, 14, 9, 15, rim)
    c.put(6, 4, "w")
    c.put(7, 3, "w")
    return c


# ---- MAINICON: a film frame with a note ----

def main_icon(scale=1):
    c = Canvas(32, 32, NONE, scale)
    c.rect(3, 1, 29, 31, "k")                      # the film strip
    for y in range(3, 30, 4):                       # sprocket holes
        c.rect(4.5, y, 7, y + 2, "w")
        c.rect(25, y, 27.5, y + 2, "w")
    c.rect(8.5, 4, 23.5, 28, "t")                    # the frame
    c.rect(8.5, 4, 23.5, 12, "C")
    c.line([(12.5, 23), (12.5, 11), (20.5, 9), (20.5, 21)], 1.6, "Y", outline="k")
    c.line([(12.5, 11.8), (20.5, 9.8)], 2.6, "Y", outline="k")
    c.ellipse(10.7, 23.3, 2.6, 2.0, "Y", outline="k")
    c.ellipse(18.7, 21.3, 2.6, 2.0, "Y", outline="k")
    return c


# ---- BESTMIREL: the mascot, a penguin with headphones, waving ----

def mascot():
    c = Canvas(100, 126, "C")
    c.ellipse(22, 18, 13, 6, "w")                    # a cloud
    c.ellipse(31, 14, 9, 7, "w")
    c.ellipse(80, 24, 9, 4, "w")
    c.rect(0, 104, 100, 126, "G")                    # grass
    c.rect(0, 104, 100, 106, "g")
    for x in range(3, 100, 9):
        c.line([(x, 110 + (x % 4)), (x + 2, 107 + (x % 3))], 1, "g")
    c.ellipse(50, 111, 30, 5, "g")                   # shadow
    c.ellipse(38, 108, 10, 4.5, "Y", outline="k")    # feet
    c.ellipse(62, 108, 10, 4.5, "Y", outline="k")
    c.tilted_ellipse(20, 50, 6, 17, -40, "k")        # waving flipper
    c.tilted_ellipse(79, 78, 6, 16, -25, "k")        # resting flipper
    c.ellipse(50, 76, 27, 32, "k")                   # body
    c.ellipse(50, 82, 19, 24, "w")                   # belly
    c.ellipse(50, 38, 23, 22, "k")                   # head
    c.polygon([(33, 40), (50, 33), (67, 40), (64, 55), (36, 55)], "w")   # face
    c.ellipse(42, 41, 7, 9, "w")
    c.ellipse(58, 41, 7, 9, "w")
    c.ellipse(43, 42, 4, 5, "k", outline=None)       # eyes, looking at you
    c.ellipse(57, 42, 4, 5, "k")
    c.ellipse(44.5, 40, 1.5, 1.8, "w")
    c.ellipse(58.5, 40, 1.5, 1.8, "w")
    c.ellipse(36, 51, 3.5, 2.2, "M")                 # cheeks
    c.ellipse(64, 51, 3.5, 2.2, "M")
    c.polygon([(43, 51), (57, 51), (50, 58)], "Y")   # beak, open in a smile
    c.line([(43, 51), (57, 51)], 1, "k")
    c.polygon([(46, 53.5), (54, 53.5), (50, 56.5)], "R")
    c.arc(50, 38, 25, 165, 15, 3.2, "R", outline="r", steps=30)  # headphones
    c.ellipse(25.5, 42, 5, 8, "R", outline="r")
    c.ellipse(74.5, 42, 5, 8, "R", outline="r")
    c.ellipse(25.5, 42, 2, 4, "r")
    c.ellipse(74.5, 42, 2, 4, "r")
    c.line([(86, 8), (86, 20)], 1.2, "n")            # a note in the air
    c.line([(86, 8), (93, 6), (93, 18)], 1.2, "n")
    c.ellipse(84.3, 20.5, 2.4, 1.8, "n")
    c.ellipse(91.3, 18.5, 2.4, 1.8, "n")
    return c


def main():
    bitmaps = os.path.join(RES, "bitmaps")
    icons = os.path.join(RES, "icons")
    glyphs = {"BBOK": glyph_ok(), "BBCLOSE": glyph_close(), "BBHELP": glyph_help(),
              "BBRETRY": glyph_retry(), "FOLDEROPEN": folder(True),
              "FOLDERCLOSED": folder(False), "DRIVE": drive()}
    for name, canvas in glyphs.items():
        write_xpm(os.path.join(bitmaps, name + ".xpm"), canvas, name.lower())
    both = Canvas(32, 16, "o")
    both.paste(bulb(False), 0)
    both.paste(bulb(True), 16)
    write_xpm(os.path.join(bitmaps, "ABOUTBULB.xpm"), both, "aboutbulb")
    write_xpm(os.path.join(bitmaps, "BESTMIREL.xpm"), mascot(), "bestmirel")
    write_xpm(os.path.join(icons, "MAINICON.xpm"), main_icon(), "mainicon")
    for size in (16, 24, 32, 48, 64, 128, 256):
        factor = 4
        canvas = main_icon(scale=size * factor // 32)
        folder_ = os.path.join(icons, "hicolor", "%dx%d" % (size, size), "apps")
        os.makedirs(folder_, exist_ok=True)
        write_png(os.path.join(folder_, "telvo.png"), canvas, factor)


if __name__ == "__main__":
    main()
