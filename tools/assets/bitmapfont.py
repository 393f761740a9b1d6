#!/usr/bin/python3
"""Zephra's bitmap fonts: rasterising glyphs, packing atlases, glyph tables,
and drawing text the way the program's font code draws it.

Used by make_fonts.py (which builds the seven fonts) and by the other asset
scripts that put text into pictures (banners, notices), so that text baked
into a picture looks exactly like text that the screens draw.

Glyph table: a sequence of 16-byte records, eight little-endian 16-bit
fields each: code (signed; bytes above 127 are stored as code - 256, the
way a signed char reads them), advance, atlas x, atlas y, width, height,
x offset (signed), y offset (signed).  The rectangle (atlas x, atlas y,
width, height) is drawn with its top-left corner at pen + (x offset,
y offset); the pen then moves right by advance.

Every glyph rectangle holds its ink with a transparent margin of 1 pixel on
the left and at the top and 4 pixels on the right and at the bottom, so the
outline (1 pixel all round), the shadow (2 and 3 pixels down-right) and the
title shadow (up to 5 pixels) that the program derives from the atlas stay
inside the rectangle (widened by 1) that it draws them from.  Rectangles are
at least 6 pixels apart in the atlas and from its edges, so no neighbour's
shifted shape reaches into another glyph's rectangle.
"""

import math
import struct

from PIL import Image, ImageDraw, ImageFont

MARGIN_LEFT = 1
MARGIN_TOP = 1
MARGIN_RIGHT = 4
MARGIN_BOTTOM = 4
ATLAS_GAP = 6

OUTLINE_COLOR = (20, 20, 20, 255)
SHADOW_COLOR = (20, 20, 20, 255)


def signed_code(code):
    """The key under which the program looks a byte up (signed char)."""
    return code - 256 if code > 127 else code


# --------------------------------------------------------------------------
# Rasterising

class Ink:
    """One rasterised glyph: a 1-bit mask (PIL "L", 0 or 255) with its
    placement relative to the pen on the baseline (left = x of the mask's
    first column, top = y of its first row, y up negative)."""

    def __init__(self, mask, left, top, advance):
        self.mask = mask
        self.left = left
        self.top = top
        self.advance = advance

    @property
    def width(self):
        return self.mask.width if self.mask is not None else 0

    @property
    def height(self):
        return self.mask.height if self.mask is not None else 0


def rasterise(font_path, em, text, hscale=1.0, max_width=None, supersample=8,
              threshold=128):
    """Draws text (usually one character) from an outline font without
    anti-aliasing: it is drawn smooth at supersample times the size, scaled
    horizontally by hscale (and further when its ink would be wider than
    max_width pixels), reduced to the target size with a box filter and cut
    at the threshold.  The ink's left edge is put on a pixel boundary.
    Returns an Ink; advance is the font's advance scaled the same way (a
    float)."""
    ss = supersample
    font = ImageFont.truetype(font_path, int(round(em * ss)))
    adv_ss = font.getlength(text)
    pad = int(em * ss)
    width = int(adv_ss + 2 * pad)
    height = int(3 * em * ss)
    base_y = int(2 * em * ss)
    canvas = Image.new("L", (width, height), 0)
    ImageDraw.Draw(canvas).text((pad, base_y), text, font=font, fill=255, anchor="ls")
    bbox = canvas.getbbox()
    scale_x = hscale
    if bbox is None:
        return Ink(None, 0, 0, adv_ss * scale_x / ss)
    ink_w = (bbox[2] - bbox[0]) * hscale / ss
    if max_width is not None and ink_w > max_width:
        scale_x = hscale * max_width / ink_w
    # Target pixel grid: x from the ink's left edge, y from the baseline.
    left_t = (bbox[0] - pad) * scale_x / ss
    cols = max(1, int(math.ceil((bbox[2] - bbox[0]) * scale_x / ss - 1e-6)))
    top_row = int(math.floor((bbox[1] - base_y) / ss))
    bottom_row = int(math.ceil((bbox[3] - base_y) / ss))
    rows = bottom_row - top_row
    src_box = (bbox[0], base_y + top_row * ss,
               bbox[0] + cols * ss / scale_x, base_y + bottom_row * ss)
    small = canvas.resize((cols, rows), Image.BOX, box=src_box)
    mask = small.point(lambda v: 255 if v >= threshold else 0)
    return Ink(mask, int(round(left_t)), top_row, adv_ss * scale_x / ss)


# --------------------------------------------------------------------------
# Building a font

class Glyph:
    def __init__(self, code, advance, ink, x_offset):
        self.code = code            # signed key
        self.advance = advance      # whole pixels
        self.ink = ink
        self.x_offset = x_offset    # pen to rectangle left
        self.atlas_x = 0
        self.atlas_y = 0
        self.width = 0
        self.height = 0
        self.y_offset = 0


class BuiltFont:
    def __init__(self, name, glyphs, picture, line_top, line_bottom, baseline):
        self.name = name
        self.glyphs = glyphs        # code -> Glyph
        self.picture = picture      # RGBA atlas
        self.line_top = line_top    # highest ink row (relative to baseline)
        self.line_bottom = line_bottom
        self.baseline = baseline    # pen y to baseline

    def table_bytes(self):
        out = bytearray()
        for code in sorted(self.glyphs, key=lambda c: c & 0xFF):
            g = self.glyphs[code]
            out += struct.pack("<hHHHHHhh", g.code, g.advance, g.atlas_x, g.atlas_y,
                               g.width, g.height, g.x_offset, g.y_offset)
        return bytes(out)


def build_font(name, glyphs, baseline, atlas_columns=16):
    """Packs the glyphs into an atlas.  Every rectangle of a font has the same
    height: from one pixel above the highest ink of the font to four pixels
    below its lowest ink, so every character of a line is drawn from the
    same top (`baseline` is the distance from the pen's y to the baseline).
    Returns a BuiltFont."""
    inks = [g.ink for g in glyphs.values() if g.ink.mask is not None]
    line_top = min(i.top for i in inks)
    line_bottom = max(i.top + i.height for i in inks)
    rect_h = MARGIN_TOP + (line_bottom - line_top) + MARGIN_BOTTOM
    order = sorted(glyphs, key=lambda c: c & 0xFF)
    x = ATLAS_GAP
    y = ATLAS_GAP
    col = 0
    row_w = 0
    max_w = 0
    for code in order:
        g = glyphs[code]
        w = MARGIN_LEFT + g.ink.width + MARGIN_RIGHT
        if col == atlas_columns:
            col = 0
            x = ATLAS_GAP
            y += rect_h + ATLAS_GAP
        g.atlas_x = x
        g.atlas_y = y
        g.width = w
        g.height = rect_h
        g.y_offset = baseline + line_top - MARGIN_TOP
        x += w + ATLAS_GAP
        row_w = x
        max_w = max(max_w, row_w)
        col += 1
    atlas_w = max_w
    atlas_h = y + rect_h + ATLAS_GAP
    picture = Image.new("RGBA", (atlas_w, atlas_h), (0, 0, 0, 0))
    white = Image.new("RGBA", (atlas_w, atlas_h), (255, 255, 255, 255))
    alpha = Image.new("L", (atlas_w, atlas_h), 0)
    for code in order:
        g = glyphs[code]
        if g.ink.mask is None:
            continue
        alpha.paste(g.ink.mask, (g.atlas_x + MARGIN_LEFT,
                                 g.atlas_y + MARGIN_TOP + (g.ink.top - line_top)))
    picture = Image.composite(white, picture, alpha)
    return BuiltFont(name, glyphs, picture, line_top, line_bottom, baseline)


# --------------------------------------------------------------------------
# Reading a font back and drawing text as the program does

class LoadedFont:
    def __init__(self, picture, table):
        self.picture = picture.convert("RGBA")
        self.alpha = self.picture.getchannel("A")
        self.glyphs = {}
        for off in range(0, len(table) - len(table) % 16, 16):
            code, adv, ax, ay, w, h, xo, yo = struct.unpack_from("<hHHHHHhh", table, off)
            if code not in self.glyphs:
                self.glyphs[code] = (adv, ax, ay, w, h, xo, yo)

    def glyph(self, ch):
        return self.glyphs.get(signed_code(ord(ch)))

    def layout(self, text, spacing=0.0, measure=False):
        """Yields (x, y, glyph) per character as the program places them and
        returns the final pen x.  A missing character advances 20."""
        pen = 0.0
        carry = spacing
        placed = []
        for i, ch in enumerate(text):
            g = self.glyph(ch)
            if g is None:
                placed.append((pen, 0.0, None))
                pen += 20
                continue
            adv, ax, ay, w, h, xo, yo = g
            placed.append((pen + xo, yo, g))
            extra = math.floor(abs(carry) + 0.5) * (1 if carry >= 0 else -1)
            if w - 5 > adv + extra:
                extra = w - 5 - adv
            carry = carry - extra + spacing
            last = measure and i == len(text) - 1
            pen += adv + (0 if last else extra)
        return placed, pen

    def measure(self, text, spacing=0.0):
        placed, pen = self.layout(text, spacing, measure=True)
        height = max((g[4] for _, _, g in placed if g is not None), default=0)
        return pen, height

    def draw(self, image, text, pos, spacing=0.0, color=(215, 215, 215, 255),
             title_shadow=False):
        """Draws text into an RGBA image with shadow and outline under it."""
        if not text:
            return
        x0, y0 = pos
        placed, _ = self.layout(text, spacing)
        shadow_offsets = [(2, 2), (3, 3)]
        if title_shadow:
            shadow_offsets = [(2, 2), (3, 3), (4, 4), (5, 5)]
        outline_offsets = [(dx, dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1) if (dx, dy) != (0, 0)]
        for gx, gy, g in placed:
            if g is None:
                continue
            adv, ax, ay, w, h, xo, yo = g
            region = self.alpha.crop((ax - 6, ay - 6, ax + w + 7, ay + h + 7))
            for offsets, col in ((shadow_offsets, SHADOW_COLOR), (outline_offsets, OUTLINE_COLOR)):
                shape = Image.new("L", region.size, 0)
                for dx, dy in offsets:
                    shape.paste(255, (dx, dy), region.point(lambda v: 255 if v else 0))
                shape = shape.crop((6, 6, 6 + w + 1, 6 + h + 1))
                layer = Image.new("RGBA", shape.size, col)
                _paste(image, layer, shape, int(x0 + gx), int(y0 + gy))
        for gx, gy, g in placed:
            if g is None:
                continue
            adv, ax, ay, w, h, xo, yo = g
            shape = self.alpha.crop((ax, ay, ax + w, ay + h))
            layer = Image.new("RGBA", shape.size, color)
            _paste(image, layer, shape, int(x0 + gx), int(y0 + gy))


def _paste(image, layer, mask, x, y):
    """Alpha-composites layer, cut out by mask, onto image at (x, y); parts
    outside the image are dropped."""
    alpha = Image.composite(layer.getchannel("A"), Image.new("L", mask.size, 0), mask)
    layer = layer.copy()
    layer.putalpha(alpha)
    cx = max(0, -x)
    cy = max(0, -y)
    if cx or cy:
        layer = layer.crop((cx, cy, layer.width, layer.height))
    image.alpha_composite(layer, (x + cx, y + cy))
