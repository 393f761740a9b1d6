#!/usr/bin/python3
"""Writes the stand-in files of the asset archive into assets/standin/.

Until the real content of an entry exists, assets/manifest.txt points its name
at one of these files and marks the line "standin". Each stand-in is valid
content of its kind, so the program runs with it:

  picture.png   a 16x16 checker picture (every picture entry)
  font.png      a glyph atlas of hollow boxes for the printable ASCII characters
  font.bin      the glyph table of font.png (16-byte records)
  sound.wav     a quarter second of silence (every narration and the warning sound)
  empty-list    a portable binary archive of an empty list (cities, stations,
                zone and county shapes)
  moon          an empty list of moon phases
  windowsZones  an empty file (the entry is never read)

Only the Python standard library is used. Run it from anywhere; the output is
the same on every run.
"""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "standin"))


def png(width, height, rgba_rows):
    """An 8-bit RGBA PNG from a list of rows of bytes (top row first)."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rgba_rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def checker_picture():
    size = 16
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            if ((x // 4) + (y // 4)) % 2 == 0:
                row += [255, 0, 255, 255]
            else:
                row += [40, 40, 40, 255]
        rows.append(row)
    return png(size, size, rows)


def box_font():
    """Hollow 6x10 boxes in 8x12 cells, 16 cells a row, for codes 32 to 126."""
    cell_w, cell_h, glyph_w, glyph_h = 8, 12, 6, 10
    codes = list(range(32, 127))
    columns = 16
    rows_of_cells = (len(codes) + columns - 1) // columns
    width, height = columns * cell_w, rows_of_cells * cell_h
    pixels = [[0] * (width * 4) for _ in range(height)]
    table = b""
    for n, code in enumerate(codes):
        left = (n % columns) * cell_w + 1
        top = (n // columns) * cell_h + 1
        if code != 32:
            for y in range(glyph_h):
                for x in range(glyph_w):
                    if x in (0, glyph_w - 1) or y in (0, glyph_h - 1):
                        i = (left + x) * 4
                        pixels[top + y][i:i + 4] = [255, 255, 255, 255]
        # code, advance, atlas x, atlas y, width, height, x offset, y offset
        table += struct.pack("<hHHHHHhh", code, glyph_w + 1, left, top, glyph_w, glyph_h, 0, 0)
    return png(width, height, pixels), table


def silence_wav(seconds=0.25, rate=22050):
    frames = int(seconds * rate)
    data = b"\x00\x00" * frames
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    os.makedirs(OUT, exist_ok=True)
    font_png, font_table = box_font()
    files = {
        "picture.png": checker_picture(),
        "font.png": font_png,
        "font.bin": font_table,
        "sound.wav": silence_wav(),
        # byte-order flag 1, then a 64-bit count of 0
        "empty-list": b"\x01" + struct.pack("<Q", 0),
        # byte-order flag 1, a 32-bit class version, then a 64-bit count of 0
        "moon": b"\x01" + struct.pack("<I", 0) + struct.pack("<Q", 0),
        "windowsZones": b"",
    }
    for name, data in files.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
        print("%s: %d bytes" % (os.path.join("assets", "standin", name), len(data)))


if __name__ == "__main__":
    main()
