#!/usr/bin/python3
"""Draws the desktop icons: assets/icons/hicolor/<N>x<N>/apps/tictactoe.png.

Run with Debian's python3 (it has PIL and numpy), from anywhere:
    /usr/bin/python3 tools/pictures/make_icons.py
The output is the same bytes on every run; commit it.

Every size is drawn at its own size (supersampled like the game's pictures,
never an enlargement of a smaller one): a blue glass tile filling the icon
almost to its edges, bearing a grey metal cross and a gold metal nought, so
that even at 32 px it reads as noughts and crosses rather than as a close
button.
"""

import os
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from art import REDUCE, Layer, bevel, blur, mix, ramp, rgb, rounded_rect, shift  # noqa: E402
from tiles import BLUE, cross_mask, ring_mask  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "assets", "icons", "hicolor")
SIZES = (32, 48, 64, 96, 128, 192, 256)

STEEL = [(0, rgb(248, 250, 255)), (0.5, rgb(184, 190, 204)), (1, rgb(118, 124, 140))]
GOLD = [(0, rgb(255, 246, 196)), (0.5, rgb(250, 190, 64)), (1, rgb(176, 100, 12))]


def metal_mark(layer, mask, u, face):
    """A raised metal mark with a soft drop shadow; u = drawing pixels per
    32nd of the icon."""
    w, h = layer.size
    shadow = shift(blur(mask, u * 0.8), int(round(u * 0.9)), int(round(u * 1.1)))
    layer.paint(rgb(0, 12, 48), shadow * 0.7)
    diffuse, shine = bevel(mask, u * 1.1, 1.2)
    y = np.mgrid[0:h, 0:w][0] / h
    ys = np.nonzero(mask.any(axis=1))[0]
    t = (y - ys.min() / h) / max((ys.max() - ys.min()) / h, 1e-6)
    col = ramp(face, t)
    col = np.clip(col * (1 + 0.9 * diffuse[..., None]), 0, 1)
    col = mix(col, np.ones(3), np.clip(shine * 2, 0, 1))
    layer.paint(col, mask)


def icon(size):
    n = size * REDUCE
    u = n / 32.0
    layer = Layer(n, n)
    y, x = np.mgrid[0:n, 0:n].astype(float)
    margin = 0.5 * u if size <= 48 else 1.0 * u
    radius = 5.0 * u
    body = rounded_rect(n, n, (margin, margin, n - 1 - margin, n - 1 - margin), radius)
    # A dark rim, then the glass: gradient, glow at the top, lit upper edge.
    layer.paint(rgb(6, 20, 70), body)
    inset = margin + 1.1 * u
    glass = rounded_rect(n, n, (inset, inset, n - 1 - inset, n - 1 - inset), radius - 1.1 * u)
    t = (y - inset) / (n - 2 * inset)
    layer.paint(ramp([(0, BLUE["light"]), (0.45, BLUE["mid"]), (1, BLUE["dark"])], t), glass)
    glow = np.clip(1 - np.hypot((x - n * 0.5) / (n * 0.55), (y - n * 0.06) / (n * 0.4)), 0, 1) ** 1.3
    layer.paint(np.ones(3) * 0.97, glow * glass * 0.6)
    diffuse, _ = bevel(glass, 1.2 * u, 0.8)
    layer.paint(np.ones(3), np.clip(diffuse * 1.5, 0, 1) * glass * 0.6)
    layer.paint(BLUE["edge"], np.clip(-diffuse * 1.5, 0, 1) * glass * 0.8)

    # A cross in the upper left and a nought in the lower right.
    thick = 3.6 * u
    cross = cross_mask(n, n, (5.6 * u, 5.6 * u, 15.4 * u, 15.4 * u), thick)
    ring = ring_mask(n, n, (15.4 * u, 15.4 * u, 26.6 * u, 26.6 * u), 3.1 * u, 4.0 * u)
    metal_mark(layer, cross, u, STEEL)
    metal_mark(layer, ring, u, GOLD)
    small = layer.reduced()
    a = np.clip(small.a, 0, 1)
    colour = np.where(a[..., None] > 0, small.rgb / np.maximum(a, 1e-6)[..., None], 0)
    rgba = np.dstack([np.clip(np.round(colour * 255), 0, 255), np.clip(np.round(a * 255), 0, 255)])
    return Image.fromarray(rgba.astype(np.uint8), "RGBA")


def main():
    for size in SIZES:
        folder = os.path.join(OUT, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        icon(size).save(os.path.join(folder, "tictactoe.png"), optimize=True)
        print(f"{size}x{size}")


if __name__ == "__main__":
    main()
