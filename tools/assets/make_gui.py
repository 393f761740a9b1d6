#!/usr/bin/python3
"""Draws Zephra's configuration-window icons, the about banner, the intro
library wordmarks and the animated program logo of the intro.

    /usr/bin/python3 tools/assets/make_gui.py [ASSETS_DIR]

ASSETS_DIR defaults to assets/ beside this tools/ folder.  Outputs:

- ASSETS_DIR/gui_icons/<name>.png ("GUI_Icons/<name>"): 16x16 icons drawn from
  Font Awesome 4.7 glyphs (Debian package fonts-font-awesome, font under the
  SIL Open Font License 1.1), smooth, in one of two colours: light grey for
  buttons, the title yellow for section headers.  The configuration window
  shows them at their own size beside 13-pixel text.
- ASSETS_DIR/gui_icons/aboutbanner.png: 480x96, a small title box in the
  broadcast's own look (indigo box, violet stripe, the program's bitmap
  fonts) shown at the top of the configuration window.
- ASSETS_DIR/logos/{cpp,curl,fmod,opengl}.png: plain wordmarks, set here in
  Liberation Sans Bold (fonts-liberation2, SIL OFL 1.1), naming the libraries
  that this program really uses, for the intro's credits screen, which shows
  them on white at (10,10) fmod, (400,10) cpp, (10,300) curl, (340,300)
  opengl.  The "fmod" slot names the sound layer this program uses (its own
  over SDL2 and libsndfile); the program does not use FMOD.
- ASSETS_DIR/logos/ulmaris0.png and ulmaris1.png: the intro animation of the
  program logo, 39 frames of 350x420 in two sheets of 5 columns by 4 rows
  (frames 0-19 and 20-38; the last cell of the second sheet stays empty).
  The intro draws the frame at (145,30), so it is centred on the 640x480
  screen, over white.  Frames 0-28 play at 30 per second, 29-35 at 18 and
  36-38 at 3, so the animation builds up in about one second and then
  settles.

Everything is drawn here; no picture of another program is used.  The
output is deterministic.
"""

import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import make_layers as ml  # noqa: E402

AWESOME = "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf"
SANS_BOLD = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"
SANS = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"

INDIGO = ml.TITLE_BOX
VIOLET = (96, 64, 186)
YELLOW = ml.TITLE[:3]
LIGHT = (222, 222, 222)
NAVY = (24, 30, 92)
GREY = (110, 110, 120)

ICON = 16

# name -> (Font Awesome 4.7 code point, colour)
ICONS = {
    "arrow": (0xF062, LIGHT),          # arrow-up (shown turned for "down")
    "check": (0xF00C, LIGHT),          # check
    "control-play": (0xF04B, LIGHT),   # play
    "control-stop": (0xF04D, LIGHT),   # stop
    "crawl": (0xF0A1, YELLOW),         # bullhorn: ad crawl messages
    "gear": (0xF013, YELLOW),          # cog
    "gpu": (0xF2DB, YELLOW),           # microchip: render options
    "home": (0xF015, YELLOW),          # home
    "information": (0xF05A, YELLOW),   # info-circle
    "layers": (0xF24D, YELLOW),        # clone: flavors (stacks of segments)
    "leaf": (0xF06C, YELLOW),          # leaf: seasonal playlists
    "loop": (0xF01E, LIGHT),           # repeat
    "luggage-tag": (0xF0F2, YELLOW),   # suitcase: travel cities
    "minus-button": (0xF146, LIGHT),   # minus-square
    "plus-button": (0xF0FE, LIGHT),    # plus-square
    "radar": (0xF140, YELLOW),         # bullseye
    "regional": (0xF279, YELLOW),      # map
    "simulator": (0xF26C, YELLOW),     # television
}


def icon(code, color, size=ICON, box=14):
    """The glyph scaled to fit a box x box square, centred in size x size."""
    ss = 8
    font = ImageFont.truetype(AWESOME, box * ss)
    ch = chr(code)
    canvas = Image.new("L", (size * ss * 2, size * ss * 2), 0)
    ImageDraw.Draw(canvas).text((size * ss // 2, size * ss // 2), ch, font=font, fill=255)
    bbox = canvas.getbbox()
    glyph = canvas.crop(bbox)
    scale = min(box * ss / glyph.width, box * ss / glyph.height)
    gw = max(1, int(round(glyph.width * scale / ss)))
    gh = max(1, int(round(glyph.height * scale / ss)))
    small = glyph.resize((gw, gh), Image.LANCZOS)
    out = Image.new("RGBA", (size, size), color + (0,))
    alpha = Image.new("L", (size, size), 0)
    alpha.paste(small, ((size - gw) // 2, (size - gh) // 2))
    out.putalpha(alpha)
    return out


def about_banner():
    """A small title box in the look of the broadcast: the indigo title box,
    the violet title stripe and the program's own bitmap fonts."""
    w, h = 480, 96
    img = Image.new("RGBA", (w, h), INDIGO + (255,))
    stripe = ml.banner()
    # The stripe moved right so that its slanted end clears the longest line.
    img.alpha_composite(stripe.crop((0, 0, w - 70, 52)), (70, 20))
    img.alpha_composite(stripe.crop((0, 0, 1, 52)).resize((70, 52)), (0, 20))
    ml.frame(img, (0, 0, w - 1, h - 1), (120, 140, 228, 255), (10, 6, 40, 255), 2)
    ml.text(img, "tarnixlargee", "Zephra", (26, 18), 1.0, ml.TITLE, title_shadow=True)
    ml.text(img, "tarnixp", "Weather Display", (168, 14), 1.0, ml.TEXT, title_shadow=True)
    ml.text(img, "tarnixp", "Simulator", (168, 41), 1.0, ml.TEXT, title_shadow=True)
    return img


# --------------------------------------------------------------------------
# Intro wordmarks (shown on white)

def wordmark(size, caption, mark, sub, mark_px=54):
    w, h = size
    ss = 4
    big = Image.new("RGBA", (w * ss, h * ss), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    cap_font = ImageFont.truetype(SANS, 15 * ss)
    mark_font = ImageFont.truetype(SANS_BOLD, mark_px * ss)
    sub_font = ImageFont.truetype(SANS, 15 * ss)
    x = 14 * ss
    # A square badge: the same little broadcast box on every wordmark.
    d.rectangle((0, 0, 6 * ss, h * ss), fill=INDIGO + (255,))
    d.rectangle((6 * ss, 0, 8 * ss, h * ss), fill=YELLOW + (255,))
    d.text((x, 8 * ss), caption, font=cap_font, fill=GREY + (255,))
    d.text((x, 26 * ss), mark, font=mark_font, fill=NAVY + (255,))
    d.text((x, (h - 26) * ss), sub, font=sub_font, fill=GREY + (255,))
    return big.resize(size, Image.LANCZOS)


def logos():
    return {
        "fmod": wordmark((370, 120), "sound", "SDL2 + libsndfile",
                         "the program's own sound layer", mark_px=38),
        "cpp": wordmark((220, 120), "written in", "C++20", "compiled with GCC"),
        "curl": wordmark((320, 120), "downloads by", "libcurl", "multi interface transfers"),
        "opengl": wordmark((290, 120), "graphics by", "OpenGL 3.3", "core profile", mark_px=44),
    }


# --------------------------------------------------------------------------
# Intro animation

FRAME_W, FRAME_H = 350, 420
FRAMES = 39
COLS, ROWS = 5, 4


def ease(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def overshoot(t):
    """0 -> 1 with a small overshoot near the end."""
    t = max(0.0, min(1.0, t))
    return 1 + 2.2 * (t - 1) ** 3 + 1.2 * (t - 1) ** 2 if t < 1 else 1.0


def phase(f, start, end):
    return (f - start) / float(end - start)


def logo_frame(f):
    ss = 3
    W, H = FRAME_W * ss, FRAME_H * ss
    img = Image.new("RGBA", (W, H), (255, 255, 255, 0))
    d = ImageDraw.Draw(img)
    cx, cy, R = 175 * ss, 150 * ss, 100 * ss

    # 1. Wind streaks: sweep in from the left over frames 0-14 and stay; the
    # disc is drawn over them, so they seem to blow past behind it.
    for k, (yoff, length, delay) in enumerate([(-40, 300, 0), (0, 320, 2), (40, 290, 4)]):
        t = ease(phase(f, delay, delay + 12))
        if t <= 0:
            continue
        y = cy + yoff * ss
        x_end = (14 + length * t) * ss
        x_start = max(14 * ss, x_end - length * ss)
        pts = []
        steps = 40
        for i in range(steps + 1):
            x = x_start + (x_end - x_start) * i / steps
            wave = math.sin((x / ss) / 38.0 + k) * 6 * ss
            pts.append((x, y + wave))
        d.line(pts, fill=(255, 255, 255, 255), width=12 * ss)
        d.line(pts, fill=VIOLET + (255,), width=6 * ss)

    # 2. Disc: grows from frame 6 to 20 with a little overshoot.
    g = overshoot(phase(f, 6, 20)) if f >= 6 else 0.0
    if g > 0:
        r = R * g
        d.ellipse((cx - r - 4 * ss, cy - r - 4 * ss, cx + r + 4 * ss, cy + r + 4 * ss),
                  fill=YELLOW + (255,))
        d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=INDIGO + (255,))
        # Lower half a shade lighter, like the broadcast's gradients.
        band = Image.new("RGBA", (W, H), (0, 0, 0, 0))
        bd = ImageDraw.Draw(band)
        for i in range(6):
            y0 = cy + r * (i / 6.0)
            col = ml.lerp(INDIGO, VIOLET, (i + 1) / 7.0) + (255,)
            bd.rectangle((0, y0, W, cy + r), fill=col)
        disc = Image.new("L", (W, H), 0)
        ImageDraw.Draw(disc).ellipse((cx - r, cy - r, cx + r, cy + r), fill=255)
        img.paste(band, (0, 0), Image.composite(disc, Image.new("L", (W, H), 0), band.getchannel("A")))

        # 3. Sun: rises inside the disc from frame 12 to 24.
        s = ease(phase(f, 12, 24))
        if s > 0:
            sun = Image.new("RGBA", (W, H), (0, 0, 0, 0))
            sd = ImageDraw.Draw(sun)
            sx, sy = cx - 28 * ss, cy + (70 - 100 * s) * ss
            sr = 42 * ss
            for k in range(12):
                a = 2 * math.pi * k / 12 + s * 0.6
                x1, y1 = sx + math.cos(a) * (sr + 8 * ss), sy + math.sin(a) * (sr + 8 * ss)
                x2, y2 = sx + math.cos(a) * (sr + 22 * ss), sy + math.sin(a) * (sr + 22 * ss)
                sd.line((x1, y1, x2, y2), fill=YELLOW + (255,), width=6 * ss)
            sd.ellipse((sx - sr, sy - sr, sx + sr, sy + sr), fill=YELLOW + (255,))
            img.paste(sun, (0, 0), Image.composite(disc, Image.new("L", (W, H), 0), sun.getchannel("A")))

        # 4. Cloud: slides in from the right from frame 16 to 27.
        c = ease(phase(f, 16, 27))
        if c > 0:
            cloud = Image.new("RGBA", (W, H), (0, 0, 0, 0))
            cd = ImageDraw.Draw(cloud)
            ox = cx + (20 + 160 * (1 - c)) * ss
            oy = cy + 30 * ss
            parts = [(-50, 0, 30), (-18, -22, 38), (22, -8, 32), (50, 6, 24)]
            for (px_, py_, pr) in parts:
                cd.ellipse((ox + (px_ - pr - 4) * ss, oy + (py_ - pr - 4) * ss,
                            ox + (px_ + pr + 4) * ss, oy + (py_ + pr + 4) * ss), fill=(20, 20, 20, 255))
            cd.rectangle((ox - 54 * ss, oy, ox + 78 * ss, oy + 30 * ss + 4 * ss), fill=(20, 20, 20, 255))
            for (px_, py_, pr) in parts:
                cd.ellipse((ox + (px_ - pr) * ss, oy + (py_ - pr) * ss,
                            ox + (px_ + pr) * ss, oy + (py_ + pr) * ss), fill=(236, 236, 240, 255))
            cd.rectangle((ox - 50 * ss, oy, ox + 74 * ss, oy + 30 * ss), fill=(236, 236, 240, 255))
            img.paste(cloud, (0, 0), Image.composite(disc, Image.new("L", (W, H), 0), cloud.getchannel("A")))

    # 5. Letters of the name drop in one after another, frames 22-34.
    name = "ZEPHRA"
    font = ImageFont.truetype(SANS_BOLD, 64 * ss)
    widths = [font.getlength(ch) for ch in name]
    track = 6 * ss
    total = sum(widths) + track * (len(name) - 1)
    x = cx - total / 2
    base = 318 * ss
    for i, ch in enumerate(name):
        t = ease(phase(f, 22 + i * 1.6, 22 + i * 1.6 + 5))
        if t > 0:
            layer = Image.new("RGBA", (W, H), (0, 0, 0, 0))
            ld = ImageDraw.Draw(layer)
            y = base - (1 - t) * 40 * ss
            ld.text((x + 3 * ss, y + 3 * ss), ch, font=font, fill=(20, 20, 20, 255), anchor="ls")
            ld.text((x, y), ch, font=font, fill=INDIGO + (255,), anchor="ls")
            a = layer.getchannel("A").point(lambda v, t=t: int(v * t))
            layer.putalpha(a)
            img.alpha_composite(layer)
        x += widths[i] + track

    # 6. Tagline fades in over the last frames (36-38 play slowly).
    t = ease(phase(f, 32, 38))
    if t > 0:
        layer = Image.new("RGBA", (W, H), (0, 0, 0, 0))
        ld = ImageDraw.Draw(layer)
        tf = ImageFont.truetype(SANS, 21 * ss)
        ld.text((cx, 360 * ss), "weather display simulator", font=tf, fill=GREY + (255,), anchor="ms")
        ld.rectangle((cx - 120 * ss * t, 374 * ss, cx + 120 * ss * t, 377 * ss), fill=YELLOW + (255,))
        layer.putalpha(layer.getchannel("A").point(lambda v: int(v * t)))
        img.alpha_composite(layer)

    return img.resize((FRAME_W, FRAME_H), Image.LANCZOS)


def logo_sheets():
    sheets = []
    per = COLS * ROWS
    for s in range(2):
        sheet = Image.new("RGBA", (FRAME_W * COLS, FRAME_H * ROWS), (255, 255, 255, 0))
        for i in range(per):
            f = s * per + i
            if f >= FRAMES:
                break
            sheet.paste(logo_frame(f), ((i % COLS) * FRAME_W, (i // COLS) * FRAME_H))
        sheets.append(sheet)
    return sheets


def pictures():
    out = {}
    for name, (code, color) in ICONS.items():
        out["gui_icons/" + name] = icon(code, color)
    out["gui_icons/aboutbanner"] = about_banner()
    for name, img in logos().items():
        out["logos/" + name] = img
    s0, s1 = logo_sheets()
    out["logos/ulmaris0"] = s0
    out["logos/ulmaris1"] = s1
    return out


def main():
    ml.write_pictures(pictures(), 28)


if __name__ == "__main__":
    main()
