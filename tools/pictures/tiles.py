"""The game's square pictures: mark tiles, the blank and taken cells, the
strength selector squares and the about screen's tile picture.

All are drawn at SS times their size on Layers and reduced at the end.
"""

import numpy as np

import art
from art import Layer, bevel, blur, ellipse, mix, ramp, rgb, rounded_rect, shape_mask

BLUE = dict(light=rgb(120, 215, 255), mid=rgb(30, 125, 240), dark=rgb(10, 45, 150), edge=rgb(5, 25, 90))
RED = dict(light=rgb(255, 150, 120), mid=rgb(230, 40, 35), dark=rgb(130, 10, 20), edge=rgb(70, 5, 10))


def _grid(w, h):
    y, x = np.mgrid[0:h, 0:w].astype(float)
    return x, y


def glass_tile(w, h, colours, glow=True):
    """A bright glassy tile filling w x h (supersampled units): vertical
    gradient, a soft glow at the top and a lit rim."""
    x, y = _grid(w, h)
    t = y / (h - 1)
    col = ramp([(0, colours["light"]), (0.45, colours["mid"]), (1, colours["dark"])], t)
    layer = Layer(w, h)
    layer.paint(col, np.ones((h, w)))
    if glow:
        g = np.clip(1 - np.hypot((x - w * 0.5) / (w * 0.55), (y - h * 0.05) / (h * 0.42)), 0, 1) ** 1.3
        layer.paint(np.ones(3) * 0.97, g * 0.75)
    # Rim: lighter top-left edge, darker bottom-right edge.
    rim = max(1, int(round(min(w, h) * 0.05)))
    edge_l = np.clip(1 - np.minimum(x, y) / rim, 0, 1)
    edge_d = np.clip(1 - np.minimum(w - 1 - x, h - 1 - y) / rim, 0, 1)
    layer.paint(mix(colours["light"], np.ones(3), 0.4), edge_l * 0.8)
    layer.paint(colours["edge"], edge_d * 0.9)
    return layer


def cross_mask(w, h, box, thickness):
    x0, y0, x1, y1 = box

    def draw(d):
        d.line([(x0, y0), (x1, y1)], fill=255, width=int(thickness))
        d.line([(x0, y1), (x1, y0)], fill=255, width=int(thickness))
        r = thickness / 2
        for cx, cy in ((x0, y0), (x1, y1), (x0, y1), (x1, y0)):
            d.ellipse([cx - r + 1, cy - r + 1, cx + r - 1, cy + r - 1], fill=255)
    return shape_mask(w, h, draw)


def ring_mask(w, h, box, thickness, radius):
    x0, y0, x1, y1 = box
    outer = rounded_rect(w, h, box, radius)
    inner = rounded_rect(w, h, (x0 + thickness, y0 + thickness, x1 - thickness, y1 - thickness),
                         max(1, radius - thickness * 0.8))
    return np.clip(outer - inner, 0, 1)


def mark_mask(kind, w, h, inset, thickness):
    box = (inset, inset, w - 1 - inset, h - 1 - inset)
    if kind == "cross":
        return cross_mask(w, h, box, thickness)
    return ring_mask(w, h, box, thickness, radius=(w - 2 * inset) * 0.32)


def paint_black_mark(layer, mask):
    """A glossy black mark: nearly black with a faint sheen on its upper edges."""
    w, h = layer.size
    layer.paint(rgb(0, 20, 60), blur(mask, art.SS * 0.8) * 0.45)   # soft contact shadow
    diffuse, shine = bevel(mask, art.SS * 0.9)
    col = np.ones((h, w, 3)) * rgb(8, 8, 14)
    col = mix(col, rgb(90, 110, 150), np.clip(diffuse * 1.4, 0, 1))
    col = mix(col, np.ones(3), np.clip(shine * 1.5, 0, 0.6))
    layer.paint(col, mask)


def paint_grey_mark(layer, mask):
    """A raised grey metal mark with a drop shadow."""
    w, h = layer.size
    shadow = np.roll(np.roll(blur(mask, art.SS * 0.7), art.SS, axis=0), art.SS, axis=1)
    layer.paint(rgb(0, 10, 40), shadow * 0.75)
    diffuse, shine = bevel(mask, art.SS * 1.1, 1.2)
    _, y = _grid(w, h)
    col = ramp([(0, rgb(235, 238, 245)), (0.5, rgb(175, 180, 192)), (1, rgb(120, 125, 138))], y / h)
    col = np.clip(col * (1 + 0.9 * diffuse[..., None]), 0, 1)
    col = mix(col, np.ones(3), np.clip(shine * 2, 0, 1))
    layer.paint(col, mask)


def mark_tile(kind, colours=BLUE, size=32):
    """Black cross or ring on a bright glass tile (the demo screen's marks)."""
    n = size * art.SS
    layer = glass_tile(n, n, colours)
    paint_black_mark(layer, mark_mask(kind, n, n, inset=7 * art.SS, thickness=4.2 * art.SS))
    return layer.reduced()


def framed_tile(kind, size=32):
    """Grey 3-D mark on a blue tile inside a black bevelled frame (the boards' free cells)."""
    n = size * art.SS
    frame = 3 * art.SS
    layer = Layer(n, n)
    x, y = _grid(n, n)
    layer.paint(rgb(14, 14, 18), np.ones((n, n)))
    # Bevel of the frame: a thin light line top-left, a dark line bottom-right.
    outer_l = (np.minimum(x, y) < art.SS).astype(float)
    outer_d = (np.maximum(x, y) > n - 1 - art.SS).astype(float)
    layer.paint(rgb(92, 96, 110), outer_l)
    layer.paint(rgb(0, 0, 0), outer_d)
    inner = Layer(n - 2 * frame, n - 2 * frame)
    inner.over(glass_tile(n - 2 * frame, n - 2 * frame, BLUE, glow=True))
    m = n - 2 * frame
    paint_grey_mark(inner, mark_mask(kind, m, m, inset=4.5 * art.SS, thickness=4.2 * art.SS))
    layer.over(inner, frame, frame)
    # The frame's inner lip casts a thin shadow onto the tile.
    lip = ((x >= frame) & (y >= frame) & (np.minimum(x, y) < frame + art.SS) & (np.maximum(x, y) < n - frame)).astype(float)
    layer.paint(rgb(0, 0, 0), lip * 0.55)
    return layer.reduced()


def taken_tile(size=32):
    """Plain olive-yellow square with darker edges."""
    n = size * art.SS
    x, y = _grid(n, n)
    layer = Layer(n, n)
    # Plain face, just a touch lighter in the middle so it does not look dead.
    centre = np.hypot(x - n / 2, y - n / 2) / (n * 0.7)
    layer.paint(ramp([(0, rgb(198, 188, 68)), (1, rgb(178, 168, 54))], centre), np.ones((n, n)))
    d = np.minimum(np.minimum(x, y), np.minimum(n - 1 - x, n - 1 - y)) / art.SS
    lit = (x + y) < (n - 1)
    layer.paint(np.where(lit[..., None], rgb(128, 120, 34), rgb(100, 92, 22)), np.clip(1 - (d - 0.5) / 2.0, 0, 1))
    layer.paint(rgb(72, 66, 14), np.clip(1 - d, 0, 1))
    return layer.reduced()


def blank_cell(size=32):
    """Glowing blue square, brightest at the top left."""
    n = size * art.SS
    x, y = _grid(n, n)
    layer = Layer(n, n)
    r = np.hypot(x, y) / (n * 1.414)
    layer.paint(ramp([(0, rgb(190, 240, 255)), (0.25, rgb(70, 170, 255)), (0.7, rgb(20, 80, 215)),
                      (1, rgb(8, 35, 130))], r), np.ones((n, n)))
    d = np.minimum(np.minimum(x, y), np.minimum(n - 1 - x, n - 1 - y)) / art.SS
    edge = np.clip(1 - d / 1.5, 0, 1)
    lit = (x + y) < (n - 1)
    layer.paint(rgb(210, 245, 255), edge * lit * 0.7)
    layer.paint(rgb(5, 20, 80), edge * ~lit * 0.9)
    return layer.reduced()


def selector(colour, w=16, h=17):
    """A glossy square of the strength selector, on black."""
    W, H = w * art.SS, h * art.SS
    x, y = _grid(W, H)
    light, mid, dark = colour
    layer = Layer(W, H)
    layer.paint(rgb(0, 0, 0), np.ones((H, W)))
    box = (0.5 * art.SS, 0.5 * art.SS, W - 0.5 * art.SS, H - 0.5 * art.SS)
    body = rounded_rect(W, H, box, 3.2 * art.SS)
    layer.paint(mix(dark, np.zeros(3), 0.55), body)
    inner = rounded_rect(W, H, (1.3 * art.SS, 1.3 * art.SS, W - 1.3 * art.SS, H - 1.3 * art.SS), 2.4 * art.SS)
    t = y / H
    layer.paint(ramp([(0, mid), (0.5, dark), (0.85, mid), (1, light)], t), inner)
    # Gloss: a bright cap over the upper half, fading downwards.
    gloss = rounded_rect(W, H, (2.0 * art.SS, 1.7 * art.SS, W - 2.0 * art.SS, H * 0.5), 2 * art.SS)
    fade = np.clip(1 - (y - 1.7 * art.SS) / (H * 0.5 - 1.7 * art.SS), 0, 1)
    layer.paint(mix(light, np.ones(3), 0.5), gloss * (0.15 + 0.6 * fade))
    glint = ellipse(W, H, (3.0 * art.SS, 2.3 * art.SS, 5.6 * art.SS, 4.0 * art.SS))
    layer.paint(np.ones(3), glint * 0.9)
    return layer.reduced()


def tile_picture(size=156):
    """Blue glass tiles with crosses and rings in five columns on black: a
    frame of full tiles in the lower part and tiles turning over (squashed to
    half height) everywhere else."""
    n = size * art.SS
    layer = Layer(n, n)
    layer.paint(np.zeros(3), np.ones((n, n)))
    pitch, tile, first = 31, 28, 2
    columns = [first + c * pitch for c in range(5)]
    rows = [first + 1 + r * pitch for r in range(5)]   # top of each row's slot
    for r, top in enumerate(rows):
        for c, left in enumerate(columns):
            full = r == 1 or r == 4 or (r in (2, 3) and c in (0, 4))
            kind = "cross" if (r + c) % 2 == 0 else "ring"
            th = tile if full else tile // 2
            y = top + (tile - th) // 2
            _glass_tile_with_mark(layer, kind, left * art.SS, y * art.SS, tile * art.SS, th * art.SS)
    return layer.reduced()


def _glass_tile_with_mark(layer, kind, x, y, w, h):
    tile = Layer(w, h)
    body = rounded_rect(w, h, (0, 0, w - 1, h - 1), 3 * art.SS * h / w)
    glass = glass_tile(w, h, BLUE)
    glass.rgb *= body[..., None]
    glass.a *= body
    tile.over(glass)
    square = Layer(w, w)
    paint_black_mark(square, mark_mask(kind, w, w, inset=6 * art.SS, thickness=3.8 * art.SS))
    if h != w:
        # Squash the mark with the tile, as if seen turning over.
        from PIL import Image
        rgb_img = Image.fromarray((square.rgb * 255).astype(np.uint8)).resize((w, h), Image.BOX)
        a_img = Image.fromarray((square.a * 255).astype(np.uint8)).resize((w, h), Image.BOX)
        square = Layer(w, h)
        square.rgb = np.asarray(rgb_img, dtype=float) / 255
        square.a = np.asarray(a_img, dtype=float) / 255
    tile.over(square)
    layer.over(tile, x, y)
