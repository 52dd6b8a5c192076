#!/usr/bin/python3
"""Makes the desktop icons from the game's own icon, assets/pictures/Form111/icon.ico.

Run with Debian's python3 (it has PIL), from anywhere:
    /usr/bin/python3 tools/pictures/make_icons.py
It writes assets/icons/hicolor/<N>x<N>/apps/tictactoe.png, the same bytes on
every run; commit them. Rerun it whenever icon.ico is redrawn.

Every size is a whole-number nearest-neighbour enlargement of one of the
icon's own images, so each pixel stays a crisp square. A size that no image
divides evenly (48 for a 32-pixel icon) gets the largest image that fits,
enlarged by a whole number and centred on a transparent square.
"""

import os

from PIL import Image

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SOURCE = os.path.join(ROOT, "assets", "pictures", "Form111", "icon.ico")
OUT = os.path.join(ROOT, "assets", "icons", "hicolor")
SIZES = (32, 48, 64, 96, 128, 192, 256)


def icon_images(path):
    """The icon's own images by their width, as RGBA."""
    ico = Image.open(path)
    images = {}
    for size in sorted(ico.info["sizes"]):
        ico.size = size
        images[size[0]] = ico.copy().convert("RGBA")
    return images


def make(images, size):
    exact = [w for w in images if size % w == 0]
    fitting = [w for w in images if w <= size]
    if not fitting:
        raise SystemExit(f"no image of the icon fits {size}x{size}")
    base = max(exact) if exact else max(fitting)
    scale = size // base
    enlarged = images[base].resize((base * scale, base * scale), Image.NEAREST)
    canvas = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    offset = (size - enlarged.width) // 2
    canvas.paste(enlarged, (offset, offset))
    return canvas


def main():
    images = icon_images(SOURCE)
    for size in SIZES:
        folder = os.path.join(OUT, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        make(images, size).save(os.path.join(folder, "tictactoe.png"), optimize=True)
        print(f"{size}x{size}")


if __name__ == "__main__":
    main()
