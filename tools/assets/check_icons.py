#!/usr/bin/python3
"""Checks the form of the weather icon pictures.

    /usr/bin/python3 tools/assets/check_icons.py [ICON_ROOT]

ICON_ROOT defaults to assets/icons.  For every icon name of the archive's
four current-conditions folders, the extended-forecast folder and the
regional folder this checks that:

  * the picture exists as ICON_ROOT/<folder>/<Name>.png, is a PNG with 8-bit
    RGBA pixels (colour type 6), and no other file lies in those folders;
  * an animated picture is a strip of 7 equal frames (width divisible by 7)
    whose frames are not all the same; a still picture is one frame;
  * every frame fits where the screens draw it: the current-conditions icon
    between the condition line and the wind line of the left column, the
    extended-forecast icon inside its 170 px day box above the condition
    text, the regional icon within the 75 px the map reserves for it and
    less than 66 px tall;
  * no frame inks the rows that the text above it inks: a current-conditions
    picture starts at y 178 or lower, under a condition of one line (y 140,
    inked down to y 176), and a regional picture 16 px or more below its
    anchor, under the city name centred on it (inked down to 14 px below);
  * every frame shows something and keeps a transparent background (its
    corners are clear);
  * no two pictures of one folder are the same (a screen would show one
    weather for another);
  * when the generator make_icons.py lies beside this script, the pictures
    hold exactly the pixels it draws now (so the committed pictures are not
    stale).

Prints one line per fault and exits with 1 when there is any, else 0.
"""

import os
import struct
import sys

from PIL import Image

sys.dont_write_bytecode = True

FRAMES = 7

# Which pictures exist and which of them play as strips, as the screens use
# them.  Kept here on purpose, separate from the generator's tables.
CC_ANIMATED = {"Clear1", "FreezingRain", "Haze1", "Mix", "MostlyCloudy1",
               "PartlyCloudy1", "Rain", "RainSnow", "Showers", "SleetIce",
               "SleetRain", "SnowIce", "TStorm"}
CC_CORNER = {
    "BlowSnow": (120, 190), "Clear0": (144, 164), "Clear1": (143, 166),
    "Cloudy": (135, 168), "Fog": (135, 168), "FreezingRain": (129, 161),
    "Haze0": (143, 177), "Haze1": (126, 168), "Mix": (128, 168),
    "MostlyCloudy0": (125, 177), "MostlyCloudy1": (109, 168),
    "PartlyCloudy0": (143, 177), "PartlyCloudy1": (126, 168),
    "Rain": (139, 165), "RainSnow": (120, 165), "Showers": (129, 180),
    "Sleet": (154, 161), "SleetIce": (112, 161), "SleetRain": (120, 165),
    "SleetSnow": (124, 174), "Snow": (122, 174), "SnowIce": (111, 174),
    "SnowShowers": (141, 174), "TStorm": (120, 165), "Thunder": (120, 165),
    "Thundersnow": (122, 171), "WindySnow": (119, 187),
}
CC_BASE = ["BlowSnow", "Clear0", "Clear1", "Cloudy", "Fog", "FreezingRain",
           "Haze0", "Haze1", "Mix", "MostlyCloudy0", "MostlyCloudy1",
           "PartlyCloudy0", "PartlyCloudy1", "Rain", "RainSnow", "Showers",
           "Sleet", "SleetIce", "SleetRain", "SleetSnow", "Snow", "SnowIce",
           "SnowShowers", "Thunder", "Thundersnow", "TStorm", "WindySnow"]
CC_SPELLING = {
    "": {},
    "0491": {"Thundersnow": "ThunderSnow"},
    "0591": {},
    "0791": {"Thundersnow": "ThunderSnow", "Thunder": "Thunde2"},
}
# The left column of the current-conditions screen: right of the blue box's
# edge, left of the right-hand labels (x 338), below the first condition line
# (y 140, about 20 px tall) and above the wind line (y 302).
CC_AREA = (60, 160, 338, 302)
# The first row a current-conditions picture may ink: one clear row under a
# condition of one line.
CC_PICTURE_TOP = 178

EF_OFFSET = {
    "AMClouds": (27, 50), "BlowSnow": (40, 67), "Clear1": (45, 50),
    "Cloudy": (38, 49), "Fog": (42, 58), "FreezingRain": (34, 45),
    "IsolatedTStorms": (27, 50), "Mix": (34, 53), "MostlyCloudy1": (13, 50),
    "PartlyCloudy1": (30, 50), "Rain": (40, 50), "RainSnow": (23, 50),
    "ScatShowers": (13, 50), "ScatSnowShowers": (13, 50),
    "ScatTStorms": (13, 50), "Showers": (33, 59), "Sleet": (59, 50),
    "Snow": (26, 54), "SnowShowers": (43, 54), "SnowToRain": (26, 54),
    "TStorm": (23, 50), "Windy": (40, 67),
}
EF_STILL = {"BlowSnow", "Cloudy", "Fog", "Sleet", "Snow", "SnowShowers", "Windy"}
EF_BOX = (0, 35, 170, 140)  # inside the day box, between day name and text

RG_NAMES = ["BlowSnow", "Clear0", "Clear1", "Cloudy", "Fog", "FreezingRain",
            "Haze0", "Haze1", "IsolatedTStorms", "Mix", "MostlyCloudy0",
            "MostlyCloudy1", "PartlyCloudy0", "PartlyCloudy1", "Rain",
            "RainSnow", "ScatShowers", "ScatSnowShowers", "ScatTStorms",
            "Showers", "Sleet", "SleetIce", "SleetRain", "SleetSnow", "Snow",
            "SnowIce", "SnowShowers", "Thunder", "ThunderSnow", "TStorm",
            "Windy", "WindySnow", "WindySunny"]
RG_ANIMATED = {"Clear1", "FreezingRain", "IsolatedTStorms", "Mix",
               "MostlyCloudy1", "PartlyCloudy1", "Rain", "RainSnow",
               "ScatShowers", "ScatSnowShowers", "ScatTStorms", "Showers",
               "Sleet", "SleetIce", "SleetRain", "SleetSnow", "SnowIce",
               "TStorm", "WindySunny"}
RG_MAX_W, RG_MAX_H = 75, 65
# Where a regional picture's frame starts below the anchor, and the first row
# below the anchor it may ink: one clear row under the city name.
RG_OFFSET_Y = {"Fog": 7, "Windy": 12}
RG_DEFAULT_OFFSET_Y = 6
RG_PICTURE_TOP = 16


def expected():
    """(folder, name, animated, area check, area, clear top rows) for every
    picture."""
    out = []
    for sub, spell in CC_SPELLING.items():
        folder = "CurrentConditionsIcons" + ("/" + sub if sub else "")
        for base in CC_BASE:
            name = spell.get(base, base)
            x, y = CC_CORNER[base]

            def fits(fw, fh, x=x, y=y):
                x0, y0, x1, y1 = CC_AREA
                return x >= x0 and y >= y0 and x + fw <= x1 and y + fh <= y1
            out.append((folder, name, base in CC_ANIMATED, fits,
                        "the left column %s from (%d,%d)" % (CC_AREA, x, y),
                        max(0, CC_PICTURE_TOP - y)))
    for name, (ox, oy) in sorted(EF_OFFSET.items()):
        def fits(fw, fh, ox=ox, oy=oy):
            x0, y0, x1, y1 = EF_BOX
            return ox >= x0 and oy >= y0 and ox + fw <= x1 and oy + fh <= y1
        out.append(("ExtendedIcons/9209", name, name not in EF_STILL, fits,
                    "the day box %s from (%d,%d)" % (EF_BOX, ox, oy), 0))
    for name in RG_NAMES:
        oy = RG_OFFSET_Y.get(name, RG_DEFAULT_OFFSET_Y)
        out.append(("RegionalIcons/9209", name, name in RG_ANIMATED,
                    lambda fw, fh: fw <= RG_MAX_W and fh <= RG_MAX_H,
                    "%dx%d" % (RG_MAX_W, RG_MAX_H), max(0, RG_PICTURE_TOP - oy)))
    return out


def png_header(path):
    """(width, height, bit depth, colour type) from the PNG's IHDR, or None."""
    with open(path, "rb") as fh:
        head = fh.read(33)
    if len(head) < 33 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    w, h, depth, ctype = struct.unpack(">IIBB", head[16:26])
    return w, h, depth, ctype


def check_picture(root, folder, name, animated, fits, area, clear, faults):
    path = os.path.join(root, folder, name + ".png")
    label = folder + "/" + name
    if not os.path.isfile(path):
        faults.append("%s: missing (%s)" % (label, path))
        return None
    hdr = png_header(path)
    if hdr is None:
        faults.append("%s: not a PNG file" % label)
        return None
    w, h, depth, ctype = hdr
    if depth != 8 or ctype != 6:
        faults.append("%s: pixels are not 8-bit RGBA (depth %d, colour type %d)"
                      % (label, depth, ctype))
        return None
    img = Image.open(path)
    img.load()
    if animated:
        if w % FRAMES != 0:
            faults.append("%s: animated strip %d px wide is not divisible by 7"
                          % (label, w))
            return img
        fw = w // FRAMES
    else:
        fw = w
    if not fits(fw, h):
        faults.append("%s: frame %dx%d does not fit %s" % (label, fw, h, area))
    frames = [img.crop((i * fw, 0, (i + 1) * fw, h)) for i in range(w // fw)]
    for i, fr in enumerate(frames):
        alpha = fr.getchannel("A")
        ink = alpha.getbbox()
        if ink is None:
            faults.append("%s: frame %d is empty" % (label, i))
        elif ink[1] < clear:
            faults.append("%s: frame %d inks row %d, under the text over it "
                          "(its first %d rows must stay clear)" % (label, i, ink[1], clear))
        corners = [(0, 0), (fw - 1, 0), (0, h - 1), (fw - 1, h - 1)]
        if any(alpha.getpixel(c) != 0 for c in corners):
            faults.append("%s: frame %d has no transparent background" % (label, i))
    if animated and all(fr.tobytes() == frames[0].tobytes() for fr in frames[1:]):
        faults.append("%s: animated, but all 7 frames are the same" % label)
    return img


def check_stray(root, faults):
    wanted = {}
    for folder, name, *_ in expected():
        wanted.setdefault(folder, set()).add(name + ".png")
    for folder, names in wanted.items():
        d = os.path.join(root, folder)
        if not os.path.isdir(d):
            continue
        for f in os.listdir(d):
            if os.path.isfile(os.path.join(d, f)) and f not in names:
                faults.append("%s/%s: not an icon of the archive" % (folder, f))


def check_distinct(pictures, faults):
    """Two names of one set must not show the same picture."""
    seen = {}
    for (folder, name), img in sorted(pictures.items()):
        key = (folder, img.size, img.convert("RGBA").tobytes())
        if key in seen:
            faults.append("%s/%s: the same picture as %s/%s"
                          % (folder, name, folder, seen[key]))
        else:
            seen[key] = name


def check_current(root, pictures, faults):
    """Compares the pictures with what the generator draws now."""
    here = os.path.dirname(os.path.abspath(__file__))
    if not os.path.isfile(os.path.join(here, "make_icons.py")):
        return
    sys.path.insert(0, here)
    import make_icons
    for folder, name, animated, w, h, style, top in make_icons.icon_jobs():
        have = pictures.get((folder, name))
        if have is None:
            continue
        drawn = make_icons.render(name, animated, w, h, style, top)
        if have.size != drawn.size or have.convert("RGBA").tobytes() != drawn.tobytes():
            faults.append("%s/%s: differs from what make_icons.py draws; "
                          "run tools/assets/make_icons.py" % (folder, name))


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    root = argv[1] if len(argv) > 1 else os.path.join(here, "..", "..", "assets", "icons")
    faults = []
    pictures = {}
    items = expected()
    for folder, name, animated, fits, area, clear in items:
        img = check_picture(root, folder, name, animated, fits, area, clear, faults)
        if img is not None:
            pictures[(folder, name)] = img
    check_stray(root, faults)
    check_distinct(pictures, faults)
    check_current(root, pictures, faults)
    for f in faults:
        print("FAULT " + f)
    print("%d icons checked, %d faults" % (len(items), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
