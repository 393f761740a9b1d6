#!/usr/bin/env python3
"""Draws the tiled map pictures of the regional and radar screens.

Outputs (under --out, default assets/maps):
  Regional/map<N>.png          N = 0..29, 800 x 600, opaque (land, water, borders)
  Radar/RadarMapBG_<N>.png      N = 0..98, 676 x 494, opaque (land and water)
  Radar/RadarMapOverlay_<N>.png N = 0..98, 676 x 494, transparent except for
                                coastlines, country, state and county lines

The shapes come from public-domain map data (Natural Earth, U.S. Census
Bureau) shipped in npm packages under tools/node; tools/assets/map_data.js
turns them into plain lon/lat rings first. Every vertex is placed with the
program's own projection (mapproj.py), so a city projected by the program
lands on its place on the picture.

Usage:
  python3 tools/assets/make_maps.py [--out DIR] [--data build/maps/mapdata.json]
                                    [--only regional|radar]
When the map data file does not exist it is made with map_data.js (running
`npm ci --prefix tools/node` first when tools/node/node_modules is missing).
"""

import argparse
import json
import os
import subprocess
import sys

from PIL import Image, ImageChops, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mapproj  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# Supersampling factor: shapes are drawn this many times larger and reduced,
# which gives smooth coastlines and even line widths.
SS = 4

# -- looks --------------------------------------------------------------------

REGIONAL_STYLE = {
    "water": (28, 46, 112),
    "land": (94, 118, 72),
    # (layer, colour, width in map pixels, clipped to land)
    "lines": [
        ("shore", (20, 30, 74), 1.25, False),
        ("provinces", (196, 190, 150), 1.25, True),
        ("states", (206, 200, 158), 1.5, True),
        ("countries", (236, 230, 186), 2.25, True),
    ],
}

RADAR_BG_STYLE = {
    "water": (16, 28, 74),
    "land": (68, 62, 54),
}

RADAR_OVERLAY_STYLE = {
    # (layer, RGBA colour, width in map pixels, clipped to land)
    "lines": [
        ("counties", (150, 150, 150, 200), 1.0, True),
        ("shore", (196, 204, 224, 255), 1.5, False),
        ("provinces", (226, 226, 226, 255), 1.75, True),
        ("states", (232, 232, 232, 255), 1.75, True),
        ("countries", (255, 255, 255, 255), 2.5, True),
    ],
}

PALETTE_COLOURS = 48


# -- data ---------------------------------------------------------------------

def load_data(path):
    if not os.path.exists(path):
        node_dir = os.path.join(ROOT, "tools", "node")
        if not os.path.isdir(os.path.join(node_dir, "node_modules")):
            subprocess.run(["npm", "ci", "--prefix", node_dir], check=True)
        script = os.path.join(ROOT, "tools", "assets", "map_data.js")
        subprocess.run(["node", script, path], check=True)
    with open(path, "r", encoding="utf-8") as f:
        return json.load(f)


class Projected:
    """The map data projected onto one map, in supersampled pixels."""

    def __init__(self, data, proj, canvas):
        self.proj = proj
        self.canvas = canvas
        self.cache = {}
        w, h = canvas
        self.box = (-50 * SS, -50 * SS, (w + 50) * SS, (h + 50) * SS)
        self.land = self._polygons(data["land"])
        self.lakes = self._polygons(data["lakes"])
        self.lines = {k: self._lines(data[k]) for k in
                      ("countries", "provinces", "states", "counties")}
        self.lines["shore"] = [r for p in self.land + self.lakes for r in p]

    def _pt(self, lon, lat):
        key = (lon, lat)
        p = self.cache.get(key)
        if p is None:
            x, y = self.proj.project(lon, lat)
            p = (x * SS, y * SS)
            self.cache[key] = p
        return p

    def _visible(self, pts):
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        x0, y0, x1, y1 = self.box
        return not (max(xs) < x0 or min(xs) > x1 or max(ys) < y0 or min(ys) > y1)

    def _ring(self, ring):
        lons = [p[0] for p in ring]
        if max(lons) - min(lons) > 180:  # wraps the date line: never on our maps
            return None
        return [self._pt(lon, lat) for lon, lat in ring]

    def _polygons(self, polys):
        out = []
        for poly in polys:
            outer = self._ring(poly[0])
            if outer is None or len(outer) < 3 or not self._visible(outer):
                continue
            rings = [outer] + [r for r in (self._ring(h) for h in poly[1:])
                               if r is not None and len(r) >= 3]
            out.append(rings)
        return out

    def _lines(self, lines):
        out = []
        for line in lines:
            pts = self._ring(line)
            if pts is not None and len(pts) >= 2 and self._visible(pts):
                out.append(pts)
        return out


# -- drawing ------------------------------------------------------------------

def big_size(canvas):
    return (canvas[0] * SS, canvas[1] * SS)


def land_mask(pj):
    """Supersampled mask: 255 on land, 0 on sea and lakes."""
    m = Image.new("L", big_size(pj.canvas), 0)
    d = ImageDraw.Draw(m)
    for rings in pj.land:
        d.polygon(rings[0], fill=255)
    for rings in pj.land:
        for hole in rings[1:]:
            d.polygon(hole, fill=0)
    for rings in pj.lakes:
        d.polygon(rings[0], fill=0)
    for rings in pj.lakes:  # islands in lakes
        for hole in rings[1:]:
            d.polygon(hole, fill=255)
    return m


def line_mask(pj, layer, width, clip=None):
    m = Image.new("L", big_size(pj.canvas), 0)
    d = ImageDraw.Draw(m)
    w = max(1, int(round(width * SS)))
    for pts in pj.lines[layer]:
        d.line(pts, fill=255, width=w, joint="curve")
        if w > 2:  # round the ends as well
            r = w / 2.0
            for (x, y) in (pts[0], pts[-1]):
                d.ellipse((x - r, y - r, x + r, y + r), fill=255)
    if clip is not None:
        m = ImageChops.multiply(m, clip)
    return m


def reduce(mask):
    return mask.reduce(SS)


def to_palette(img):
    """Opaque RGB picture to a palette picture without dithering."""
    return img.quantize(colors=PALETTE_COLOURS, method=Image.Quantize.MEDIANCUT,
                        dither=Image.Dither.NONE)


ALPHA_LEVELS = 15  # non-zero coverage levels per overlay colour


def overlay_picture(pj, land_big):
    """Transparent palette picture of the overlay lines.

    Index 0 is fully transparent; each line layer owns ALPHA_LEVELS entries
    of its colour at rising opacity. Where lines meet, the layer that covers
    the pixel more wins (the later layer on a tie), which keeps every line
    colour exact and the fully covered pixels fully opaque.
    """
    canvas = pj.canvas
    index = Image.new("L", canvas, 0)
    level = Image.new("L", canvas, 0)
    palette = [(0, 0, 0)]
    alphas = [0]
    for k, (layer, colour, width, clip) in enumerate(RADAR_OVERLAY_STYLE["lines"]):
        cover = reduce(line_mask(pj, layer, width, land_big if clip else None))
        opacity = colour[3]
        lv = cover.point(lambda v, o=opacity:
                         (v * o * ALPHA_LEVELS + 255 * 255 // 2) // (255 * 255))
        base = 1 + k * ALPHA_LEVELS
        for n in range(1, ALPHA_LEVELS + 1):
            palette.append(colour[:3])
            alphas.append((n * 255 + ALPHA_LEVELS // 2) // ALPHA_LEVELS)
        # wins where lv > 0 and lv >= current level
        present = lv.point(lambda v: 255 if v > 0 else 0)
        not_less = ImageChops.subtract(level, lv).point(lambda v: 255 if v == 0 else 0)
        win = ImageChops.multiply(present, not_less)
        index = Image.composite(lv.point(lambda v, b=base: b + v - 1 if v else 0), index, win)
        level = Image.composite(lv, level, win)
    img = Image.frombytes("P", canvas, index.tobytes())
    flat = [c for rgb in palette for c in rgb]
    img.putpalette(flat + [0] * (768 - len(flat)))
    img.info["transparency"] = bytes(alphas)
    return img


def save_tiles(img, tiles, tile, folder, prefix):
    os.makedirs(folder, exist_ok=True)
    across, down = tiles
    tw, th = tile
    for row in range(down):
        for col in range(across):
            index = col + across * row
            t = img.crop((col * tw, row * th, (col + 1) * tw, (row + 1) * th))
            extra = {}
            if "transparency" in img.info:
                extra["transparency"] = img.info["transparency"]
            t.save(os.path.join(folder, "%s%d.png" % (prefix, index)), optimize=True, **extra)


def canvas_of(size, tiles):
    tw, th = mapproj.tile_size(size, tiles)
    # Every tile is cut at full size; the last column and row reach a few
    # pixels past the map's edge and show the map continued there.
    return (tw * tiles[0], th * tiles[1]), (tw, th)


def make_regional(data, out):
    proj = mapproj.regional_map()
    canvas, tile = canvas_of(mapproj.REGIONAL_SIZE, mapproj.REGIONAL_TILES)
    pj = Projected(data, proj, canvas)
    style = REGIONAL_STYLE
    land_big = land_mask(pj)
    land = reduce(land_big)
    img = Image.composite(Image.new("RGB", canvas, style["land"]),
                          Image.new("RGB", canvas, style["water"]), land)
    for layer, colour, width, clip in style["lines"]:
        a = reduce(line_mask(pj, layer, width, land_big if clip else None))
        img = Image.composite(Image.new("RGB", canvas, colour), img, a)
    img = to_palette(img)
    save_tiles(img, mapproj.REGIONAL_TILES, tile, os.path.join(out, "Regional"), "map")
    print("regional: %d tiles of %dx%d" % (30, tile[0], tile[1]))


def make_radar(data, out):
    proj = mapproj.radar_map()
    canvas, tile = canvas_of(mapproj.RADAR_SIZE, mapproj.RADAR_TILES)
    pj = Projected(data, proj, canvas)
    land_big = land_mask(pj)
    land = reduce(land_big)
    bg = Image.composite(Image.new("RGB", canvas, RADAR_BG_STYLE["land"]),
                         Image.new("RGB", canvas, RADAR_BG_STYLE["water"]), land)
    save_tiles(to_palette(bg), mapproj.RADAR_TILES, tile,
               os.path.join(out, "Radar"), "RadarMapBG_")
    del bg

    ov = overlay_picture(pj, land_big)
    save_tiles(ov, mapproj.RADAR_TILES, tile, os.path.join(out, "Radar"), "RadarMapOverlay_")
    print("radar: %d + %d tiles of %dx%d" % (99, 99, tile[0], tile[1]))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", default=os.path.join(ROOT, "assets", "maps"))
    ap.add_argument("--data", default=os.path.join(ROOT, "build", "maps", "mapdata.json"))
    ap.add_argument("--only", choices=("regional", "radar"))
    args = ap.parse_args()
    data = load_data(args.data)
    if args.only in (None, "regional"):
        make_regional(data, args.out)
    if args.only in (None, "radar"):
        make_radar(data, args.out)


if __name__ == "__main__":
    main()
