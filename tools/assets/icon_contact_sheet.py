#!/usr/bin/python3
"""Renders every weather icon, frame by frame, onto one labelled sheet.

    /usr/bin/python3 tools/assets/icon_contact_sheet.py [OUTPUT.png]
        [--icons DIR] [--folder PATTERN] [--scale N]

OUTPUT defaults to build/icons_contact_sheet.png; DIR defaults to
assets/icons.  --folder keeps only the archive folders that match the
pattern (for example ExtendedIcons/9209 or 'CurrentConditionsIcons/0*'); --scale enlarges the pixels N times
(nearest neighbour, so the pixels stay visible).  Each row shows one picture:
its archive name and size, then each frame on the dark blue of the screens,
with a thin frame border so the picture's box can be seen.
"""

import argparse
import fnmatch
import os
import sys

from PIL import Image, ImageDraw, ImageFont

sys.dont_write_bytecode = True

BACKGROUND = (16, 28, 92, 255)
CELL = (28, 48, 132, 255)
BORDER = (60, 84, 170, 255)
LABEL = (230, 230, 230, 255)
FOLDER_LABEL = (205, 185, 0, 255)
FRAMES = 7


def list_icons(root, prefix):
    found = []
    for dirpath, _dirs, files in os.walk(root):
        for f in files:
            if not f.endswith(".png"):
                continue
            folder = os.path.relpath(dirpath, root).replace(os.sep, "/")
            if prefix and not fnmatch.fnmatchcase(folder, prefix):
                continue
            found.append((folder, f[:-4], os.path.join(dirpath, f)))
    found.sort(key=lambda e: (e[0].upper(), e[1].upper()))
    return found


def animated_table():
    """Which pictures are strips, from the generator's own tables."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import make_icons
    return {(folder, name): animated
            for folder, name, animated, *_ in make_icons.icon_jobs()}


def frames_of(img, animated):
    w, h = img.size
    if animated and w % FRAMES == 0:
        fw = w // FRAMES
        return [img.crop((i * fw, 0, (i + 1) * fw, h)) for i in range(FRAMES)]
    return [img]


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    repo = os.path.normpath(os.path.join(here, "..", ".."))
    ap = argparse.ArgumentParser()
    ap.add_argument("output", nargs="?",
                    default=os.path.join(repo, "build", "icons_contact_sheet.png"))
    ap.add_argument("--icons", default=os.path.join(repo, "assets", "icons"))
    ap.add_argument("--folder", default="")
    ap.add_argument("--scale", type=int, default=1)
    args = ap.parse_args(argv[1:])

    icons = list_icons(args.icons, args.folder)
    if not icons:
        print("no icons found under " + args.icons, file=sys.stderr)
        return 1
    font = ImageFont.load_default()
    pad, label_w, gap = 6, 190, 4
    strips = animated_table()
    rows = []
    folder_seen = None
    for folder, name, path in icons:
        if folder != folder_seen:
            rows.append(("folder", folder))
            folder_seen = folder
        img = Image.open(path).convert("RGBA")
        rows.append(("icon", folder, name, img,
                     frames_of(img, strips.get((folder, name), False))))

    width, height = 0, pad
    for r in rows:
        if r[0] == "folder":
            height += 20
            continue
        frames = r[4]
        fw, fh = frames[0].size
        width = max(width, label_w + len(frames) * (fw * args.scale + gap) + pad)
        height += fh * args.scale + gap + pad
    sheet = Image.new("RGBA", (max(width, 400), height + pad), BACKGROUND)
    draw = ImageDraw.Draw(sheet)
    y = pad
    for r in rows:
        if r[0] == "folder":
            draw.text((pad, y + 4), r[1] + "/", fill=FOLDER_LABEL, font=font)
            y += 20
            continue
        _, folder, name, img, frames = r
        fw, fh = frames[0].size
        kind = "%d frames" % len(frames) if len(frames) > 1 else "still"
        draw.text((pad, y + 2), name, fill=LABEL, font=font)
        draw.text((pad, y + 14), "%dx%d %s" % (fw, fh, kind), fill=LABEL, font=font)
        x = label_w
        for fr in frames:
            cell = fr.resize((fw * args.scale, fh * args.scale), Image.NEAREST)
            draw.rectangle([x - 1, y - 1, x + cell.width, y + cell.height], outline=BORDER)
            draw.rectangle([x, y, x + cell.width - 1, y + cell.height - 1], fill=CELL)
            sheet.alpha_composite(cell, (x, y))
            x += cell.width + gap
        y += fh * args.scale + gap + pad
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    sheet.convert("RGB").save(args.output)
    print("wrote %s (%d pictures)" % (args.output, sum(1 for r in rows if r[0] == "icon")))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
