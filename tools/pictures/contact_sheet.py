#!/usr/bin/python3
"""Renders every picture under assets/pictures/ on black, at 1x and beside it
its 2x drawing from assets/pictures-2x/ (or, for the hand-placed faces that
have none, the 1x picture enlarged by whole pixels), each labelled with its
screen and element, into one PNG (docs/pictures.png).

    /usr/bin/python3 tools/pictures/contact_sheet.py [output.png]

The pictures are read back from the files themselves, so the sheet shows
what the game embeds (transparent pixels show the black behind them).
"""

import os
import sys

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PICTURES = os.path.join(ROOT, "assets", "pictures")
PICTURES_2X = os.path.join(ROOT, "assets", "pictures-2x")
SCREENS = ["Form1", "Form111", "Form2", "Form3", "About"]
SHEET_WIDTH = 1500
PAD = 14
LABEL_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def load(path):
    img = Image.open(path)
    if path.endswith(".ico"):
        img.size = max(img.info["sizes"])
        img = img.convert("RGBA")
    else:
        img = img.convert("RGBA")
    black = Image.new("RGBA", img.size, (0, 0, 0, 255))
    return Image.alpha_composite(black, img).convert("RGB")


def describe(path, img):
    with open(path, "rb") as f:
        head = f.read(64)
    if head.startswith(b"GIF"):
        kind = f"{head[:6].decode()} {2 << (head[10] & 7)} colours"
        kind += ", transparent" if b"\x21\xf9" in open(path, "rb").read()[:2000] else ""
    elif head.startswith(b"BM"):
        kind = "BMP 24-bit"
    else:
        kind = f"ICO {head[6 + 16 + 14]}-bit"
    return f"{img.width}x{img.height}  {kind}"


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "docs", "pictures.png")
    font = ImageFont.truetype(LABEL_FONT, 13)
    small = ImageFont.truetype(LABEL_FONT, 11)
    cells = []
    for screen in SCREENS:
        folder = os.path.join(PICTURES, screen)
        for name in sorted(os.listdir(folder), key=natural):
            path = os.path.join(folder, name)
            img = load(path)
            element = os.path.splitext(name)[0]
            path2x = os.path.join(PICTURES_2X, screen, name)
            if os.path.exists(path2x):
                img2x, info = load(path2x), describe(path, img) + "  + 2x drawing"
            else:
                img2x, info = img.resize((img.width * 2, img.height * 2), Image.NEAREST), describe(path, img) + "  (no 2x)"
            cells.append((f"{screen}.{element}", info, img, img2x))

    # Flow the cells into rows: 1x and 2x side by side, label above.
    placed, x, y, row_h = [], PAD, PAD, 0
    for label, info, img, img2x in cells:
        w = max(img.width * 3 + 12, int(font.getlength(label)), int(small.getlength(info)))
        h = 34 + img.height * 2
        if x + w > SHEET_WIDTH - PAD:
            x, y = PAD, y + row_h + PAD
            row_h = 0
        placed.append((x, y, label, info, img, img2x))
        x += w + 2 * PAD
        row_h = max(row_h, h)
    sheet = Image.new("RGB", (SHEET_WIDTH, y + row_h + PAD), (0, 0, 0))
    draw = ImageDraw.Draw(sheet)
    for x, y, label, info, img, img2x in placed:
        draw.text((x, y), label, font=font, fill=(235, 235, 235))
        draw.text((x, y + 15), info, font=small, fill=(140, 140, 150))
        sheet.paste(img, (x, y + 32))
        sheet.paste(img2x, (x + img.width + 12, y + 32))
    os.makedirs(os.path.dirname(out), exist_ok=True)
    sheet.save(out, optimize=True)
    print(f"{out}: {len(cells)} pictures")


def natural(name):
    import re
    return [int(t) if t.isdigit() else t for t in re.split(r"(\d+)", name)]


if __name__ == "__main__":
    main()
