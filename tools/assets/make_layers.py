#!/usr/bin/python3
"""Draws Zephra's screen layers and moon pictures.

    /usr/bin/python3 tools/assets/make_layers.py [ASSETS_DIR]

ASSETS_DIR defaults to assets/ beside this tools/ folder; the pictures go to
ASSETS_DIR/layers/<Name>.png (archive entries "Layers/<Name>") and
ASSETS_DIR/almanac/<Name>.png ("Almanac/<Name>").  Everything is drawn here
from rectangles, gradients and polygons; text that a picture carries (radar
captions, notices) is drawn with Zephra's own bitmap fonts, built in memory
by make_fonts.py, with the same outline and shadow that the screens give to
text.  The output is deterministic (no randomness without a fixed seed).

Where the screens put each picture (640x480 screen pixels), and so its size:

| picture                  | size    | drawn at   | notes                                   |
|--------------------------|---------|------------|-----------------------------------------|
| backgroundgradient       | 640x464 | (0,16)     | full-screen background; the title box   |
|                          |         |            | covers it down to y 90                  |
| banner                   | 640x52  | (0,30)     | stripe behind the two title lines       |
| bluebox                  | 536x309 | (52,90)    | behind the 508x281 text box at (70,108) |
|                          |         |            | (18 px margin), down to the line at 399 |
| noaalogo                 | 36x36   | (368,54) / | weather-service emblem between the     |
|                          |         | (356,39)   | title and the clock                     |
| efbox                    | 170x292 | (38+194i,  | extended-forecast day box: day name at  |
|                          |         |  100)      | (62,3), values down to y 285            |
| almgradient              | 640x99  | (0,90)     | sun-times area above the grey box (189) |
| tcfgradient              | 640x289 | (0,111)    | tiled 1x2 and scrolled; wraps by 289 px,|
|                          |         |            | so its top and bottom rows meet         |
| tcfunavail               | 290x288 | (317,111)  | panel behind "Travel Data" ... (x 365)  |
| RadarBannerCurrent/Local | 640x76  | (0,0)      | over the radar map; carries its caption |
|                          |         |            | (the code draws none); the custom logo  |
|                          |         |            | sits at (34,20) / (57,25)               |
| RadarUnavailable         | 368x204 | (136,138)  | the whole notice, centred on the screen |
| 1990* and dated banners  |         |            | older looks of the same pictures        |
| Almanac/New ... Last     | 102x84  | (71+129k,  | moon centred on x 122+129k above the    |
|                          |         |  265)      | phase date at y 354                     |
"""

import math
import os
import random
import sys

from PIL import Image, ImageChops, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import bitmapfont as bf  # noqa: E402
import make_fonts  # noqa: E402

TITLE_BOX = (28, 10, 87)
TEXT = (215, 215, 215, 255)
TITLE = (205, 185, 0, 255)
OUTLINE = (20, 20, 20)

SS = 4  # supersampling for shapes drawn smooth and then reduced


# --------------------------------------------------------------------------
# Helpers

_fonts = {}


def font(name):
    """One of Zephra's fonts, built in memory exactly as make_fonts.py writes it."""
    if name not in _fonts:
        recipe = next(s for s in make_fonts.FONTS if s.name == name)
        built = make_fonts.build(recipe)
        _fonts[name] = bf.LoadedFont(built.picture, built.table_bytes())
    return _fonts[name]


def lerp(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def banded(t, bands):
    """t in 0..1 quantised to a number of flat bands, as the gradients of
    the era's character generators showed them."""
    return min(bands - 1, int(t * bands)) / float(bands - 1)


def vgradient(size, stops, bands=None, alpha=255):
    """A vertical gradient through colour stops [(t, rgb), ...]."""
    w, h = size
    img = Image.new("RGBA", size)
    px = img.load()
    for y in range(h):
        t = y / float(max(1, h - 1))
        if bands:
            t = banded(t, bands)
        c = _stop_color(stops, t)
        for x in range(w):
            px[x, y] = c + (alpha,)
    return img


def _stop_color(stops, t):
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        if t <= t1:
            return lerp(c0, c1, (t - t0) / float(t1 - t0) if t1 > t0 else 0)
    return tuple(stops[-1][1])


def frame(img, box, light, dark, width=1):
    """A raised frame: light top and left edges, dark bottom and right."""
    d = ImageDraw.Draw(img)
    x0, y0, x1, y1 = box
    for i in range(width):
        d.line([(x0 + i, y1 - i), (x0 + i, y0 + i), (x1 - i, y0 + i)], fill=light)
        d.line([(x0 + i + 1, y1 - i), (x1 - i, y1 - i), (x1 - i, y0 + i + 1)], fill=dark)


def rect(img, box, color):
    ImageDraw.Draw(img).rectangle(box, fill=color)


def text(img, font_name, s, pos, spacing=0.0, color=TEXT, title_shadow=False):
    font(font_name).draw(img, s, pos, spacing, color, title_shadow)


def text_width(font_name, s, spacing=0.0):
    return font(font_name).measure(s, spacing)[0]


def centered_text(img, font_name, s, cx, y, spacing=0.0, color=TEXT, title_shadow=False):
    w = text_width(font_name, s, spacing)
    text(img, font_name, s, (int(cx - w // 2), y), spacing, color, title_shadow)


def smooth_shape(size, draw_fn):
    """An "L" mask drawn at SS times the size by draw_fn(draw, ss) and reduced."""
    w, h = size
    big = Image.new("L", (w * SS, h * SS), 0)
    draw_fn(ImageDraw.Draw(big), SS)
    return big.resize(size, Image.BOX)


def fill_mask(img, mask, color):
    layer = Image.new("RGBA", img.size, color + (255,) if len(color) == 3 else color)
    img.paste(layer, (0, 0), mask)


# --------------------------------------------------------------------------
# Screen backgrounds

def background_gradient(old=False):
    """640x464 at (0,16); rows 74..383 show between the title box and the
    lower display line."""
    if old:
        stops = [(0.0, (20, 12, 70)), (0.16, (30, 20, 104)), (1.0, (88, 40, 120))]
        return vgradient((640, 464), stops, bands=28)
    stops = [(0.0, (24, 12, 80)), (0.16, (44, 26, 116)), (0.6, (78, 44, 146)),
             (1.0, (104, 58, 160))]
    return vgradient((640, 464), stops, bands=40)


def banner(old=False):
    """The stripe behind the titles at (0,30): a band that runs in from the
    left edge under the logo and the titles and ends in a slant before the
    clock (x 410)."""
    w, h = 640, 52
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    end = 356 if not old else 340
    slant = 26
    if old:
        body = vgradient((w, h), [(0.0, (70, 30, 150)), (1.0, (40, 18, 110))], bands=10)
    else:
        body = vgradient((w, h), [(0.0, (96, 64, 186)), (0.45, (66, 40, 150)),
                                  (1.0, (44, 24, 124))], bands=13)
    mask = smooth_shape((w, h), lambda d, s: d.polygon(
        [(0, 0), ((end + slant) * s, 0), (end * s, h * s), (0, h * s)], fill=255))
    mask = mask.point(lambda v: 255 if v >= 128 else 0)
    img.paste(body, (0, 0), mask)
    d = ImageDraw.Draw(img)
    # Light rule along the top edge and a dark one along the bottom.
    top_col = (150, 130, 230, 255) if not old else (120, 90, 200, 255)
    d.line([(0, 0), (end + slant - 1, 0)], fill=top_col)
    d.line([(0, 1), (end + slant - 2, 1)], fill=(120, 96, 210, 255) if not old else top_col)
    d.line([(0, h - 1), (end, h - 1)], fill=(16, 8, 60, 255))
    # A second, thinner stripe parallel to the slant.
    gap = 10
    stripe = smooth_shape((w, h), lambda d2, s: d2.polygon(
        [((end + slant + gap) * s, 0), ((end + slant + gap + 12) * s, 0),
         ((end + gap + 12) * s, h * s), ((end + gap) * s, h * s)], fill=255))
    stripe = stripe.point(lambda v: 255 if v >= 128 else 0)
    img.paste(body, (0, 0), stripe)
    return img


def blue_box(old=False):
    """536x309 at (52,90): the box behind the data screens' text."""
    w, h = 536, 309
    if old:
        img = vgradient((w, h), [(0.0, (30, 44, 150)), (1.0, (30, 44, 150))])
        frame(img, (0, 0, w - 1, h - 1), (110, 130, 230, 255), (10, 14, 60, 255), 3)
        return img
    img = vgradient((w, h), [(0.0, (44, 66, 168)), (0.5, (38, 56, 150)), (1.0, (30, 44, 128))],
                    bands=30)
    frame(img, (0, 0, w - 1, h - 1), (120, 140, 228, 255), (14, 18, 66, 255), 2)
    frame(img, (2, 2, w - 3, h - 3), (82, 102, 200, 255), (22, 30, 96, 255), 1)
    return img


def alm_gradient():
    """640x99 at (0,90): behind the weekday names (y 92..112) and the
    sunrise and sunset lines (y 122..178); the grey box follows at y 189."""
    w, h = 640, 99
    img = vgradient((w, h), [(0.0, (46, 30, 124)), (0.5, (62, 42, 150)), (1.0, (40, 60, 150))],
                    bands=18)
    d = ImageDraw.Draw(img)
    d.line([(0, h - 2), (w, h - 2)], fill=(110, 120, 210, 255))
    d.line([(0, h - 1), (w, h - 1)], fill=(16, 16, 40, 255))
    return img


def tcf_gradient():
    """640x289, tiled twice downwards and scrolled: a wave of colour whose
    top row continues the bottom row (one whole period over 289 rows)."""
    w, h = 640, 289
    img = Image.new("RGBA", (w, h))
    px = img.load()
    dark = (34, 20, 104)
    light = (86, 54, 168)
    bands = 36
    for y in range(h):
        t = (1 - math.cos(2 * math.pi * y / h)) / 2  # 0 at the edges, 1 mid-way
        t = round(t * (bands / 2)) / (bands / 2)
        c = lerp(dark, light, t)
        for x in range(w):
            px[x, y] = c + (255,)
    return img


def tcf_unavail():
    """290x288 at (317,111): the panel behind "Travel Data", "Temporarily"
    and "Unavailable" (title font, x 365, y 169 / 233 / 297)."""
    w, h = 290, 288
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    body = vgradient((w, h - 40), [(0.0, (48, 70, 172)), (1.0, (30, 42, 124))], bands=22)
    img.paste(body, (0, 20))
    frame(img, (0, 20, w - 1, h - 21), (120, 140, 228, 255), (14, 18, 66, 255), 2)
    # A small suitcase drawn in the upper left corner of the panel.
    case = smooth_shape((w, h), lambda d, s: (
        d.rounded_rectangle((14 * s, 46 * s, 40 * s, 66 * s), radius=3 * s, fill=255),
        d.rectangle((22 * s, 41 * s, 32 * s, 44 * s), fill=255),
        d.rectangle((20 * s, 41 * s, 22 * s, 47 * s), fill=255),
        d.rectangle((32 * s, 41 * s, 34 * s, 47 * s), fill=255)))
    shadow = Image.new("L", (w, h), 0)
    shadow.paste(case, (2, 2))
    fill_mask(img, shadow, (20, 20, 20))
    fill_mask(img, case, (205, 185, 0))
    return img


def ef_box():
    """170x292 at (38+194i, 100): the extended-forecast day box.  The day name
    (yellow, y 3) sits in a header band; the icon below it; the condition
    text at y 140 and 180, the "Lo"/"Hi" labels at 213 and the values at 248
    (their capitals end by y 285)."""
    w, h = 170, 292
    img = vgradient((w, h), [(0.0, (46, 68, 170)), (0.55, (38, 56, 150)), (1.0, (30, 44, 128))],
                    bands=26)
    head = vgradient((w, 38), [(0.0, (36, 22, 110)), (1.0, (24, 12, 84))], bands=6)
    img.paste(head, (0, 0))
    d = ImageDraw.Draw(img)
    d.line([(2, 38), (w - 3, 38)], fill=(120, 140, 228, 255))
    # Divider above the temperatures.
    d.line([(10, 216), (w - 11, 216)], fill=(18, 24, 80, 255))
    d.line([(10, 217), (w - 11, 217)], fill=(96, 116, 210, 255))
    frame(img, (0, 0, w - 1, h - 1), (120, 140, 228, 255), (14, 18, 66, 255), 2)
    return img


def noaa_logo():
    """36x36: a round weather-service emblem of our own: a white-ringed disc,
    deep blue sky over a light-blue sea, a white gull in the sky."""
    size = 36

    def disc(d, ss):
        d.ellipse((0, 0, size * ss - 1, size * ss - 1), fill=255)

    def sky(d, ss):
        d.ellipse((3 * ss, 3 * ss, (size - 3) * ss - 1, (size - 3) * ss - 1), fill=255)

    def sea(d, ss):
        pts = []
        for i in range(0, 33):
            x = (2 + i) * ss
            y = (22 + 2.2 * math.sin(i / 32.0 * 2 * math.pi * 1.5)) * ss
            pts.append((x, y))
        pts += [(34 * ss, 36 * ss), (2 * ss, 36 * ss)]
        d.polygon(pts, fill=255)

    def gull(d, ss):
        d.line([(9 * ss, 14 * ss), (13 * ss, 11 * ss), (18 * ss, 15 * ss),
                (23 * ss, 11 * ss), (27 * ss, 14 * ss)], fill=255, width=int(2.4 * ss))

    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    outer = smooth_shape((size, size), disc)
    inner = smooth_shape((size, size), sky)
    fill_mask(img, outer, (236, 236, 236))
    fill_mask(img, inner, (24, 44, 140))
    sea_m = smooth_shape((size, size), sea)
    sea_m = Image.composite(sea_m, Image.new("L", (size, size), 0), inner)
    fill_mask(img, sea_m, (70, 150, 220))
    fill_mask(img, smooth_shape((size, size), gull), (245, 245, 245))
    # A dark rim so the emblem stands off the title box.
    rim = smooth_shape((size, size), lambda d, ss: d.ellipse(
        (0, 0, size * ss - 1, size * ss - 1), outline=255, width=int(1.2 * ss)))
    fill_mask(img, rim, (20, 20, 20))
    # Make the corners fully transparent where the disc is not.
    alpha = img.getchannel("A")
    img.putalpha(Image.composite(alpha, Image.new("L", (size, size), 0), outer))
    return img


# --------------------------------------------------------------------------
# Radar pictures

def radar_banner(caption, style):
    """640x76 at (0,0) over the radar map.  The station logo, if any, sits at
    (34,20) (current) or (57,25) (local), up to 115x85, so the caption starts
    at x 176."""
    w, h = 640, 76
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    if style == "modern":
        body = vgradient((w, h - 10), [(0.0, (28, 10, 87)), (1.0, (58, 32, 138))], bands=14)
        img.paste(body, (0, 0))
        stripe = vgradient((w, 6), [(0.0, (150, 130, 230)), (1.0, (96, 64, 186))])
        img.paste(stripe, (0, h - 10))
        rect(img, (0, h - 4, w - 1, h - 4), (16, 8, 60, 255))
    elif style == "0490":
        body = vgradient((w, h - 12), [(0.0, (18, 30, 110)), (1.0, (30, 50, 150))], bands=8)
        img.paste(body, (0, 0))
        rect(img, (0, h - 12, w - 1, h - 9), (200, 200, 200, 255))
    elif style == "0790":
        body = vgradient((w, h - 8), [(0.0, (50, 16, 100)), (1.0, (90, 40, 150))], bands=10)
        img.paste(body, (0, 0))
        rect(img, (0, h - 8, w - 1, h - 6), (205, 185, 0, 255))
    else:  # "0990" and "1192": a shorter plate with a slanted end
        plate = vgradient((w, h - 8), [(0.0, (28, 10, 87)), (1.0, (44, 62, 150))], bands=12)
        mask = smooth_shape((w, h), lambda d, s: d.polygon(
            [(0, 0), (w * s, 0), (w * s, (h - 8) * s), (0, (h - 8) * s)], fill=255))
        img.paste(plate, (0, 0), mask.crop((0, 0, w, h - 8)))
        rect(img, (0, h - 8, w - 1, h - 7), (120, 140, 228, 255))
    color = TITLE if style != "0990" else TEXT
    text(img, "tarnixlargee", caption, (176, 16), 0.5, color, title_shadow=True)
    if style in ("modern", "1192"):
        radar_emblem(img, (584, 33), 24)
    return img


def radar_emblem(img, centre, radius):
    """Range rings with a sweep wedge, at the right end of a radar banner."""
    cx, cy = centre
    size = img.size

    def rings(d, s):
        for k in (1.0, 0.66, 0.33):
            r = radius * k
            d.ellipse(((cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s), outline=255,
                      width=int(1.6 * s))
        d.line(((cx - radius) * s, cy * s, (cx + radius) * s, cy * s), fill=255, width=int(1.2 * s))
        d.line((cx * s, (cy - radius) * s, cx * s, (cy + radius) * s), fill=255, width=int(1.2 * s))

    def wedge(d, s):
        r = radius
        d.pieslice(((cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s), 300, 345, fill=255)

    shadow = smooth_shape(size, rings)
    sh = Image.new("L", size, 0)
    sh.paste(shadow, (2, 2))
    fill_mask(img, sh, OUTLINE)
    fill_mask(img, smooth_shape(size, wedge), (205, 185, 0))
    fill_mask(img, shadow, (150, 170, 240))


def radar_unavailable():
    """368x204 at (136,138): the whole notice that radar data is missing."""
    w, h = 368, 204
    img = vgradient((w, h), [(0.0, (48, 70, 172)), (1.0, (30, 42, 124))], bands=24)
    frame(img, (0, 0, w - 1, h - 1), (120, 140, 228, 255), (14, 18, 66, 255), 3)
    frame(img, (3, 3, w - 4, h - 4), (22, 30, 96, 255), (82, 102, 200, 255), 1)
    centered_text(img, "tarnixp", "Radar Data", w // 2, 34, 1.2, TITLE, True)
    centered_text(img, "tarnixp", "Temporarily", w // 2, 84, 1.2, TEXT)
    centered_text(img, "tarnixp", "Unavailable", w // 2, 124, 1.2, TEXT)
    return img


# --------------------------------------------------------------------------
# Moon pictures

MOON_W, MOON_H = 102, 84
MOON_R = 38  # radius of the disc


def moon(phase):
    """The moon for one phase: New (dark disc with a faint rim), First (right
    half lit), Full, Last (left half lit).  Same grey surface and craters on
    all four, from a fixed seed."""
    ss = SS
    W, H = MOON_W * ss, MOON_H * ss
    cx, cy, r = W / 2.0, H / 2.0, MOON_R * ss
    rnd = random.Random(1992)
    surface = Image.new("RGB", (W, H), (224, 220, 198))
    d = ImageDraw.Draw(surface)
    # Maria: irregular darker patches, placed roughly where the near side
    # shows its seas (upper left, upper right, a long one on the left).
    for (ox, oy, rr) in [(-0.30, -0.34, 0.26), (0.16, -0.40, 0.17), (0.30, -0.05, 0.2),
                         (-0.52, 0.08, 0.22), (-0.05, 0.02, 0.15), (0.10, 0.42, 0.12)]:
        pts = []
        n = 14
        for i in range(n):
            a = 2 * math.pi * i / n
            k = rr * rnd.uniform(0.75, 1.2)
            pts.append((cx + (ox + math.cos(a) * k) * r, cy + (oy + math.sin(a) * k * 0.85) * r))
        d.polygon(pts, fill=(184, 180, 162))
    # Craters: small pale spots with a darker lower-right rim.
    for _ in range(11):
        a = rnd.uniform(0, 2 * math.pi)
        dist = rnd.uniform(0.15, 0.85) * r
        rr = rnd.uniform(0.03, 0.07) * r
        x, y = cx + math.cos(a) * dist, cy + math.sin(a) * dist
        d.ellipse((x - rr + ss, y - rr + ss, x + rr + ss, y + rr + ss), fill=(160, 156, 140))
        d.ellipse((x - rr, y - rr, x + rr, y + rr), fill=(214, 210, 190))
    # Darken towards the limb.
    shade = Image.new("L", (W, H), 0)
    sp = shade.load()
    for y in range(H):
        for x in range(W):
            q = ((x - cx) ** 2 + (y - cy) ** 2) / (r * r)
            sp[x, y] = int(255 * (0.78 + 0.22 * math.sqrt(max(0.0, 1 - q)))) if q < 1 else 0
    surface = ImageChops.multiply(surface, Image.merge("RGB", (shade, shade, shade)))
    disc = Image.new("L", (W, H), 0)
    ImageDraw.Draw(disc).ellipse((cx - r, cy - r, cx + r, cy + r), fill=255)
    # Lit part.
    lit = Image.new("L", (W, H), 0)
    ld = ImageDraw.Draw(lit)
    if phase == "Full":
        ld.ellipse((cx - r, cy - r, cx + r, cy + r), fill=255)
    elif phase == "First":
        ld.rectangle((cx, 0, W, H), fill=255)
    elif phase == "Last":
        ld.rectangle((0, 0, cx, H), fill=255)
    dark_surface = Image.eval(surface, lambda v: int(v * 0.22))
    body = Image.composite(surface, dark_surface, lit)
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    img.paste(body, (0, 0), disc)
    # Rim: a thin pale ring so the dark limb shows against the grey box.
    rim = Image.new("L", (W, H), 0)
    ImageDraw.Draw(rim).ellipse((cx - r, cy - r, cx + r, cy + r), outline=255, width=int(1.2 * ss))
    rim_col = (120, 120, 140, 255) if phase != "Full" else (240, 236, 214, 255)
    img.paste(Image.new("RGBA", (W, H), rim_col), (0, 0), rim)
    img = img.resize((MOON_W, MOON_H), Image.LANCZOS)
    # Drop shadow to the lower right, as the text has.
    out = Image.new("RGBA", (MOON_W, MOON_H), (0, 0, 0, 0))
    shadow = Image.new("RGBA", (MOON_W, MOON_H), (20, 20, 20, 0))
    shadow.putalpha(img.getchannel("A").point(lambda v: int(v * 0.8)))
    out.alpha_composite(shadow, (3, 3))
    out.alpha_composite(img)
    return out


# --------------------------------------------------------------------------

def pictures():
    return {
        "layers/1990-91backgroundgradient": background_gradient(old=True),
        "layers/1990bluebox": blue_box(old=True),
        "layers/1990ccbanner": banner(old=True),
        "layers/almgradient": alm_gradient(),
        "layers/backgroundgradient": background_gradient(),
        "layers/banner": banner(),
        "layers/bluebox": blue_box(),
        "layers/efbox": ef_box(),
        "layers/noaalogo": noaa_logo(),
        "layers/RadarBannerCurrent": radar_banner("Current Radar", "modern"),
        "layers/RadarBannerCurrent0490": radar_banner("Current Radar", "0490"),
        "layers/RadarBannerCurrent0790": radar_banner("Current Radar", "0790"),
        "layers/RadarBannerCurrent0990": radar_banner("Current Radar", "0990"),
        "layers/RadarBannerLocal": radar_banner("Local Radar", "modern"),
        "layers/RadarBannerLocal1192": radar_banner("Local Radar", "1192"),
        "layers/RadarUnavailable": radar_unavailable(),
        "layers/tcfgradient": tcf_gradient(),
        "layers/tcfunavail": tcf_unavail(),
        "almanac/First": moon("First"),
        "almanac/Full": moon("Full"),
        "almanac/Last": moon("Last"),
        "almanac/New": moon("New"),
    }


def write_pictures(pictures, name_width):
    """Saves each picture as <root>/<name>.png, root being the first command
    line argument or else the repository's assets folder, and prints its name
    (padded to name_width) and size.  make_gui.py writes its pictures with it
    too."""
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "assets")
    root = os.path.normpath(root)
    for rel, img in pictures.items():
        path = os.path.join(root, rel + ".png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        img.save(path, optimize=True)
        print("%-*s %dx%d" % (name_width, rel, img.width, img.height))


def main():
    write_pictures(pictures(), 40)


if __name__ == "__main__":
    main()
