#!/usr/bin/python3
"""Draws Zephra's weather icons.

Every picture is drawn here from circles, polygons and thick lines; nothing is
traced or copied.  Run with Debian's python3 and python3-pil:

    /usr/bin/python3 tools/assets/make_icons.py [OUTPUT_ROOT]

OUTPUT_ROOT defaults to assets/icons beside this tools/ folder.  The pictures
land under OUTPUT_ROOT/<archive folder>/<Name>.png, for example
assets/icons/CurrentConditionsIcons/Clear1.png or
assets/icons/RegionalIcons/9209/Rain.png.  The output is deterministic: the
drawing uses no randomness, and re-running writes byte-identical files.

Picture form
------------
An animated icon is one PNG holding a horizontal strip of 7 equal frames
(played at 7.7 frames per second in a loop); a still icon is one frame.  All
pictures are RGBA on a transparent background and are drawn in their final
colours (the screens tint them opaque white, which leaves them unchanged).

Frame sizes (in screen pixels of the 640x480 screen)
----------------------------------------------------
Current conditions (CurrentConditionsIcons/ and the older sets 0491/, 0591/,
0791/): each icon has a fixed top-left corner in the left column of the
screen, under the condition text, which is centred on x 178 at y 140, and
above the wind line at y 302.  The corners differ per icon because every
picture is centred on the same point: x 178 (the condition-text centre) and
y 220 (the middle of the space from the condition line to the wind line).
So a frame is W = 2 * (178 - x) wide and H = 2 * (220 - y) tall.  The
lowest corner (y 161) then ends at y 279, clear of the wind line, and the
widest picture (MostlyCloudy1, x 109) spans x 109..247, clear of the right
column that starts at x 338.  A condition of one line may be as wide as the
column (243 px, x 57..299) and inks down to y 176 with its descenders and
shadow, so nothing is drawn above y 178 (CC_PICTURE_TOP): a picture whose
frame starts higher and that would reach up there is drawn below that row,
smaller where the rows left (down to the frame's bottom, on which it then
stands) are fewer than its height; the 118 px frames keep 101 rows.  The
older sets are earlier drawings for the same spot and use the same frames.

Extended forecast (ExtendedIcons/9209/): offsets are relative to the 170 px
wide day box; the condition text below the icon is centred on x 85 at y 140
and the day name sits at the top (y 3).  Pictures are centred on x 85 and on
y 90, so W = 2 * (85 - ox) and H = 2 * (90 - oy); the tallest one (offset
y 45) ends at y 135, above the condition text.

Regional maps and travel forecast (RegionalIcons/9209/): the map screens
reserve 75 px of width for an icon drawn at anchor + (-5, 6), and the travel
rows are 72 px apart, so a frame is 75 x 60: it ends 66 px below the anchor
and 70 px right of it.  Fog is drawn at (-5, 7) and Windy at (-3, 12); they
keep the same bottom-right corner, giving 75 x 59 and 73 x 54.  The city's
name is centred on the anchor and inks down to 14 px below it (descenders
and shadow), across the whole frame for a long name, so a picture starts 16
px below the anchor (RG_PICTURE_TOP): the top 10 rows of a frame (9 of Fog's,
4 of Windy's) stay clear, and a picture that would reach into them is drawn
in the 50 rows below, standing on the frame's bottom.  In the travel rows
the pictures therefore stand from 8 to 58 px below the row's top.  The
temperature ends 8 px left of the anchor, 3 px left of the frame.

Which pictures are animated follows the screens that show them (the tables
below); a picture shown both on the regional maps and in the travel forecast
has the same flag on both.
"""

import math
import os
import sys
import zlib

from PIL import Image, ImageDraw

# Drawing happens on a canvas SS times larger than the frame, then is reduced
# with a box filter; the alpha is then cut hard so the silhouette stays crisp.
SS = 4
ALPHA_CUT = 100
FRAMES = 7

# ---------------------------------------------------------------------------
# Name lists, placement and animation flags
# ---------------------------------------------------------------------------

CC_NAMES = [
    "BlowSnow", "Clear0", "Clear1", "Cloudy", "Fog", "FreezingRain", "Haze0",
    "Haze1", "Mix", "MostlyCloudy0", "MostlyCloudy1", "PartlyCloudy0",
    "PartlyCloudy1", "Rain", "RainSnow", "Showers", "Sleet", "SleetIce",
    "SleetRain", "SleetSnow", "Snow", "SnowIce", "SnowShowers", "Thunder",
    "Thundersnow", "TStorm", "WindySnow",
]

# Spelling of the older sets: 0491 and 0791 write "ThunderSnow", 0791 keeps
# its thunder picture as "Thunde2".
CC_OLD_NAMES = {
    "0491": [n if n != "Thundersnow" else "ThunderSnow" for n in CC_NAMES],
    "0591": list(CC_NAMES),
    "0791": [{"Thundersnow": "ThunderSnow", "Thunder": "Thunde2"}.get(n, n)
             for n in CC_NAMES],
}

# Current conditions: file name -> (animated, top-left corner on screen).
CC_PLACE = {
    "BlowSnow": (False, (120, 190)),
    "Clear0": (False, (144, 164)),
    "Clear1": (True, (143, 166)),
    "Cloudy": (False, (135, 168)),
    "Fog": (False, (135, 168)),
    "FreezingRain": (True, (129, 161)),
    "Haze0": (False, (143, 177)),
    "Haze1": (True, (126, 168)),
    "Mix": (True, (128, 168)),
    "MostlyCloudy0": (False, (125, 177)),
    "MostlyCloudy1": (True, (109, 168)),
    "PartlyCloudy0": (False, (143, 177)),
    "PartlyCloudy1": (True, (126, 168)),
    "Rain": (True, (139, 165)),
    "RainSnow": (True, (120, 165)),
    "Showers": (True, (129, 180)),
    "Sleet": (False, (154, 161)),
    "SleetIce": (True, (112, 161)),
    "SleetRain": (True, (120, 165)),
    "SleetSnow": (False, (124, 174)),
    "Snow": (False, (122, 174)),
    "SnowIce": (True, (111, 174)),
    "SnowShowers": (False, (141, 174)),
    "TStorm": (True, (120, 165)),
    "Thunder": (False, (120, 165)),
    "Thundersnow": (False, (122, 171)),
    "WindySnow": (False, (119, 187)),
}
CC_CENTRE = (178, 220)
# A condition of one line (y 140) inks down to y 176 with its descenders and
# shadow; a picture starts one clear row below it.
CC_PICTURE_TOP = 178

EF_NAMES = [
    "AMClouds", "BlowSnow", "Clear1", "Cloudy", "Fog", "FreezingRain",
    "IsolatedTStorms", "Mix", "MostlyCloudy1", "PartlyCloudy1", "Rain",
    "RainSnow", "ScatShowers", "ScatSnowShowers", "ScatTStorms", "Showers",
    "Sleet", "Snow", "SnowShowers", "SnowToRain", "TStorm", "Windy",
]

# Extended forecast: name -> (animated, offset in the day box).
EF_PLACE = {
    "AMClouds": (True, (27, 50)),
    "BlowSnow": (False, (40, 67)),
    "Clear1": (True, (45, 50)),
    "Cloudy": (False, (38, 49)),
    "Fog": (False, (42, 58)),
    "FreezingRain": (True, (34, 45)),
    "IsolatedTStorms": (True, (27, 50)),
    "Mix": (True, (34, 53)),
    "MostlyCloudy1": (True, (13, 50)),
    "PartlyCloudy1": (True, (30, 50)),
    "Rain": (True, (40, 50)),
    "RainSnow": (True, (23, 50)),
    "ScatShowers": (True, (13, 50)),
    "ScatSnowShowers": (True, (13, 50)),
    "ScatTStorms": (True, (13, 50)),
    "Showers": (True, (33, 59)),
    "Sleet": (False, (59, 50)),
    "Snow": (False, (26, 54)),
    "SnowShowers": (False, (43, 54)),
    "SnowToRain": (True, (26, 54)),
    "TStorm": (True, (23, 50)),
    "Windy": (False, (40, 67)),
}
EF_CENTRE = (85, 90)

RG_NAMES = [
    "BlowSnow", "Clear0", "Clear1", "Cloudy", "Fog", "FreezingRain", "Haze0",
    "Haze1", "IsolatedTStorms", "Mix", "MostlyCloudy0", "MostlyCloudy1",
    "PartlyCloudy0", "PartlyCloudy1", "Rain", "RainSnow", "ScatShowers",
    "ScatSnowShowers", "ScatTStorms", "Showers", "Sleet", "SleetIce",
    "SleetRain", "SleetSnow", "Snow", "SnowIce", "SnowShowers", "Thunder",
    "ThunderSnow", "TStorm", "Windy", "WindySnow", "WindySunny",
]
RG_ANIMATED = {
    "Clear1", "FreezingRain", "IsolatedTStorms", "Mix", "MostlyCloudy1",
    "PartlyCloudy1", "Rain", "RainSnow", "ScatShowers", "ScatSnowShowers",
    "ScatTStorms", "Showers", "Sleet", "SleetIce", "SleetRain", "SleetSnow",
    "SnowIce", "TStorm", "WindySunny",
}
RG_OFFSET = {"Fog": (-5, 7), "Windy": (-3, 12)}
RG_DEFAULT_OFFSET = (-5, 6)
RG_CORNER = (70, 66)  # bottom-right corner of every frame, from the anchor
# A city name, centred on the anchor, inks down to 14 px below it with its
# descenders and shadow, across the whole frame for a long name; a picture
# starts one clear row below it.
RG_PICTURE_TOP = 16


def cc_frame(name):
    """(animated, width, height, clear top rows) of a current-conditions frame."""
    key = {"ThunderSnow": "Thundersnow", "Thunde2": "Thunder"}.get(name, name)
    animated, (x, y) = CC_PLACE[key]
    return (animated, 2 * (CC_CENTRE[0] - x), 2 * (CC_CENTRE[1] - y),
            max(0, CC_PICTURE_TOP - y))


def ef_frame(name):
    animated, (ox, oy) = EF_PLACE[name]
    return animated, 2 * (EF_CENTRE[0] - ox), 2 * (EF_CENTRE[1] - oy), 0


def rg_frame(name):
    ox, oy = RG_OFFSET.get(name, RG_DEFAULT_OFFSET)
    return (name in RG_ANIMATED, RG_CORNER[0] - ox, RG_CORNER[1] - oy,
            max(0, RG_PICTURE_TOP - oy))


def icon_jobs():
    """(archive folder, name, animated, frame width, frame height, style,
    clear top rows)."""
    jobs = []
    for n in CC_NAMES:
        a, w, h, top = cc_frame(n)
        jobs.append(("CurrentConditionsIcons", n, a, w, h, "9209", top))
    for folder in ("0491", "0591", "0791"):
        for n in CC_OLD_NAMES[folder]:
            a, w, h, top = cc_frame(n)
            jobs.append(("CurrentConditionsIcons/" + folder, n, a, w, h, folder, top))
    for n in EF_NAMES:
        a, w, h, top = ef_frame(n)
        jobs.append(("ExtendedIcons/9209", n, a, w, h, "9209", top))
    for n in RG_NAMES:
        a, w, h, top = rg_frame(n)
        jobs.append(("RegionalIcons/9209", n, a, w, h, "9209", top))
    return jobs


# ---------------------------------------------------------------------------
# Styles: the 9/92 look and three earlier looks of 1991
# ---------------------------------------------------------------------------

STYLES = {
    "9209": dict(rays=12, ray_alt=True, ray_kind="tri", cloud="A",
                 rain="streak", flake="star6", bolt="A", mirror=False,
                 sun=(255, 206, 0), sun_hi=(255, 238, 96), ray=(255, 178, 0)),
    "0491": dict(rays=8, ray_alt=False, ray_kind="tri", cloud="B",
                 rain="dash", flake="plus", bolt="B", mirror=False,
                 sun=(255, 196, 0), sun_hi=(255, 226, 60), ray=(255, 150, 0)),
    "0591": dict(rays=16, ray_alt=True, ray_kind="stick", cloud="C",
                 rain="drop", flake="star6", bolt="A", mirror=True,
                 sun=(255, 214, 30), sun_hi=(255, 244, 130), ray=(255, 190, 20)),
    "0791": dict(rays=10, ray_alt=True, ray_kind="tri", cloud="D",
                 rain="streak", flake="star8", bolt="B", mirror=False,
                 sun=(255, 200, 0), sun_hi=(255, 232, 80), ray=(250, 160, 0)),
}
ST = STYLES["9209"]  # the style being drawn

OUTLINE = (16, 20, 48, 255)
WHITE_CLOUD = ((250, 251, 255, 255), (190, 198, 216, 255))
GREY_CLOUD = ((168, 176, 196, 255), (124, 132, 154, 255))
DARK_CLOUD = ((112, 118, 140, 255), (80, 86, 108, 255))
RAIN = (56, 150, 255, 255)
SNOW = (255, 255, 255, 255)
SLEET = (226, 240, 255, 255)
ICE = (150, 236, 255, 255)
ICE_DARK = (70, 180, 230, 255)
BOLT = (255, 228, 0, 255)
BOLT_FLASH = (255, 255, 220, 255)
FLASH_GLOW = (255, 250, 170, 255)
MOON = (250, 236, 168, 255)
MOON_SHADE = (214, 196, 120, 255)
STAR = (255, 250, 210, 255)
FOG_LIGHT = (206, 212, 226, 255)
FOG_DARK = (150, 158, 178, 255)
HAZE = (222, 204, 160, 255)
HAZE_DARK = (186, 168, 128, 255)
WIND = (236, 242, 255, 255)
WIND_GREY = (176, 190, 214, 255)

TAU = 2 * math.pi


# ---------------------------------------------------------------------------
# Canvas
# ---------------------------------------------------------------------------

class Canvas:
    """An RGBA picture addressed in frame pixels, drawn SS times finer; its
    top rows that a text over the picture needs are kept clear."""

    def __init__(self, w, h, top=0):
        self.w, self.h, self.top = w, h, top
        self.img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)

    @staticmethod
    def _p(pts):
        return [(x * SS, y * SS) for x, y in pts]

    def circle(self, cx, cy, r, fill):
        if r <= 0:
            return
        self.d.ellipse([(cx - r) * SS, (cy - r) * SS,
                        (cx + r) * SS - 1, (cy + r) * SS - 1], fill=fill)

    def poly(self, pts, fill, grow=0.0):
        self.d.polygon(self._p(pts), fill=fill)
        if grow > 0:
            self.stroke(list(pts) + [pts[0]], 2 * grow, fill)

    def stroke(self, pts, width, fill):
        """A thick polyline with round joints and caps."""
        w = max(1, int(round(width * SS)))
        self.d.line(self._p(pts), fill=fill, width=w, joint="curve")
        for x, y in (pts[0], pts[-1]):
            self.circle(x, y, width / 2.0, fill)

    def rrect(self, x0, y0, x1, y1, r, fill):
        r = max(0.0, min(r, (x1 - x0) / 2.0, (y1 - y0) / 2.0))
        self.d.rounded_rectangle([x0 * SS, y0 * SS, x1 * SS - 1, y1 * SS - 1],
                                 radius=int(r * SS), fill=fill)

    def paste(self, other):
        self.img.alpha_composite(other.img)

    def finish(self):
        small = self.img.resize((self.w, self.h), Image.BOX)
        r, g, b, a = small.split()
        a = a.point(lambda v: 255 if v >= ALPHA_CUT else 0)
        clear = Image.new("RGBA", small.size, (0, 0, 0, 0))
        solid = Image.merge("RGBA", (r, g, b, Image.new("L", small.size, 255)))
        return Image.composite(solid, clear, a)


def outline_width(size):
    """Outline thickness in frame pixels for a picture of this size."""
    return 1.0 if size < 90 else 1.25


def twice(cv, fn, ow, *args, **kw):
    """Draws an element as a dark outline first, then in its own colours."""
    fn(cv, *args, grow=ow, ink=OUTLINE, **kw)
    fn(cv, *args, grow=0.0, ink=None, **kw)


# ---------------------------------------------------------------------------
# Elements.  Each takes grow (how far to widen the shape) and ink (one colour
# for every part, used for the outline pass; None for the real colours).
# ---------------------------------------------------------------------------

def sun(cv, cx, cy, R, t, grow=0.0, ink=None):
    n = ST["rays"]
    step = TAU / n
    period = step * (2 if ST["ray_alt"] else 1)
    rot = -math.pi / 2 + t * period
    disc = R * 0.60
    for i in range(n):
        a = rot + i * step
        long_ray = (not ST["ray_alt"]) or i % 2 == 0
        tip = R if long_ray else R * 0.84
        if ST["ray_kind"] == "stick":
            w = max(1.4, R * 0.09)
            p0 = (cx + math.cos(a) * disc * 0.9, cy + math.sin(a) * disc * 0.9)
            p1 = (cx + math.cos(a) * (tip - w / 2), cy + math.sin(a) * (tip - w / 2))
            cv.stroke([p0, p1], w + 2 * grow, ink or ST["ray"] + (255,))
        else:
            half = step * (0.34 if ST["ray_alt"] else 0.42)
            base = disc * 0.92
            pts = [(cx + math.cos(a - half) * base, cy + math.sin(a - half) * base),
                   (cx + math.cos(a) * tip, cy + math.sin(a) * tip),
                   (cx + math.cos(a + half) * base, cy + math.sin(a + half) * base)]
            cv.poly(pts, ink or ST["ray"] + (255,), grow)
    if ink:
        cv.circle(cx, cy, disc + grow, ink)
    else:
        cv.circle(cx, cy, disc, ST["sun"] + (255,))
        cv.circle(cx - disc * 0.16, cy - disc * 0.16, disc * 0.72, ST["sun_hi"] + (255,))


def moon(cv, cx, cy, R, grow=0.0, ink=None):
    """A crescent opening to the right."""
    layer = Canvas(cv.w, cv.h)
    if ink:
        layer.circle(cx, cy, R + grow, ink)
        layer.circle(cx + R * 0.55, cy - R * 0.22, R * 0.86 - grow, (0, 0, 0, 0))
    else:
        layer.circle(cx, cy, R, MOON_SHADE)
        layer.circle(cx - R * 0.1, cy - R * 0.06, R * 0.86, MOON)
        layer.circle(cx + R * 0.55, cy - R * 0.22, R * 0.86, (0, 0, 0, 0))
    cv.paste(layer)


def star(cv, cx, cy, r, grow=0.0, ink=None):
    k = r * 0.3
    pts = [(cx, cy - r), (cx + k, cy - k), (cx + r, cy), (cx + k, cy + k),
           (cx, cy + r), (cx - k, cy + k), (cx - r, cy), (cx - k, cy - k)]
    cv.poly(pts, ink or STAR, grow)


CLOUD_PRESETS = {
    # bumps (u, v, r) as fractions of the cloud width; the cloud is 0.58 wide
    # units tall, its base a rounded bar from v 0.38 to 0.58.
    "A": [(0.30, 0.35, 0.19), (0.55, 0.26, 0.24), (0.78, 0.39, 0.16),
          (0.14, 0.45, 0.12), (0.88, 0.46, 0.11)],
    "B": [(0.25, 0.36, 0.17), (0.47, 0.25, 0.23), (0.70, 0.30, 0.20),
          (0.87, 0.44, 0.12), (0.12, 0.46, 0.11)],
    "C": [(0.22, 0.40, 0.15), (0.40, 0.27, 0.21), (0.62, 0.24, 0.22),
          (0.82, 0.38, 0.15), (0.10, 0.47, 0.10)],
    "D": [(0.20, 0.42, 0.14), (0.38, 0.30, 0.19), (0.58, 0.34, 0.17),
          (0.76, 0.32, 0.18), (0.87, 0.44, 0.12)],
}
CLOUD_ASPECT = 0.58


def cloud(cv, x, y, w, tone, grow=0.0, ink=None):
    """A cloud whose box is (x, y) .. (x + w, y + 0.58 w)."""
    bumps = CLOUD_PRESETS[ST["cloud"]]
    base = (0.05, 0.36, 0.95, 0.58, 0.11)
    if ink:
        for u, v, r in bumps:
            cv.circle(x + u * w, y + v * w, r * w + grow, ink)
        cv.rrect(x + base[0] * w - grow, y + base[1] * w - grow,
                 x + base[2] * w + grow, y + base[3] * w + grow, base[4] * w + grow, ink)
        return
    fill, shade = tone
    for u, v, r in bumps:
        cv.circle(x + u * w, y + v * w, r * w, shade)
    cv.rrect(x + base[0] * w, y + base[1] * w, x + base[2] * w, y + base[3] * w,
             base[4] * w, shade)
    dd = max(1.2, w * 0.045)
    for u, v, r in bumps:
        cv.circle(x + u * w, y + v * w - dd, r * w - dd, fill)
    cv.rrect(x + base[0] * w + dd, y + base[1] * w - dd, x + base[2] * w - dd,
             y + base[3] * w - 1.6 * dd, base[4] * w - dd, fill)


def draw_cloud(cv, x, y, w, tone, ow):
    twice(cv, cloud, ow, x, y, w, tone)


def bolt(cv, x, y, w, h, flash, grow=0.0, ink=None):
    if ST["bolt"] == "A":
        shape = [(0.58, 0.0), (0.16, 0.56), (0.46, 0.56), (0.24, 1.0),
                 (0.88, 0.38), (0.56, 0.38), (0.86, 0.0)]
    else:
        shape = [(0.50, 0.0), (0.12, 0.50), (0.40, 0.50), (0.14, 1.0),
                 (0.62, 0.42), (0.90, 0.42), (0.82, 0.0)]
    pts = [(x + u * w, y + v * h) for u, v in shape]
    cv.poly(pts, ink or (BOLT_FLASH if flash else BOLT), grow)


def draw_bolt(cv, x, y, w, h, state, ow):
    """state: 0 hidden, 1 lit, 2 flash (with a glow)."""
    if state == 0:
        return
    if state == 2:
        bolt(cv, x, y, w, h, True, grow=ow + max(1.5, w * 0.08), ink=FLASH_GLOW)
    twice(cv, bolt, ow, x, y, w, h, state == 2)


def bolt_state(t):
    """Lightning over the loop: lit, lit, flash, off, off, lit, flash."""
    return (1, 1, 2, 0, 0, 1, 2)[int(round(t * FRAMES)) % FRAMES]


def rain_item(cv, x, y, size, grow=0.0, ink=None):
    kind = ST["rain"]
    if kind == "drop":
        r = size * 0.22
        pts = [(x, y - size * 0.55), (x + r, y), (x - r, y)]
        cv.poly(pts, ink or RAIN, grow)
        cv.circle(x, y, r + grow, ink or RAIN)
        return
    length = size * (1.05 if kind == "streak" else 0.85)
    width = max(1.8, size * 0.17)
    dx = length * (0.35 if kind == "streak" else 0.0)
    cv.stroke([(x + dx / 2, y - length / 2), (x - dx / 2, y + length / 2)],
              width + 2 * grow, ink or RAIN)


def snow_item(cv, x, y, size, grow=0.0, ink=None):
    r = size * 0.46
    width = max(1.5, size * 0.14) + 2 * grow
    kind = ST["flake"]
    arms = {"star6": 3, "star8": 4, "plus": 2}[kind]
    for k in range(arms):
        a = math.pi / 2 + k * math.pi / arms
        dx, dy = math.cos(a) * r, math.sin(a) * r
        cv.stroke([(x - dx, y - dy), (x + dx, y + dy)], width, ink or SNOW)
    if kind == "plus":
        cv.circle(x, y, size * 0.16 + grow, ink or SNOW)


def sleet_item(cv, x, y, size, grow=0.0, ink=None):
    r = max(2.0, size * 0.30)
    if ink:
        cv.circle(x, y, r + grow, ink)
    else:
        cv.circle(x, y, r, ICE_DARK)
        cv.circle(x - r * 0.2, y - r * 0.2, r * 0.7, SLEET)


def ice_item(cv, x, y, size, grow=0.0, ink=None):
    rx, ry = size * 0.26, size * 0.40
    pts = [(x, y - ry), (x + rx, y), (x, y + ry), (x - rx, y)]
    if ink:
        cv.poly(pts, ink, grow)
    else:
        cv.poly(pts, ICE_DARK)
        k = 0.55
        cv.poly([(x, y - ry * k * 1.2), (x + rx * k, y - ry * 0.1),
                 (x, y + ry * k * 0.8), (x - rx * k, y - ry * 0.1)], ICE)


ITEM = {"rain": rain_item, "snow": snow_item, "sleet": sleet_item, "ice": ice_item}


def item_extent(kind, size):
    """Half the height an item covers, outline included."""
    return {"rain": 0.62, "snow": 0.52, "sleet": 0.34, "ice": 0.42}[kind] * size + 1.5


def precip(cv, kinds, columns, top, bottom, size, t, ow):
    """Falling precipitation: kinds[k] falls in a column at x columns[k],
    from top (hidden behind the cloud) to bottom.  Each column moves down one
    period over the loop; an item is shown only while it lies wholly above
    bottom, so no item is ever cut in half."""
    layer = Canvas(cv.w, cv.h)
    span = bottom - top
    period = size * 2.15
    phases = [0.0, 0.5, 0.25, 0.75, 0.12, 0.62]
    slant = 0.30 if ST["rain"] == "streak" else 0.0
    for k, kind in enumerate(kinds):
        cx = columns[k]
        ph = phases[k % len(phases)]
        ext = item_extent(kind, size)
        for j in range(-1, int(span / period) + 2):
            yy = top + (ph + t + j) * period
            if yy + ext > bottom or yy - ext < top:
                continue
            xx = cx - slant * (yy - top) * (1.0 if kind == "rain" else 0.4)
            if kind == "snow":
                xx += math.sin(TAU * (t + ph)) * size * 0.22
            twice(layer, ITEM[kind], ow, xx, yy, size)
    cv.paste(layer)


def swoosh(cv, x0, x1, y, rr, width, colour, grow=0.0, ink=None):
    """A wind line that runs right and curls up and back at its end."""
    pts = [(x0, y), (x1 - rr * 0.2, y)]
    cx, cy = x1 - rr * 0.2, y - rr
    for i in range(1, 15):
        a = math.pi / 2 - i * (1.35 * math.pi) / 14
        rad = rr * (1.0 - 0.25 * i / 14)
        pts.append((cx + math.cos(a) * rad, cy + math.sin(a) * rad))
    cv.stroke(pts, width + 2 * grow, ink or colour)


def fog_band(cv, x0, x1, y, th, colour, grow=0.0, ink=None):
    cv.rrect(x0 - grow, y - th / 2 - grow, x1 + grow, y + th / 2 + grow,
             th / 2 + grow, ink or colour)


# ---------------------------------------------------------------------------
# Compositions
# ---------------------------------------------------------------------------

def fit_box(W, H, amin, amax):
    """Largest centred box inside W x H whose aspect (w/h) is in [amin, amax]."""
    a = W / H
    if a > amax:
        h = H
        w = H * amax
    elif a < amin:
        w = W
        h = W / amin
    else:
        w, h = W, H
    return (W - w) / 2.0, (H - h) / 2.0, w, h


def fit(cv, amin, amax):
    """The box a composition draws in: the largest centred box of the canvas
    whose aspect is in [amin, amax], kept below the canvas's clear top rows.
    A box reaching into them moves down; where the rows left are fewer than
    its height, it is fitted into those rows, so the picture is drawn smaller
    and stands on the frame's bottom."""
    x, y, w, h = fit_box(cv.w, cv.h, amin, amax)
    if y < cv.top:
        if h <= cv.h - cv.top:
            y = float(cv.top)
        else:
            x, y, w, h = fit_box(cv.w, cv.h - cv.top, amin, amax)
            y += cv.top
    return x, y, w, h


def body(cv, night, cx, cy, R, t, ow):
    if night:
        twice(cv, moon, ow, cx, cy, R * 0.82)
    else:
        twice(cv, sun, ow, cx, cy, R, t)


def comp_clear(cv, night, t, ow):
    x, y, w, h = fit(cv, 1.0, 1.0)
    if night:
        R = w * 0.40
        twice(cv, moon, ow, x + w * 0.45, y + h * 0.52, R)
        twice(cv, star, ow, x + w * 0.80, y + h * 0.22, max(3.0, w * 0.08))
        twice(cv, star, ow, x + w * 0.84, y + h * 0.62, max(2.5, w * 0.06))
    else:
        twice(cv, sun, ow, x + w / 2, y + h / 2, w / 2 - ow, t)


def comp_partly(cv, night, t, ow, am=False):
    x, y, w, h = fit(cv, 1.0, 1.45)
    R = min(h * 0.40, w * 0.36)
    if am:
        # morning clouds moving off to the left, the sun taking over
        body(cv, False, x + w - R - ow, y + R + ow, R, t, ow)
        cw = min(w * 0.66, h * 0.62 / CLOUD_ASPECT)
        slide = -math.sin(TAU * t) * w * 0.03
        draw_cloud(cv, x + w * 0.02 + slide, y + h - cw * CLOUD_ASPECT, cw, WHITE_CLOUD, ow)
        return
    body(cv, night, x + R + ow, y + R + ow, R, t, ow)
    cw = min(w * 0.70, h * 0.62 / CLOUD_ASPECT)
    slide = math.sin(TAU * t) * w * 0.025
    draw_cloud(cv, x + w - cw - ow + slide - w * 0.025, y + h - cw * CLOUD_ASPECT - ow,
               cw, WHITE_CLOUD, ow)


def comp_mostly(cv, night, t, ow):
    x, y, w, h = fit(cv, 1.15, 1.6)
    R = min(h * 0.30, w * 0.22)
    body(cv, night, x + R + ow + w * 0.04, y + R + ow, R, t, ow)
    back_w = min(w * 0.62, h * 0.62 / CLOUD_ASPECT)
    slide = math.sin(TAU * t) * w * 0.02
    draw_cloud(cv, x + w - back_w - ow - slide, y + h * 0.06, back_w, GREY_CLOUD, ow)
    front_w = min(w * 0.78, h * 0.64 / CLOUD_ASPECT)
    draw_cloud(cv, x + w * 0.06 + slide, y + h - front_w * CLOUD_ASPECT - ow,
               front_w, WHITE_CLOUD, ow)


def comp_cloudy(cv, ow):
    x, y, w, h = fit(cv, 1.2, 1.7)
    back_w = min(w * 0.66, h * 0.62 / CLOUD_ASPECT)
    draw_cloud(cv, x + w - back_w - ow, y + ow, back_w, GREY_CLOUD, ow)
    front_w = min(w * 0.80, h * 0.66 / CLOUD_ASPECT)
    draw_cloud(cv, x + ow, y + h - front_w * CLOUD_ASPECT - ow, front_w, WHITE_CLOUD, ow)


def ice_bar_el(cv, x0, x1, y, th, grow=0.0, ink=None):
    """A glazed ledge with icicles hanging from it; th is the ledge height,
    the icicles reach 1.6 th further down."""
    n = max(3, int((x1 - x0) / (th * 2.6)))
    for i in range(n):
        u = x0 + (x1 - x0) * (i + 0.5) / n
        depth = th * (1.6 if i % 2 == 0 else 1.1)
        pts = [(u - th * 0.55, y + th * 0.5), (u + th * 0.55, y + th * 0.5),
               (u, y + th + depth)]
        cv.poly(pts, ink or ICE, grow)
    cv.rrect(x0 - grow, y - grow, x1 + grow, y + th + grow, th * 0.4 + grow,
             ink or ICE_DARK)
    if not ink:
        cv.rrect(x0 + 1, y + 1, x1 - 1, y + th * 0.55, th * 0.3, ICE)


def comp_precip(cv, t, ow, kinds, tone=WHITE_CLOUD, sun_peek=False, lightning=None,
                ice_bar=False):
    """A cloud at the top, precipitation falling below it; optionally a sun
    peeking out at the upper left, lightning under the cloud, or an icy
    ledge that the rain freezes on."""
    x, y, w, h = fit(cv, 0.5, 1.6 if sun_peek else 1.45)
    cloud_frac = 0.54 if kinds or lightning is not None else 1.0
    if ice_bar:
        cloud_frac = 0.48
    if sun_peek:
        # the sun sits up left, the cloud overlaps its lower right quarter;
        # the pair is centred in the box
        R = min(h * 0.23, w * 0.22)
        cy0 = y + R * 0.45
        if kinds or lightning is not None:
            cloud_frac = 0.60
        cw = min(w - 2 * ow - R * 1.2, (h * cloud_frac - R * 0.45) / CLOUD_ASPECT)
        group = R * 1.2 + cw
        sx = x + (w - group) / 2 + R + ow * 0.5
        cx0 = sx + R * 0.2
        twice(cv, sun, ow, sx, y + R + ow * 0.5, R, t)
    else:
        cw = min(w * 0.98 - ow, h * cloud_frac / CLOUD_ASPECT)
        cx0 = x + (w - cw) / 2
        cy0 = y + ow * 0.5
    cloud_bottom = cy0 + cw * CLOUD_ASPECT
    bottom = y + h - ow
    bar_h = 0
    if ice_bar:
        bar_h = max(3.5, h * 0.06)
        bottom -= bar_h * 2.6 + 1.5
    bolt_box = None
    if lightning is not None:
        bw_ = cw * 0.30
        bh_ = min(y + h - cloud_bottom + cw * 0.16 - ow, bw_ * 2.0)
        bx = cx0 + cw * (0.36 if kinds else 0.34)
        bolt_box = (bx, cloud_bottom - cw * 0.16, bw_, bh_)
    if kinds:
        size = max(6.0, min(cw * 0.14, 12.5, (bottom - cloud_bottom) * 0.5))
        if bolt_box:
            # keep the columns clear of the lightning in the middle
            n = len(kinds)
            spots = [0.16, 0.84] if n == 2 else [0.12, 0.26, 0.78, 0.92][:n]
        else:
            n = max(len(kinds), int(round(cw * 0.66 / (size * 1.3))))
            kinds = [kinds[k % len(kinds)] for k in range(n)]
            lo, hi = 0.17, 0.83
            spots = [lo + (hi - lo) * (k + 0.5) / n for k in range(n)]
        columns = [cx0 + cw * u for u in spots]
        precip(cv, kinds, columns, cloud_bottom - cw * 0.03, bottom, size, t, ow)
    if ice_bar:
        twice(cv, ice_bar_el, ow, cx0 + cw * 0.1, cx0 + cw * 0.9, bottom + 1.5, bar_h)
    if bolt_box:
        draw_bolt(cv, *bolt_box, lightning, ow)
    draw_cloud(cv, cx0, cy0, cw, tone, ow)


def comp_fog(cv, ow):
    x, y, w, h = fit(cv, 1.0, 1.7)
    n = 5 if h >= 50 else 4
    th = h / (n * 1.55)
    rows = [(0.10, 0.82), (0.00, 0.70), (0.18, 1.00), (0.04, 0.78), (0.24, 0.96)]
    for i in range(n):
        u0, u1 = rows[i]
        yy = y + th * 0.5 + ow + i * (h - th - 2 * ow) / (n - 1)
        colour = FOG_LIGHT if i % 2 == 0 else FOG_DARK
        twice(cv, fog_band, ow, x + ow + u0 * (w - 2 * ow), x + ow + u1 * (w - 2 * ow) - 0.01,
              yy, th, colour)


def comp_haze(cv, night, t, ow):
    x, y, w, h = fit(cv, 0.9, 1.5)
    R = min(w * 0.36, h * 0.40)
    bcx, bcy = x + w / 2, y + R + ow
    if night:
        twice(cv, moon, ow, bcx - R * 0.1, bcy + R * 0.1, R * 0.8)
    else:
        twice(cv, sun, ow, bcx, bcy, R, t)
    n = 3
    th = max(3.0, h * 0.11)
    shift = math.sin(TAU * t) * w * 0.04
    for i in range(n):
        yy = bcy + R * 0.15 + i * th * 1.6
        if yy + th / 2 > y + h - ow:
            yy = y + h - ow - th / 2 - (n - 1 - i) * th * 1.6
        u0, u1 = [(0.06, 0.80), (0.18, 0.96), (0.02, 0.74)][i]
        s = shift if i % 2 == 0 else -shift
        colour = HAZE if i % 2 == 0 else HAZE_DARK
        twice(cv, fog_band, ow, x + u0 * w + s, x + u1 * w + s, yy, th, colour)


def comp_wind(cv, t, ow, sunny=False, flakes=False, with_cloud=False):
    x, y, w, h = fit(cv, 1.25, 2.3)
    width = max(2.0, h * 0.075)
    rr = h * 0.13
    shift = math.sin(TAU * t) * w * 0.04
    left = x + ow + width
    if sunny:
        R = min(h * 0.36, w * 0.22)
        twice(cv, sun, ow, x + w - R - ow, y + R + ow, R, t)
        lines = [(0.28, 0.00, 0.42, WIND), (0.58, 0.08, 0.50, WIND_GREY),
                 (0.88, 0.00, 0.86, WIND)]
    elif with_cloud:
        lines = [(0.68, 0.22, 0.74, WIND), (0.90, 0.34, 0.92, WIND_GREY)]
    elif flakes:
        lines = [(0.26, 0.00, 0.58, WIND), (0.58, 0.14, 0.86, WIND_GREY),
                 (0.88, 0.02, 0.66, WIND)]
    else:
        lines = [(0.30, 0.00, 0.62, WIND), (0.58, 0.12, 0.86, WIND_GREY),
                 (0.86, 0.04, 0.70, WIND)]
    for i, (v, u0, u1, colour) in enumerate(lines):
        s = shift if i % 2 == 0 else -shift
        twice(cv, swoosh, ow, left + u0 * w + s, x + u1 * w + s, y + v * h + rr * 0.4,
              rr, width, colour)
    size = max(6.0, h * 0.17)
    if with_cloud:
        cw = min(w * 0.50, h * 0.60 / CLOUD_ASPECT)
        spots = [(0.56, 0.16), (0.74, 0.30), (0.92, 0.14), (0.88, 0.48),
                 (0.08, 0.80)]
        for u, v in spots:
            twice(cv, snow_item, ow, x + u * w, y + v * h, size)
        draw_cloud(cv, x + ow, y + ow, cw, GREY_CLOUD, ow)
    elif flakes:
        spots = [(0.74, 0.16), (0.92, 0.44), (0.80, 0.72), (0.96, 0.86),
                 (0.44, 0.42), (0.30, 0.72)]
        for u, v in spots:
            fx = min(x + u * w, x + w - size * 0.5 - ow)
            fy = min(y + v * h, y + h - size * 0.5 - ow)
            twice(cv, snow_item, ow, fx, fy, size)


def compose(name, W, H, t, style, top=0):
    global ST
    ST = STYLES[style]
    cv = Canvas(W, H, top)
    ow = outline_width(min(W, H))
    n = {"Thundersnow": "ThunderSnow", "Thunde2": "Thunder"}.get(name, name)
    # Steady precipitation falls from a grey overcast, showers from a white
    # cloud: in the regional set a snow and a snow-showers frame have the same
    # size, and the cloud is then what tells them apart.
    stream = {
        "Rain": dict(kinds=["rain"] * 4, tone=GREY_CLOUD),
        "Showers": dict(kinds=["rain"] * 3, tone=WHITE_CLOUD),
        "Snow": dict(kinds=["snow"] * 3, tone=GREY_CLOUD),
        "SnowShowers": dict(kinds=["snow", "snow"], tone=WHITE_CLOUD),
        "Sleet": dict(kinds=["sleet", "sleet", "sleet"], tone=GREY_CLOUD),
        "RainSnow": dict(kinds=["rain", "snow", "rain", "snow"], tone=GREY_CLOUD),
        "SnowToRain": dict(kinds=["snow", "snow", "rain", "rain"], tone=GREY_CLOUD),
        "Mix": dict(kinds=["snow", "rain", "sleet", "snow"], tone=GREY_CLOUD),
        "SleetRain": dict(kinds=["sleet", "rain", "sleet", "rain"], tone=GREY_CLOUD),
        "SleetSnow": dict(kinds=["sleet", "snow", "sleet", "snow"], tone=GREY_CLOUD),
        "SleetIce": dict(kinds=["sleet", "ice", "sleet", "ice"], tone=GREY_CLOUD),
        "SnowIce": dict(kinds=["snow", "ice", "snow", "ice"], tone=GREY_CLOUD),
        "FreezingRain": dict(kinds=["rain"] * 4, tone=GREY_CLOUD, ice_bar=True),
        "ScatShowers": dict(kinds=["rain"] * 3, tone=WHITE_CLOUD, sun_peek=True),
        "ScatSnowShowers": dict(kinds=["snow"] * 3, tone=WHITE_CLOUD, sun_peek=True),
        "ScatTStorms": dict(kinds=["rain", "rain"], tone=DARK_CLOUD, sun_peek=True,
                            lightning=True),
        "IsolatedTStorms": dict(kinds=None, tone=DARK_CLOUD, sun_peek=True,
                                lightning=True),
        "TStorm": dict(kinds=["rain", "rain"], tone=DARK_CLOUD, lightning=True),
        "Thunder": dict(kinds=None, tone=DARK_CLOUD, lightning=True),
        "ThunderSnow": dict(kinds=["snow", "snow"], tone=DARK_CLOUD, lightning=True),
    }
    if n in stream:
        kw = dict(stream[n])
        if kw.get("lightning"):
            kw["lightning"] = bolt_state(t)
        else:
            kw["lightning"] = None
        comp_precip(cv, t, ow, **kw)
    elif n in ("Clear1", "Clear0"):
        comp_clear(cv, n.endswith("0"), t, ow)
    elif n in ("PartlyCloudy1", "PartlyCloudy0"):
        comp_partly(cv, n.endswith("0"), t, ow)
    elif n == "AMClouds":
        comp_partly(cv, False, t, ow, am=True)
    elif n in ("MostlyCloudy1", "MostlyCloudy0"):
        comp_mostly(cv, n.endswith("0"), t, ow)
    elif n == "Cloudy":
        comp_cloudy(cv, ow)
    elif n == "Fog":
        comp_fog(cv, ow)
    elif n in ("Haze1", "Haze0"):
        comp_haze(cv, n.endswith("0"), t, ow)
    elif n == "Windy":
        comp_wind(cv, t, ow)
    elif n == "WindySunny":
        comp_wind(cv, t, ow, sunny=True)
    elif n == "BlowSnow":
        comp_wind(cv, t, ow, flakes=True)
    elif n == "WindySnow":
        comp_wind(cv, t, ow, flakes=True, with_cloud=True)
    else:
        raise ValueError("no drawing for " + name)
    img = cv.finish()
    if ST["mirror"]:
        img = img.transpose(Image.Transpose.FLIP_LEFT_RIGHT)
    return img


def render(name, animated, W, H, style, top=0):
    """The picture's strip.  Where any frame of it would ink one of the top
    rows to keep clear, every frame is drawn again below them, so that the
    picture keeps one size through its loop; a picture already clear of them
    stays as it is drawn."""
    frames = FRAMES if animated else 1

    def strip_below(rows):
        strip = Image.new("RGBA", (W * frames, H), (0, 0, 0, 0))
        for f in range(frames):
            strip.paste(compose(name, W, H, f / FRAMES, style, rows), (f * W, 0))
        return strip

    strip = strip_below(0)
    ink = strip.getchannel("A").getbbox()
    if top > 0 and ink is not None and ink[1] < top:
        strip = strip_below(top)
    return strip


def save_png(img, path):
    """Writes a PNG with no metadata, so equal pixels give equal bytes."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    img.save(tmp, format="PNG", optimize=False, compress_level=9)
    os.replace(tmp, path)


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    root = argv[1] if len(argv) > 1 else os.path.join(here, "..", "..", "assets", "icons")
    root = os.path.normpath(root)
    count = 0
    for folder, name, animated, W, H, style, top in icon_jobs():
        img = render(name, animated, W, H, style, top)
        save_png(img, os.path.join(root, folder, name + ".png"))
        count += 1
    digest = 0
    for folder, name, *_ in icon_jobs():
        with open(os.path.join(root, folder, name + ".png"), "rb") as fh:
            digest = zlib.crc32(fh.read(), digest)
    print("wrote %d icons under %s (crc32 %08x)" % (count, root, digest))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
