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


BRASS = dict(light=rgb(255, 240, 160), mid=rgb(212, 180, 58), dark=rgb(132, 100, 18), edge=rgb(70, 50, 6))


def _framed(inner_tile, size):
    """A tile inside the black bevelled frame of the boards' cells; `inner_tile`
    draws the tile on a Layer of the given (supersampled) size."""
    n = size * art.SS
    frame = 3 * art.SS
    layer = Layer(n, n)
    x, y = _grid(n, n)
    layer.paint(rgb(14, 14, 18), np.ones((n, n)))
    # Bevel of the frame: a thin light line top-left, a dark line bottom-right.
    layer.paint(rgb(92, 96, 110), (np.minimum(x, y) < art.SS).astype(float))
    layer.paint(rgb(0, 0, 0), (np.maximum(x, y) > n - 1 - art.SS).astype(float))
    layer.over(inner_tile(n - 2 * frame), frame, frame)
    # The frame's inner lip casts a thin shadow onto the tile.
    lip = ((x >= frame) & (y >= frame) & (np.minimum(x, y) < frame + art.SS) & (np.maximum(x, y) < n - frame))
    layer.paint(rgb(0, 0, 0), lip.astype(float) * 0.55)
    return layer


def taken_tile(size=32):
    """A taken cell: a plain olive-yellow brass tile with darker edges, in the
    boards' black frame, with the same glassy gradient and top glow as the
    other tiles but no mark."""
    def brass(m):
        tile = glass_tile(m, m, BRASS, glow=True)
        x, y = _grid(m, m)
        # A faint inner bevel, so the plate reads as raised metal.
        d = np.minimum(np.minimum(x, y), np.minimum(m - 1 - x, m - 1 - y)) / art.SS
        band = np.clip(1 - np.abs(d - 3.2) / 0.8, 0, 1)
        lit = (x + y) < (m - 1)
        tile.paint(np.where(lit[..., None], rgb(255, 248, 200), rgb(96, 74, 10)), band * 0.45)
        return tile
    return _framed(brass, size).reduced()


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
    frame of full tiles in the lower part and, everywhere else, tiles caught
    turning over about their middle, seen foreshortened to half height."""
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
            if full:
                _glass_tile_with_mark(layer, kind, left * art.SS, top * art.SS, tile * art.SS)
            else:
                # Neighbours turn opposite ways, as a wave runs over the board.
                _turning_tile(layer, kind, left * art.SS, top * art.SS, tile * art.SS, away=(r + c) % 2 == 0)
    return layer.reduced()


def _tile_face(kind, w):
    """A w x w rounded glass tile bearing a black mark."""
    tile = Layer(w, w)
    body = rounded_rect(w, w, (0, 0, w - 1, w - 1), 3 * art.SS)
    glass = glass_tile(w, w, BLUE)
    glass.rgb *= body[..., None]
    glass.a *= body
    tile.over(glass)
    paint_black_mark(tile, mark_mask(kind, w, w, inset=6 * art.SS, thickness=3.8 * art.SS))
    return tile


def _glass_tile_with_mark(layer, kind, x, y, w):
    layer.over(_tile_face(kind, w), x, y)


def _warp(plane, w, h, quad):
    """Maps a w x w float plane onto the quadrilateral quad = (top-left,
    top-right, bottom-right, bottom-left) of a w x h plane, in perspective."""
    from PIL import Image
    src = [(0, 0), (w, 0), (w, w), (0, w)]
    # Solve for the perspective that takes each output corner to its source corner.
    a, b = [], []
    for (X, Y), (u, v) in zip(quad, src):
        a.append([X, Y, 1, 0, 0, 0, -u * X, -u * Y])
        a.append([0, 0, 0, X, Y, 1, -v * X, -v * Y])
        b += [u, v]
    coeffs = np.linalg.solve(np.array(a, dtype=float), np.array(b, dtype=float))
    img = Image.fromarray(plane.astype(np.float32), "F")
    return np.asarray(img.transform((w, h), Image.PERSPECTIVE, tuple(coeffs), Image.BILINEAR), dtype=float)


def _turning_tile(layer, kind, x, y, w, away):
    """A tile half turned over about its horizontal middle: its face
    foreshortened to half height in perspective (the far edge narrower),
    dimmed as it turns from the light, and its thickness showing as a dark
    strip along the near edge."""
    face = _tile_face(kind, w)
    h = w // 2
    edge = 2.2 * art.SS                 # the tile's thickness, seen edge-on
    narrow = 0.13 * w                   # how much the far edge draws in, each side
    fh = h - edge
    top = (w - h) // 2                  # the tile turns about the middle of its slot
    if away:
        # Top edge tipped away from the player: far edge at the top, the thickness below.
        quad = [(narrow, 0), (w - narrow, 0), (w, fh), (0, fh)]
        strip = (fh - 1, h)
    else:
        quad = [(0, edge), (w, edge), (w - narrow, h), (narrow, h)]
        strip = (0, edge + 1)
    tile = Layer(w, h)
    # The thickness: a darker blue band with a light lip, under (or over) the face.
    t = rounded_rect(w, h, (0 if away else narrow * 0.15, strip[0], w - 1, strip[1]), edge * 0.45)
    tile.paint(BLUE["dark"] * 0.8, t)
    lip = np.clip(t - np.roll(t, int(art.SS * 0.6), axis=0), 0, 1)
    tile.paint(mix(BLUE["mid"], np.ones(3), 0.3), lip * 0.7)
    rgb_w = np.stack([_warp(face.rgb[..., c], w, h, quad) for c in range(3)], axis=-1)
    a_w = np.clip(_warp(face.a, w, h, quad), 0, 1)
    warped = Layer(w, h)
    # Turned from the light: a little darker, and darker still towards the far edge.
    _, yy = _grid(w, h)
    far = (1 - yy / h) if away else yy / h
    warped.rgb = rgb_w * (0.9 - 0.22 * far)[..., None]
    warped.a = a_w
    tile.over(warped)
    layer.over(tile, x, y + top)
