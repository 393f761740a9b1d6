"""Longitude/latitude to map-pixel projection of the two tiled maps.

This is the Python twin of the program's LongLatMap: a linear mapping between
the map picture's two corner positions, corrected along each axis by a factor
interpolated from calibration points. The arithmetic is carried out in 32-bit
floats step by step, in the same order as the program does it, so that a
position lands on the same pixel here as it does on screen.

The map pictures are drawn through `LongLatMap.project` (the unrounded
pixel); `LongLatMap.long_lat_to_pixel` gives the rounded pixel the program
uses to place icons. Both axes are independent: x depends only on the
longitude, y only on the latitude.
"""

import bisect
import math
import struct

_F32 = struct.Struct("<f")


def f32(v):
    """Round a Python float to the nearest 32-bit float."""
    return _F32.unpack(_F32.pack(v))[0]


def round_half_away(v):
    """std::round: nearest integer, halves away from zero."""
    if v >= 0.0:
        return int(math.floor(v + 0.5))
    return -int(math.floor(-v + 0.5))


class LongLatMap:
    """Projection of one map picture.

    size: (width, height) in pixels; top_left / bottom_right: (longitude,
    latitude) of pixel (0, 0) and of pixel (width, height).
    """

    def __init__(self, size, top_left, bottom_right):
        self.width = int(size[0])
        self.height = int(size[1])
        self.tl = (f32(top_left[0]), f32(top_left[1]))
        self.br = (f32(bottom_right[0]), f32(bottom_right[1]))
        self.lat_cal = []
        self.lon_cal = []
        self.lat_table = []
        self.lon_table = []

    # -- building -----------------------------------------------------------

    def add_longitude_calibration(self, lon, px):
        self.lon_cal.append((f32(lon), f32(px)))

    def add_latitude_calibration(self, lat, py):
        self.lat_cal.append((f32(lat), f32(py)))

    def build_correction_tables(self):
        self.lat_table = []
        for lat, py in self.lat_cal:
            ly = self.linear_pixel(0.0, lat)[1]
            self.lat_table.append((lat, f32(py / ly)))
        self.lon_table = []
        for lon, px in self.lon_cal:
            lx = self.linear_pixel(lon, 0.0)[0]
            self.lon_table.append((lon, f32(px / lx)))
        self._lat_keys = [k for k, _ in self.lat_table]
        self._lon_keys = [k for k, _ in self.lon_table]

    # -- forward ------------------------------------------------------------

    def linear_pixel(self, lon, lat):
        """Uncorrected pixel, in 32-bit float steps."""
        lon = f32(lon)
        lat = f32(lat)
        dx = f32(lon - self.tl[0])
        sx = f32(self.br[0] - self.tl[0])
        x = f32(f32(dx / sx) * f32(self.width))
        dy = f32(lat - self.tl[1])
        sy = f32(self.br[1] - self.tl[1])
        y = f32(f32(dy / sy) * f32(self.height))
        return (x, y)

    @staticmethod
    def _factor(table, keys, v):
        """Correction factor of v; None for an empty table (no correction)."""
        if not table:
            return None
        i = bisect.bisect_right(keys, v)  # first entry whose key is > v
        if i == 0:
            return table[0][1]
        if i == len(table):
            return table[-1][1]
        k0, f0 = table[i - 1]
        k1, f1 = table[i]
        t = f32(f32(f32(f1 - f0) * f32(v - k0)) / f32(k1 - k0))
        return f32(f0 + t)

    def project(self, lon, lat):
        """Corrected float pixel (before rounding)."""
        x, y = self.linear_pixel(lon, lat)
        lon = f32(lon)
        lat = f32(lat)
        fx = self._factor(self.lon_table, self._lon_keys, lon)
        if fx is not None:
            x = f32(x * fx)
        fy = self._factor(self.lat_table, self._lat_keys, lat)
        if fy is not None:
            y = f32(y * fy)
        return (x, y)

    def long_lat_to_pixel(self, lon, lat):
        """Corrected, rounded pixel (halves away from zero)."""
        x, y = self.project(lon, lat)
        return (round_half_away(x), round_half_away(y))


# -- the two maps of the program -----------------------------------------------

REGIONAL_SIZE = (4800, 3000)
REGIONAL_TILES = (6, 5)  # across, down
RADAR_SIZE = (7426, 4442)
RADAR_TILES = (11, 9)


def tile_size(size, tiles):
    """Tile width and height: map size over tile count, rounded up."""
    w = size[0] // tiles[0] + (1 if size[0] % tiles[0] else 0)
    h = size[1] // tiles[1] + (1 if size[1] % tiles[1] else 0)
    return (w, h)


def regional_map():
    m = LongLatMap(REGIONAL_SIZE, (-137.604, 56.935), (-53.647, 15.229))
    for lat, py in [(24.545898, 2449), (27.87735, 2245), (30.997456, 2045),
                    (33.01922, 1914), (37.000103, 1645), (40.00308, 1433),
                    (43.000584, 1211), (45.945312, 984), (48.99989, 733),
                    (52.840572, 397)]:
        m.add_latitude_calibration(lat, py)
    m.build_correction_tables()
    return m


def radar_map():
    m = LongLatMap(RADAR_SIZE, (-127.629364, 51.745), (-63.44, 21.661524))
    for lon, px in [(-117.03235, 1225), (-109.05004, 2147), (-97.42506, 3490),
                    (-94.617966, 3817), (-69.05094, 6773)]:
        m.add_longitude_calibration(lon, px)
    for lat, py in [(25.908182, 3812), (31.332502, 3016), (36.998905, 2177),
                    (39.7214, 1774), (42.726852, 1330), (47.300053, 653),
                    (48.999207, 404)]:
        m.add_latitude_calibration(lat, py)
    m.build_correction_tables()
    return m
