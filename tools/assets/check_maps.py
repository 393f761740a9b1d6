#!/usr/bin/env python3
"""Checks the map tiles in assets/maps.

1. Every tile exists with the atlas's tile size, and nothing else is there;
   regional and radar background tiles are opaque; overlay tiles carry
   transparency.
2. The projection twin (mapproj.py) puts each calibration point on its
   calibration pixel.
3. Known places, projected with mapproj.py, fall on the expected kind of
   pixel: water, land, a border or a coastline, within a few pixels.

Usage: check_maps.py [--maps DIR]. Exits 1 on any failure.
"""

import argparse
import os
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mapproj  # noqa: E402
import make_maps  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


class Failures:
    def __init__(self):
        self.passed = 0
        self.failed = []

    def check(self, ok, what):
        if ok:
            self.passed += 1
        else:
            self.failed.append(what)
            print("FAIL: " + what)


class TiledMap:
    """Reads pixels of a tiled map as RGBA, opening tiles on demand."""

    def __init__(self, folder, prefix, size, tiles):
        self.folder = folder
        self.prefix = prefix
        self.size = size
        self.tiles = tiles
        self.tile = mapproj.tile_size(size, tiles)
        self.cache = {}

    def path(self, index):
        return os.path.join(self.folder, "%s%d.png" % (self.prefix, index))

    def pixel(self, x, y):
        tw, th = self.tile
        col, row = x // tw, y // th
        index = col + self.tiles[0] * row
        img = self.cache.get(index)
        if img is None:
            img = Image.open(self.path(index)).convert("RGBA")
            self.cache[index] = img
        return img.getpixel((x - col * tw, y - row * th))

    def around(self, x, y, r):
        for dy in range(-r, r + 1):
            for dx in range(-r, r + 1):
                px, py = x + dx, y + dy
                if 0 <= px < self.size[0] and 0 <= py < self.size[1]:
                    yield self.pixel(px, py)


def nearest(rgb, classes):
    best, dist = None, None
    for name, colours in classes.items():
        for c in colours:
            d = sum((a - b) ** 2 for a, b in zip(rgb[:3], c[:3]))
            if dist is None or d < dist:
                best, dist = name, d
    return best


# -- 1. files -------------------------------------------------------------------

def check_files(fails, maps_dir):
    sets = [
        ("Regional", "map", 30, mapproj.tile_size(mapproj.REGIONAL_SIZE, mapproj.REGIONAL_TILES), False),
        ("Radar", "RadarMapBG_", 99, mapproj.tile_size(mapproj.RADAR_SIZE, mapproj.RADAR_TILES), False),
        ("Radar", "RadarMapOverlay_", 99, mapproj.tile_size(mapproj.RADAR_SIZE, mapproj.RADAR_TILES), True),
    ]
    expected = {}
    for folder, prefix, count, size, transparent in sets:
        for i in range(count):
            expected.setdefault(folder, set()).add("%s%d.png" % (prefix, i))
        any_clear = any_solid = False
        for i in range(count):
            path = os.path.join(maps_dir, folder, "%s%d.png" % (prefix, i))
            if not os.path.exists(path):
                fails.check(False, "missing " + path)
                continue
            img = Image.open(path)
            fails.check(img.format == "PNG" and img.size == size,
                        "%s: PNG of %s expected, got %s %s" % (path, size, img.format, img.size))
            alpha = img.convert("RGBA").getchannel("A").getextrema()
            if transparent:
                fails.check("transparency" in img.info or img.mode in ("RGBA", "LA"),
                            path + ": no transparency")
                any_clear |= alpha[0] == 0
                any_solid |= alpha[1] == 255
            else:
                fails.check(alpha == (255, 255), "%s: not opaque (alpha %s)" % (path, alpha))
        if transparent:
            fails.check(any_clear and any_solid,
                        "%s%s*: overlay needs clear and solid pixels" % (folder, prefix))
    for folder, names in expected.items():
        present = set(os.listdir(os.path.join(maps_dir, folder)))
        extra = sorted(present - names)
        fails.check(not extra, "%s holds unexpected files: %s" % (folder, extra[:5]))


# -- 2. projection twin -----------------------------------------------------------

def check_projection(fails):
    cases = [
        (mapproj.regional_map(), [], [(24.545898, 2449), (40.00308, 1433), (52.840572, 397)]),
        (mapproj.radar_map(), [(-117.03235, 1225), (-94.617966, 3817), (-69.05094, 6773)],
         [(25.908182, 3812), (39.7214, 1774), (48.999207, 404)]),
    ]
    for proj, lons, lats in cases:
        for lon, px in lons:
            got = proj.long_lat_to_pixel(lon, 40.0)[0]
            fails.check(abs(got - px) <= 1, "longitude %s: x %d, expected %d" % (lon, got, px))
        for lat, py in lats:
            got = proj.long_lat_to_pixel(-100.0, lat)[1]
            fails.check(abs(got - py) <= 1, "latitude %s: y %d, expected %d" % (lat, got, py))
        # North of the northernmost and south of the southernmost point the
        # end factors hold, so the mapping stays linear there.
        (k0, f0), (k1, f1) = proj.lat_table[0], proj.lat_table[-1]
        for lat, f in ((k0 - 3.0, f0), (k1 + 1.0, f1)):
            lin = proj.linear_pixel(-100.0, lat)[1]
            fails.check(abs(proj.project(-100.0, lat)[1] - lin * f) < 1e-2,
                        "latitude %s: end factor not applied" % lat)
    reg = mapproj.regional_map()
    x0 = reg.project(-137.604, 40.0)[0]
    x1 = reg.project(-53.647, 40.0)[0]
    xm = reg.project((-137.604 - 53.647) / 2, 40.0)[0]
    fails.check(abs(x0) < 1e-3 and abs(x1 - 4800) < 1e-2 and abs(xm - 2400) < 1e-2,
                "regional longitudes are not linear: %s %s %s" % (x0, xm, x1))
    fails.check(mapproj.round_half_away(2.5) == 3 and mapproj.round_half_away(-2.5) == -3,
                "rounding is not halves away from zero")


# -- 3. places ----------------------------------------------------------------------

REGIONAL_CLASSES = {
    "water": [make_maps.REGIONAL_STYLE["water"]],
    "land": [make_maps.REGIONAL_STYLE["land"]],
    "shore": [c for n, c, _, _ in make_maps.REGIONAL_STYLE["lines"] if n == "shore"],
    "border": [c for n, c, _, _ in make_maps.REGIONAL_STYLE["lines"] if n != "shore"],
}
RADAR_BG_CLASSES = {
    "water": [make_maps.RADAR_BG_STYLE["water"]],
    "land": [make_maps.RADAR_BG_STYLE["land"]],
}
RADAR_LINE_CLASSES = {
    "county": [c for n, c, _, _ in make_maps.RADAR_OVERLAY_STYLE["lines"] if n == "counties"],
    "shore": [c for n, c, _, _ in make_maps.RADAR_OVERLAY_STYLE["lines"] if n == "shore"],
    "border": [c for n, c, _, _ in make_maps.RADAR_OVERLAY_STYLE["lines"]
               if n in ("states", "provinces", "countries")],
}

# (what, lon, lat, class, radius): `class` (or one of a tuple of classes)
# must be seen within `radius` pixels of the projected place (radius 0: on
# the pixel itself).
REGIONAL_PLACES = [
    ("Four Corners", -109.045, 36.999, "border", 2),
    ("Lake Michigan, southern tip (water)", -87.25, 41.63, "water", 4),
    ("Lake Michigan, southern tip (land)", -87.25, 41.63, "land", 4),
    ("Lake Michigan, open water", -87.0, 42.5, "water", 0),
    ("south of Chicago", -87.9, 41.5, "land", 0),
    ("Lake Superior", -87.5, 47.6, "water", 0),
    ("Lake Erie", -81.5, 42.2, "water", 0),
    ("Cape Cod tip", -70.19, 42.06, "land", 3),
    ("east of Cape Cod", -69.6, 41.8, "water", 0),
    ("Cape Cod Bay", -70.3, 41.85, "water", 0),
    # Key West is a dot of about 3 x 1 pixels here: its outline covers it.
    ("Key West", -81.78, 24.555, ("land", "shore"), 2),
    ("south of Key West", -81.78, 24.3, "water", 0),
    ("Kansas", -98.5, 38.5, "land", 0),
    ("Gulf of Mexico", -90.0, 26.0, "water", 0),
    ("Atlantic", -65.0, 35.0, "water", 0),
    ("Pacific", -130.0, 40.0, "water", 0),
    ("49th parallel", -100.0, 49.0, "border", 2),
    ("Kansas/Nebraska", -100.0, 40.0, "border", 2),
    ("Kansas/Oklahoma", -100.0, 37.0, "border", 2),
    ("Nebraska/South Dakota", -100.0, 43.0, "border", 2),
    ("North/South Dakota", -100.0, 45.945, "border", 2),
    ("Alabama/Florida", -86.5, 31.0, "border", 2),
    ("Utah/Colorado", -109.05, 39.5, "border", 2),
    ("Colorado/Kansas", -102.05, 38.5, "border", 2),
    ("Texas/Oklahoma (100th meridian)", -100.0, 35.5, "border", 2),
    ("Washington/Idaho", -117.04, 47.5, "border", 2),
    ("Brownsville shore", -97.15, 25.95, "shore", 3),
]

# (what, lon, lat, map, class, radius); map "bg" is the background, "ov" the
# overlay (class "clear" means fully transparent there).
RADAR_PLACES = [
    ("Four Corners", -109.045, 36.999, "ov", "border", 2),
    ("Utah/Colorado", -109.05004, 39.0, "ov", "border", 2),
    ("Kansas/Missouri", -94.617966, 38.5, "ov", "border", 2),
    ("Washington/Idaho", -117.03235, 47.5, "ov", "border", 2),
    ("49th parallel", -100.0, 48.999207, "ov", "border", 2),
    ("Kansas/Oklahoma", -100.0, 36.998905, "ov", "border", 2),
    ("Colorado/Kansas", -102.05, 38.5, "ov", "border", 2),
    ("Texas/Oklahoma (100th meridian)", -100.0, 35.5, "ov", "border", 2),
    ("Mason-Dixon line", -77.5, 39.7214, "ov", "border", 2),
    ("Massachusetts/Vermont", -72.8, 42.7269, "ov", "border", 2),
    ("Arizona/Sonora", -110.5, 31.3325, "ov", "border", 2),
    ("Kansas county line", -98.5, 38.5, "ov", "clear", 0),
    ("Lake Michigan, southern tip (water)", -87.25, 41.63, "bg", "water", 4),
    ("Lake Michigan, southern tip (land)", -87.25, 41.63, "bg", "land", 4),
    ("Lake Michigan, southern shore", -87.25, 41.63, "ov", "shore", 4),
    ("Lake Michigan, open water", -87.0, 42.5, "bg", "water", 0),
    ("Lake Michigan, open water (overlay)", -87.0, 42.5, "ov", "clear", 0),
    ("Cape Cod tip", -70.19, 42.06, "bg", "land", 3),
    ("Cape Cod shore", -70.19, 42.06, "ov", "shore", 4),
    ("east of Cape Cod", -69.6, 41.8, "bg", "water", 0),
    ("Key West", -81.78, 24.555, "bg", "land", 3),
    ("Key West shore", -81.78, 24.555, "ov", "shore", 5),
    ("Kansas", -98.5, 38.5, "bg", "land", 0),
    ("Gulf of Mexico", -90.0, 26.0, "bg", "water", 0),
    ("Gulf of Mexico (overlay)", -90.0, 26.0, "ov", "clear", 0),
    ("Atlantic", -70.0, 33.0, "bg", "water", 0),
    ("Pacific", -126.0, 40.0, "bg", "water", 0),
]


def radar_overlay_class(px):
    if px[3] == 0:
        return "clear"
    if px[3] < 128:
        return "faint"
    return nearest(px, RADAR_LINE_CLASSES)


def check_places(fails, maps_dir):
    reg = TiledMap(os.path.join(maps_dir, "Regional"), "map",
                   mapproj.REGIONAL_SIZE, mapproj.REGIONAL_TILES)
    proj = mapproj.regional_map()
    for what, lon, lat, cls, r in REGIONAL_PLACES:
        x, y = proj.long_lat_to_pixel(lon, lat)
        seen = {nearest(p, REGIONAL_CLASSES) for p in reg.around(x, y, r)}
        wanted = cls if isinstance(cls, tuple) else (cls,)
        fails.check(any(c in seen for c in wanted), "regional %s at (%d, %d): %s expected within %d px, saw %s"
                    % (what, x, y, cls, r, sorted(seen)))

    bg = TiledMap(os.path.join(maps_dir, "Radar"), "RadarMapBG_",
                  mapproj.RADAR_SIZE, mapproj.RADAR_TILES)
    ov = TiledMap(os.path.join(maps_dir, "Radar"), "RadarMapOverlay_",
                  mapproj.RADAR_SIZE, mapproj.RADAR_TILES)
    proj = mapproj.radar_map()
    for what, lon, lat, which, cls, r in RADAR_PLACES:
        x, y = proj.long_lat_to_pixel(lon, lat)
        if which == "bg":
            seen = {nearest(p, RADAR_BG_CLASSES) for p in bg.around(x, y, r)}
        else:
            seen = {radar_overlay_class(p) for p in ov.around(x, y, r)}
        fails.check(cls in seen, "radar %s %s at (%d, %d): %s expected within %d px, saw %s"
                    % (which, what, x, y, cls, r, sorted(seen)))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--maps", default=os.path.join(ROOT, "assets", "maps"))
    args = ap.parse_args()
    fails = Failures()
    check_files(fails, args.maps)
    check_projection(fails)
    if not fails.failed:
        check_places(fails, args.maps)
    print("%d passed, %d failed" % (fails.passed, len(fails.failed)))
    return 1 if fails.failed else 0


if __name__ == "__main__":
    sys.exit(main())
