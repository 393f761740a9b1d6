#!/usr/bin/env python3
"""Stitches the map tiles into small preview pictures for a person to look at.

Writes (under --out, default build/maps/preview):
  regional.png         the regional map, reduced
  radar.png            radar background with the overlay on top, reduced
  radar-overlay.png    the overlay alone on a mid grey, reduced
With --marks, known places are marked with a small red cross at the pixel the
program's projection gives them, so their fit to the drawn map can be judged.
With --crop NAME LON LAT, a full-size 640 x 480 crop of map NAME (regional or
radar) around that place is written as crop-NAME.png.
"""

import argparse
import os
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mapproj  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

PLACES = [
    ("Chicago", -87.63, 41.88), ("Key West", -81.78, 24.555),
    ("Four Corners", -109.045, 36.999), ("Cape Cod tip", -70.19, 42.06),
    ("Seattle", -122.33, 47.61), ("Miami", -80.19, 25.76),
    ("New Orleans", -90.07, 29.95), ("Duluth", -92.10, 46.79),
    ("San Diego", -117.16, 32.72), ("Brownsville", -97.50, 25.90),
    ("Detroit", -83.05, 42.33), ("Buffalo", -78.88, 42.89),
    ("Denver", -104.99, 39.74), ("Winnipeg", -97.14, 49.90),
    ("Anchorage", -149.90, 61.22), ("Mexico City", -99.13, 19.43),
]


def stitch(folder, prefix, tiles, tile, mode):
    across, down = tiles
    img = Image.new(mode, (across * tile[0], down * tile[1]))
    for row in range(down):
        for col in range(across):
            t = Image.open(os.path.join(folder, "%s%d.png" % (prefix, col + across * row)))
            img.paste(t.convert(mode), (col * tile[0], row * tile[1]))
    return img


def mark(img, proj, scale=1.0, r=6, origin=(0, 0)):
    """Red crosses on PLACES; origin is the map pixel at the picture's top left."""
    d = ImageDraw.Draw(img)
    for _, lon, lat in PLACES:
        x, y = proj.long_lat_to_pixel(lon, lat)
        x, y = x * scale - origin[0], y * scale - origin[1]
        d.line((x - r, y, x + r, y), fill=(255, 0, 0))
        d.line((x, y - r, x, y + r), fill=(255, 0, 0))


def shrink(img, width):
    h = round(img.height * width / img.width)
    return img.resize((width, h), Image.Resampling.LANCZOS)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--maps", default=os.path.join(ROOT, "assets", "maps"))
    ap.add_argument("--out", default=os.path.join(ROOT, "build", "maps", "preview"))
    ap.add_argument("--width", type=int, default=1600)
    ap.add_argument("--marks", action="store_true")
    ap.add_argument("--crop", nargs=3, metavar=("MAP", "LON", "LAT"))
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)

    reg_tile = mapproj.tile_size(mapproj.REGIONAL_SIZE, mapproj.REGIONAL_TILES)
    rad_tile = mapproj.tile_size(mapproj.RADAR_SIZE, mapproj.RADAR_TILES)
    regional = stitch(os.path.join(args.maps, "Regional"), "map",
                      mapproj.REGIONAL_TILES, reg_tile, "RGB")
    bg = stitch(os.path.join(args.maps, "Radar"), "RadarMapBG_",
                mapproj.RADAR_TILES, rad_tile, "RGBA")
    ov = stitch(os.path.join(args.maps, "Radar"), "RadarMapOverlay_",
                mapproj.RADAR_TILES, rad_tile, "RGBA")
    radar = Image.alpha_composite(bg, ov).convert("RGB")
    grey = Image.alpha_composite(Image.new("RGBA", ov.size, (128, 128, 128, 255)), ov)

    if args.crop:
        name, lon, lat = args.crop[0], float(args.crop[1]), float(args.crop[2])
        img, proj = (regional, mapproj.regional_map()) if name == "regional" \
            else (radar, mapproj.radar_map())
        x, y = proj.long_lat_to_pixel(lon, lat)
        crop = img.crop((x - 320, y - 240, x + 320, y + 240)).copy()
        if args.marks:
            mark(crop, proj, origin=(x - 320, y - 240))
        crop.save(os.path.join(args.out, "crop-%s.png" % name))
        print(os.path.join(args.out, "crop-%s.png" % name))
        return

    for name, img, proj in (("regional", regional, mapproj.regional_map()),
                            ("radar", radar, mapproj.radar_map()),
                            ("radar-overlay", grey.convert("RGB"), None)):
        small = shrink(img, args.width)
        if args.marks and proj is not None:
            mark(small, proj, small.width / img.width)
        path = os.path.join(args.out, name + ".png")
        small.save(path)
        print(path)


if __name__ == "__main__":
    main()
