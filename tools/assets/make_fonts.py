#!/usr/bin/python3
"""Builds Zephra's seven bitmap fonts.

    /usr/bin/python3 tools/assets/make_fonts.py [OUTPUT_DIR]

OUTPUT_DIR defaults to assets/fonts beside this tools/ folder.  For every
font it writes <name>.png (the glyph atlas: white ink on transparent; the
archive entry "fonts/<name>") and <name>-bin.bin (the glyph table, the
archive entry "fonts/<name>-bin"; the file name is the entry name plus
".bin").  The output is deterministic: running the script again writes the
same bytes.

Source of the letter shapes: Liberation Sans Bold 2.x (Debian package
fonts-liberation2, SIL Open Font License 1.1), drawn without anti-aliasing
by bitmapfont.rasterise at the sizes below, narrowed or widened by "width";
the pressure arrows of tarnixp are set here pixel by pixel.  The fonts are
derived fonts under the same licence (see assets/NOTICE); they do not carry
the reserved name.

Metrics (pixels of the 640x480 screen).  "cap" is the height of capital
letters, "top" the distance from the pen's y to the top of the capitals, so
a text drawn at y shows its capitals from y + top to y + top + cap - 1.
Every glyph rectangle of a font has the same height ("rect") and y offset
(see bitmapfont.build_font).

| font                          | pitch        | cap | top | rect | width | used for              |
|-------------------------------|--------------|-----|-----|------|-------|-----------------------|
| tarnixa                       | fixed 16     | 20  | 8   | 34   | 0.82  | body text, LDL, crawl |
| tarnixsmalla                  | fixed 16     | 14  | 4   | 26   | 1.10  | clock, headers        |
| tarnixp                       | proportional | 19  | 9   | 33   | 0.88  | titles, labels, names |
| tarnixnumbersa                | fixed 16 (". | 19  | 9   | 26   | 1.00  | current-conditions    |
|                               | " 8)         |     |     |      |       | values                |
| tarnixextendede               | fixed 17     | 20  | 8   | 34   | 0.94  | condition text, wind  |
| tarnixlargee                  | proportional | 30  | 3   | 48   | 0.78  | big temperatures,     |
|                               |              |     |     |      |       | travel rows           |
| tarnixlargecompressednumbersa | fixed 14     | 26  | 2   | 33   | 0.62  | regional temperatures |

Fixed-pitch glyphs are centred in their cell and their ink is at most the
pitch less 2 (wide letters are narrowed further), so the screens' negative
letter spacings never push a character out of its column.  tarnixa and
tarnixsmalla share the 16-pixel pitch so that the small column headers line
up with the body columns; with the screens' spacing of -0.582 a line of 32
characters is 494 pixels wide and fits the 508-pixel text box, 33 do not.
tarnixp, tarnixnumbersa and tarnixextendede stand on tarnixa's baseline
(top + cap = 28), so a label and its value drawn at one y share a line.
tarnixextendede's pitch of 17 puts "Wind:" (x 83), the direction (right
edge 230) and the speed (right edge 294) of the current conditions apart,
and 14 characters inside the 243-pixel condition box.  tarnixlargee keeps
"100" in the 63 pixels between the travel columns and a city name like
"Washington DC" left of the travel icon (x 262).
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import bitmapfont as bf  # noqa: E402

SANS_BOLD = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"
# Height of the capitals of Liberation Sans in units of the em (1409/2048).
CAP_RATIO = 1409.0 / 2048.0

ASCII = [chr(c) for c in range(32, 127)]
DEGREE = "\u00b0"
RISING = 196   # pressure trend "R"
FALLING = 197  # pressure trend "F"


class FontRecipe:
    def __init__(self, name, cap, top, charset, pitch=None, max_ink=None, hscale=1.0,
                 tracking=0, extra=None, threshold=128, fixed_widths=None):
        self.name = name
        self.cap = cap
        self.top = top
        self.charset = charset
        self.pitch = pitch              # None: proportional
        self.max_ink = max_ink
        self.hscale = hscale
        self.tracking = tracking        # pixels added to proportional advances
        self.extra = extra or {}        # code -> function(recipe) -> Ink
        self.threshold = threshold
        self.fixed_widths = fixed_widths or {}  # char -> advance in a fixed font

    @property
    def em(self):
        return self.cap / CAP_RATIO


def arrow_ink(recipe, up):
    """A pressure trend arrow as tall as the capitals, set pixel by pixel: a
    triangle head over a 5-pixel shaft, pointing up (rising) or down
    (falling)."""
    from PIL import Image
    w = 13
    h = recipe.cap
    c = w // 2
    head = (h + 1) // 2
    mask = Image.new("L", (w, h), 0)
    px = mask.load()
    for r in range(h):
        if r < head:
            half = max(1, int(round((r + 0.5) / head * (w / 2.0))))
        else:
            half = 2
        row = r if up else h - 1 - r
        for x in range(max(0, c - half), min(w, c + half + 1)):
            px[x, row] = 255
    return bf.Ink(mask, 1, -h, w + 3)


FONTS = [
    FontRecipe("tarnixa", cap=20, top=8, charset=ASCII + [DEGREE], pitch=16, max_ink=14, hscale=0.82),
    FontRecipe("tarnixsmalla", cap=14, top=4, charset=ASCII + [DEGREE], pitch=16, max_ink=13,
         hscale=1.1, threshold=112),
    FontRecipe("tarnixp", cap=19, top=9, charset=ASCII + [DEGREE], hscale=0.88, tracking=1,
         extra={RISING: lambda s: arrow_ink(s, True), FALLING: lambda s: arrow_ink(s, False)}),
    FontRecipe("tarnixnumbersa", cap=19, top=9, charset=list("0123456789 -."), pitch=16, max_ink=14,
         hscale=1.0, fixed_widths={".": 8}),
    FontRecipe("tarnixextendede", cap=20, top=8, charset=ASCII + [DEGREE], pitch=17, max_ink=15,
         hscale=0.94),
    FontRecipe("tarnixlargee", cap=30, top=3, charset=ASCII + [DEGREE], hscale=0.78, tracking=0),
    FontRecipe("tarnixlargecompressednumbersa", cap=26, top=2, charset=list("0123456789-"), pitch=14,
         max_ink=12, hscale=0.62),
]


def make_glyph(recipe, ch):
    code = ord(ch)
    ink = bf.rasterise(SANS_BOLD, recipe.em, ch, hscale=recipe.hscale,
                       max_width=recipe.max_ink, threshold=recipe.threshold)
    if recipe.pitch is not None:
        advance = recipe.fixed_widths.get(ch, recipe.pitch)
        if ink.mask is not None:
            ink_left = (advance - ink.width) // 2
        else:
            ink_left = 0
    else:
        advance = int(round(ink.advance)) + recipe.tracking
        ink_left = ink.left
    return bf.Glyph(bf.signed_code(code), advance, ink, ink_left - bf.MARGIN_LEFT)


def make_extra(recipe, code, maker):
    ink = maker(recipe)
    if recipe.pitch is not None:
        advance = recipe.pitch
        ink_left = (advance - ink.width) // 2
    else:
        advance = int(round(ink.advance))
        ink_left = ink.left
    return bf.Glyph(bf.signed_code(code), advance, ink, ink_left - bf.MARGIN_LEFT)


def build(recipe):
    glyphs = {}
    for ch in recipe.charset:
        g = make_glyph(recipe, ch)
        glyphs[g.code] = g
    for code, maker in recipe.extra.items():
        g = make_extra(recipe, code, maker)
        glyphs[g.code] = g
    baseline = recipe.top + recipe.cap
    return bf.build_font(recipe.name, glyphs, baseline)


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "assets", "fonts")
    out_dir = os.path.normpath(out_dir)
    os.makedirs(out_dir, exist_ok=True)
    for recipe in FONTS:
        font = build(recipe)
        font.picture.save(os.path.join(out_dir, recipe.name + ".png"), optimize=True)
        with open(os.path.join(out_dir, recipe.name + "-bin.bin"), "wb") as fh:
            fh.write(font.table_bytes())
        print("%-30s %3dx%-3d glyphs %3d  rect height %d  y offset %d" % (
            recipe.name, font.picture.width, font.picture.height, len(font.glyphs),
            next(iter(font.glyphs.values())).height, next(iter(font.glyphs.values())).y_offset))


if __name__ == "__main__":
    main()
