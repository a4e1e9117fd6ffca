#!/usr/bin/env python3
"""Draws the player's icon and bitmaps and writes them as XPM files.

Run it from anywhere after changing a picture; it rewrites icons/ and
bitmaps/ next to this script, and the results are committed:

    python3 resources/make_bitmaps.py

Every file uses the same 16-colour palette. The symbols are flat charcoal on a
transparent background, so they sit on whatever face the button draws; edges
are smoothed with three lighter greys picked for a pale grey face. Animations
use the display's LED green as their one accent.
"""

import math
import os

# One palette for every picture: key, colour.
PALETTE = [
    (" ", "None"),  # transparent: the button face shows through
    ("#", "#22272E"),  # charcoal: the symbols
    ("d", "#3C444E"),  # dark slate
    ("m", "#6B737C"),  # mid grey
    ("l", "#9CA3AA"),  # light grey
    ("p", "#C8CCD0"),  # pale grey
    ("w", "#FFFFFF"),  # white
    ("g", "#97F700"),  # LED green, as on the display lines
    ("G", "#4E8A00"),  # deep green
    ("y", "#D8FF9A"),  # pale green
    ("r", "#C8281E"),  # red
    ("R", "#7A1410"),  # dark red
    ("b", "#7FB8E8"),  # sky blue
    ("v", "#B49AE0"),  # violet
    ("o", "#F0B030"),  # amber
    ("k", "#000000"),  # black
]

SAMPLES = 8  # sub-samples per pixel side when measuring how much of a pixel a shape covers

# Coverage to colour for charcoal on a pale face: the darkest tone a pixel earns.
CHARCOAL_RAMP = [(0.80, "#"), (0.55, "d"), (0.30, "m"), (0.12, "l")]
GREEN_RAMP = [(0.60, "g"), (0.25, "G")]


class Convex:
    """A convex polygon, points in clockwise order on screen (y grows downwards)."""

    def __init__(self, points):
        self.edges = []
        n = len(points)
        for i in range(n):
            (x0, y0), (x1, y1) = points[i], points[(i + 1) % n]
            length = math.hypot(x1 - x0, y1 - y0)
            # Inward normal of a clockwise edge on a y-down screen.
            nx, ny = -(y1 - y0) / length, (x1 - x0) / length
            self.edges.append((nx, ny, -(nx * x0 + ny * y0)))

    def depth(self, x, y):
        """How far inside the point lies (negative outside)."""
        return min(nx * x + ny * y + c for nx, ny, c in self.edges)


class Union:
    def __init__(self, *shapes):
        self.shapes = shapes

    def depth(self, x, y):
        return max(s.depth(x, y) for s in self.shapes)


class Ring:
    """The area between two circles (inner radius 0: a disc)."""

    def __init__(self, cx, cy, outer, inner=0.0):
        self.cx, self.cy, self.outer, self.inner = cx, cy, outer, inner

    def depth(self, x, y):
        r = math.hypot(x - self.cx, y - self.cy)
        return min(self.outer - r, r - self.inner)


def rect(x0, y0, x1, y1):
    return Convex([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])


def triangle_right(x0, y0, x1, y1):
    """A triangle in the box, pointing right."""
    return Convex([(x0, y0), (x1, (y0 + y1) / 2), (x0, y1)])


def triangle_left(x0, y0, x1, y1):
    return Convex([(x1, y1), (x0, (y0 + y1) / 2), (x1, y0)])


def triangle_up(x0, y0, x1, y1):
    return Convex([(x0, y1), ((x0 + x1) / 2, y0), (x1, y1)])


def stroke(xa, ya, xb, yb, width):
    """A straight stroke with square ends."""
    length = math.hypot(xb - xa, yb - ya)
    ux, uy = (xb - xa) / length, (yb - ya) / length
    px, py = -uy * width / 2, ux * width / 2
    return Convex([(xa - px, ya - py), (xb - px, yb - py), (xb + px, yb + py), (xa + px, ya + py)])


def coverage(shape, x, y, inset=0.0, clip=None):
    """Share of pixel (x, y) that lies at least `inset` inside the shape (and inside `clip`)."""
    # A pixel whose centre lies more than a pixel from the edge is all in or all out.
    centre = shape.depth(x + 0.5, y + 0.5) - inset
    if centre < -1.0:
        return 0.0
    if centre > 1.0 and clip is None:
        return 1.0
    hits = 0
    for i in range(SAMPLES):
        for j in range(SAMPLES):
            sx = x + (i + 0.5) / SAMPLES
            sy = y + (j + 0.5) / SAMPLES
            if shape.depth(sx, sy) >= inset and (clip is None or clip(sx, sy)):
                hits += 1
    return hits / (SAMPLES * SAMPLES)


def tone(ramp, amount):
    for threshold, key in ramp:
        if amount >= threshold:
            return key
    return None


class Picture:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.rows = [[" "] * width for _ in range(height)]

    def paint(self, shape, ramp=CHARCOAL_RAMP, fade=None, clip=None):
        """Paints the shape with the darkest tone of the ramp that its coverage earns.

        `fade(x)` scales the coverage of column x, so shapes can thin out at an edge.
        """
        for y in range(self.height):
            for x in range(self.width):
                c = coverage(shape, x, y, clip=clip)
                if fade is not None:
                    c *= fade(x + 0.5)
                key = tone(ramp, c)
                if key is not None:
                    self.rows[y][x] = key

    def fill(self, shape, key, minimum=0.5, clip=None):
        """Sets every pixel the shape covers at least `minimum` of to one colour."""
        for y in range(self.height):
            for x in range(self.width):
                if coverage(shape, x, y, clip=clip) >= minimum:
                    self.rows[y][x] = key

    def xpm(self, name):
        lines = ["/* XPM */", "static const char* %s[] = {" % name]
        lines.append('"%d %d %d 1",' % (self.width, self.height, len(PALETTE)))
        for key, colour in PALETTE:
            lines.append('"%s c %s",' % (key, colour))
        body = ['"%s"' % "".join(row) for row in self.rows]
        lines.append(",\n".join(body))
        lines.append("};")
        return "\n".join(lines) + "\n"


# --- The transport symbols ------------------------------------------------------------
#
# Single-frame buttons come in a square of side `size`, play in (2 * size - 2) x size:
# 15 and 29x15, or 30 and 58x30.


def pause_bitmap(size):
    p = Picture(size, size)
    if size >= 30:
        p.paint(Union(rect(7, 6, 13, 24), rect(17, 6, 23, 24)))
    else:
        p.paint(Union(rect(3, 3, 6, 12), rect(9, 3, 12, 12)))
    return p


def stop_bitmap(size):
    p = Picture(size, size)
    if size >= 30:
        p.paint(rect(7, 7, 23, 23))
    else:
        p.paint(rect(3, 3, 12, 12))
    return p


def eject_bitmap(size):
    p = Picture(size, size)
    if size >= 30:
        p.paint(Union(triangle_up(6, 5, 24, 17), rect(6, 20, 24, 24)))
    else:
        p.paint(Union(triangle_up(2.5, 2, 12.5, 8.5), rect(3, 10, 12, 12)))
    return p


def chevron_band(x0, width, half_height, mid, centre, band):
    """A ">"-shaped stripe parallel to the slanted sides of a right-pointing
    triangle whose base lies at x0, `band` wide, centred on `centre` (at the
    triangle's middle row)."""

    def inside(sx, sy):
        u = sx + width * abs(sy - mid) / half_height
        return abs(u - centre) <= band / 2

    return inside


def light_sweep(picture, shape, clip, inset):
    """Lights the part of the shape inside `clip` in LED green."""
    for y in range(picture.height):
        for x in range(picture.width):
            key = tone(GREEN_RAMP, coverage(shape, x, y, inset=inset, clip=clip))
            if key is not None:
                picture.rows[y][x] = key


def play_frames(size, count=5):
    """A play triangle; while latched a chevron of LED light runs through it
    from the base to the tip.

    Frame 0 is the resting picture; frames 1 to count-1 carry the light.
    """
    width = 2 * size - 2
    if size >= 30:
        left, top, right, bottom = 21, 5, 39, 25
        inset = 1.0  # keeps a charcoal outline round the light
    else:
        left, top, right, bottom = 10.5, 2.5, 19.5, 12.5
        inset = 0.5
    shape = triangle_right(left, top, right, bottom)
    tri_width = right - left
    band = tri_width * 0.4
    frames = []
    for i in range(count):
        p = Picture(width, size)
        p.paint(shape)
        if i > 0:
            centre = left + tri_width * (i - 0.5) / (count - 1)
            light_sweep(p, shape, chevron_band(left, tri_width, (bottom - top) / 2, (top + bottom) / 2, centre, band),
                        inset)
        frames.append(p)
    return frames


def scan_frames(forward, count=6, width=26, height=12):
    """A double triangle; while latched a chevron of LED light runs through both
    triangles in the direction of the scan, one step every frame."""
    tri_width, gap = 10, 2
    left = (width - (2 * tri_width + gap)) / 2
    shape = Union(triangle_right(left, 0.5, left + tri_width, height - 0.5),
                  triangle_right(left + tri_width + gap, 0.5, left + 2 * tri_width + gap, height - 0.5))
    span = 2 * tri_width + gap
    band = 6.0
    frames = []
    for i in range(count):
        p = Picture(width, height)
        p.paint(shape)
        if i > 0:
            centre = left + span * (i - 0.5) / (count - 1)
            light_sweep(p, shape, chevron_band(left, tri_width, (height - 1) / 2, height / 2, centre, band), 0.0)
        if not forward:
            for row in p.rows:
                row.reverse()
        frames.append(p)
    return frames


def close_bitmap():
    """An "x" for the close button beside the title bar, 15 wide and 20 high."""
    p = Picture(15, 20)
    arm = 4.0
    cx, cy = 7.5, 10.0
    p.paint(
        Union(stroke(cx - arm, cy - arm, cx + arm, cy + arm, 2.0), stroke(cx - arm, cy + arm, cx + arm, cy - arm, 2.0))
    )
    return p


def disc_icon():
    """The program's icon, 32x32: a compact disc catching the light."""
    p = Picture(32, 32)
    cx = cy = 16.0
    p.fill(Ring(cx, cy, 15.0), "p")  # silver face
    p.paint(Ring(cx, cy, 15.9, 14.4), ramp=[(0.45, "m"), (0.15, "l")])  # rim

    def wedge(a0, a1):
        def inside(sx, sy):
            a = math.degrees(math.atan2(sy - cy, sx - cx)) % 360
            return a0 <= a < a1

        return inside

    # Rainbow sheen in two opposite quarters, as light falls on the data side.
    for a0, a1, key in [(200, 218, "b"), (218, 236, "v"), (236, 252, "w"), (252, 270, "o"),
                        (20, 38, "b"), (38, 56, "v"), (56, 72, "w"), (72, 90, "y")]:
        p.fill(Ring(cx, cy, 13.6, 6.5), key, clip=wedge(a0, a1))
    p.fill(Ring(cx, cy, 6.5, 4.4), "l")  # clear inner band
    p.fill(Ring(cx, cy, 4.4, 2.6), "m")  # hub
    p.fill(Ring(cx, cy, 2.6), " ")  # the hole
    return p


# --- Output ------------------------------------------------------------------------------

# The buttons' pictures at 30 pixels high (30x30, play 58x30); 15 gives the
# 15x15 and 29x15 pictures meant for small screens.
BUTTON_SIZE = 30


def pictures():
    """Every picture the program registers: (folder, resource id, picture)."""
    out = [("icons", 1020, disc_icon()), ("bitmaps", 4029, close_bitmap())]
    out.append(("bitmaps", 28950, pause_bitmap(BUTTON_SIZE)))
    out.append(("bitmaps", 28953, stop_bitmap(BUTTON_SIZE)))
    out.append(("bitmaps", 28956, eject_bitmap(BUTTON_SIZE)))
    out += [("bitmaps", 28957 + i, f) for i, f in enumerate(scan_frames(forward=True))]
    out += [("bitmaps", 28963 + i, f) for i, f in enumerate(scan_frames(forward=False))]
    out += [("bitmaps", 28969 + i, f) for i, f in enumerate(play_frames(BUTTON_SIZE))]
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for folder, number, picture in pictures():
        os.makedirs(os.path.join(here, folder), exist_ok=True)
        path = os.path.join(here, folder, "%d.xpm" % number)
        with open(path, "w", encoding="ascii", newline="\n") as f:
            f.write(picture.xpm("kestrune_%d" % number))


if __name__ == "__main__":
    main()
