"""Drawing helpers shared by the picture generators: float RGBA layers,
supersampled shapes, masks, lighting, and the 3-D lettering used for every
word picture of the game.

Everything is drawn in drawing pixels, SS of them to a catalogue pixel, and
averaged down REDUCE x REDUCE to one output pixel, so edges come out
anti-aliased. At scale 1 a picture comes out at its catalogue size; at scale 2
the same geometry is drawn on twice as many drawing pixels and comes out at
twice the size, just as finely supersampled.
"""

import math
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

REDUCE = 4  # drawing pixels averaged, across and down, into one output pixel
SS = REDUCE  # drawing pixels to a catalogue pixel; REDUCE times the scale


def set_scale(scale):
    """Draws the pictures made from now on at `scale` times their catalogue size."""
    global SS
    SS = REDUCE * scale


def current_scale():
    """How many output pixels the pictures drawn now have to a catalogue pixel."""
    return SS // REDUCE

FONT_DIRS = ["/usr/share/fonts/opentype", "/usr/share/fonts/truetype"]


def font_path(name):
    for base in FONT_DIRS:
        for root, _, files in os.walk(base):
            if name in files:
                return os.path.join(root, name)
    raise SystemExit(f"font {name} not found: run tools/pictures/install-deps.sh")


# --- layers -----------------------------------------------------------------

class Layer:
    """A premultiplied RGBA float image (values 0..1)."""

    def __init__(self, w, h):
        self.rgb = np.zeros((h, w, 3))
        self.a = np.zeros((h, w))

    @property
    def size(self):
        return self.a.shape[1], self.a.shape[0]

    def paint(self, colour, alpha):
        """Paints `colour` (3-vector or H x W x 3, 0..1) with coverage `alpha` over."""
        alpha = np.clip(alpha, 0, 1)
        colour = np.broadcast_to(np.asarray(colour, dtype=float), self.rgb.shape)
        self.rgb = colour * alpha[..., None] + self.rgb * (1 - alpha[..., None])
        self.a = alpha + self.a * (1 - alpha)

    def over(self, other, x=0, y=0):
        """Composites another layer on top at (x, y)."""
        w, h = other.size
        W, H = self.size
        x0, y0, x1, y1 = max(x, 0), max(y, 0), min(x + w, W), min(y + h, H)
        if x0 >= x1 or y0 >= y1:
            return
        src_rgb = other.rgb[y0 - y:y1 - y, x0 - x:x1 - x]
        src_a = other.a[y0 - y:y1 - y, x0 - x:x1 - x][..., None]
        self.rgb[y0:y1, x0:x1] = src_rgb + self.rgb[y0:y1, x0:x1] * (1 - src_a)
        self.a[y0:y1, x0:x1] = src_a[..., 0] + self.a[y0:y1, x0:x1] * (1 - src_a[..., 0])

    def reduced(self, factor=None):
        """Box-averaged to 1/factor of the size, REDUCE unless given (premultiplied,
        so edges stay clean)."""
        factor = factor or REDUCE
        w, h = self.size
        out = Layer(w // factor, h // factor)
        out.rgb = self.rgb.reshape(h // factor, factor, w // factor, factor, 3).mean(axis=(1, 3))
        out.a = self.a.reshape(h // factor, factor, w // factor, factor).mean(axis=(1, 3))
        return out


def rgb(*hex_or_tuple):
    """Colour from '#rrggbb' or 0..255 components, as a 0..1 vector."""
    if len(hex_or_tuple) == 1 and isinstance(hex_or_tuple[0], str):
        h = hex_or_tuple[0].lstrip("#")
        return np.array([int(h[i:i + 2], 16) for i in (0, 2, 4)]) / 255.0
    return np.array(hex_or_tuple, dtype=float) / 255.0


def ramp(stops, t):
    """Piecewise-linear colour ramp. stops: [(position, colour)], t: array."""
    t = np.clip(t, 0, 1)
    pos = np.array([p for p, _ in stops])
    cols = np.array([c for _, c in stops])
    out = np.empty(t.shape + (3,))
    for ch in range(3):
        out[..., ch] = np.interp(t, pos, cols[:, ch])
    return out


def mix(a, b, t):
    """Blend of colours a and b; t is a number or a 2-D mask."""
    t = np.asarray(t, dtype=float)
    if t.ndim == 2:
        t = t[..., None]
    return a * (1 - t) + b * t


# --- masks --------------------------------------------------------------------

def to_image(mask):
    return Image.fromarray(np.clip(mask * 255 + 0.5, 0, 255).astype(np.uint8), "L")


def from_image(img):
    return np.asarray(img, dtype=float) / 255.0


def blur(mask, radius):
    if radius <= 0:
        return mask
    return from_image(to_image(mask).filter(ImageFilter.GaussianBlur(radius)))


def shift(mask, dx, dy):
    """Moves a mask by whole pixels, filling with zero."""
    out = np.zeros_like(mask)
    h, w = mask.shape
    xs, xd = (0, dx) if dx >= 0 else (-dx, 0)
    ys, yd = (0, dy) if dy >= 0 else (-dy, 0)
    cw, ch = w - abs(dx), h - abs(dy)
    if cw > 0 and ch > 0:
        out[yd:yd + ch, xd:xd + cw] = mask[ys:ys + ch, xs:xs + cw]
    return out


def dilate(mask, radius):
    """Round-ish dilation by `radius` pixels (alternating square and cross steps)."""
    out = mask
    for i in range(int(round(radius))):
        if i % 2 == 0:
            out = from_image(to_image(out).filter(ImageFilter.MaxFilter(3)))
        else:
            out = np.maximum.reduce([out, shift(out, 1, 0), shift(out, -1, 0), shift(out, 0, 1), shift(out, 0, -1)])
    return out


def erode(mask, radius):
    return 1 - dilate(1 - mask, radius)


def shape_mask(w, h, draw_fn):
    """A mask drawn with PIL's ImageDraw at the given (already supersampled) size."""
    img = Image.new("L", (w, h), 0)
    draw_fn(ImageDraw.Draw(img))
    return from_image(img)


def rounded_rect(w, h, box, radius):
    return shape_mask(w, h, lambda d: d.rounded_rectangle(box, radius=radius, fill=255))


def ellipse(w, h, box):
    return shape_mask(w, h, lambda d: d.ellipse(box, fill=255))


# --- lighting -------------------------------------------------------------------

LIGHT = np.array([-0.55, -0.75, 0.9]) / np.linalg.norm([-0.55, -0.75, 0.9])
HALF = (LIGHT + np.array([0, 0, 1.0])) / np.linalg.norm(LIGHT + np.array([0, 0, 1.0]))


def bevel(mask, radius, height=1.0):
    """Lighting of a mask seen as a raised pad whose edges round off over `radius`.

    Returns (diffuse, specular): diffuse is 0 on flat areas, positive on edges
    facing the light (top left) and negative on the far edges; specular is a
    glint on the lit edges.
    """
    hf = blur(mask, radius)
    gy, gx = np.gradient(hf)
    k = height * radius * 2.2
    n = np.stack([-gx * k, -gy * k, np.ones_like(hf)], axis=-1)
    n /= np.linalg.norm(n, axis=-1, keepdims=True)
    diffuse = n @ LIGHT - LIGHT[2]
    shine = np.clip(n @ HALF, 0, 1) ** 24 - HALF[2] ** 24
    return diffuse, np.clip(shine, 0, 1)


# --- lettering -----------------------------------------------------------------

class Style:
    """How a word picture is lettered. Lengths are in catalogue pixels."""

    def __init__(self, **kw):
        self.font = "LeagueSpartan-Black.otf"
        self.tracking = 0.04        # extra space between letters, in em
        self.face = [(0, rgb(255, 255, 255)), (1, rgb(128, 128, 128))]  # top-to-bottom ramp
        self.face_across = None     # optional left-to-right tint ramp, multiplied in
        self.across_mix = 0.0
        self.depth = 0.0            # extrusion length
        self.direction = (0.45, 1.0)
        self.side_near = rgb(90, 100, 120)
        self.side_far = rgb(40, 45, 60)
        self.outline = 1.0
        self.outline_colour = rgb(22, 18, 34)
        self.bevel = 1.0            # bevel radius
        self.bevel_light = 0.9
        self.gloss = 0.8            # specular glint on the bevel
        self.sheen = 0.0            # soft white band across the upper half
        self.rivets = None          # (inset, spacing, radius) or None
        self.rivet_colour = (rgb(245, 240, 235), rgb(120, 110, 110))
        self.plate_line = 0.0       # dark engraved line this far inside the edge
        self.__dict__.update(kw)


def text_mask(lines, font_file, size, tracking, line_gap=0.18, zoom=1):
    """Ink mask of one or more centred lines. lines: [(text, relative size)].

    The letter sizes and the line gap are rounded at `size` and then scaled by
    the whole number `zoom`, so a mask drawn at zoom 2 has exactly the
    proportions of the one drawn at zoom 1, only finer.
    """
    rows = []
    for text, rel in lines:
        font = ImageFont.truetype(font_file, max(1, int(round(size * rel))) * zoom)
        track = tracking * size * rel * zoom
        width = sum(font.getlength(c) for c in text) + track * (len(text) - 1)
        ascent, descent = font.getmetrics()
        img = Image.new("L", (int(width + size * zoom), ascent + descent + int(size * zoom * 0.5)), 0)
        d = ImageDraw.Draw(img)
        x = size * zoom * 0.5
        for c in text:
            d.text((x, size * zoom * 0.25), c, font=font, fill=255)
            x += font.getlength(c) + track
        m = from_image(img)
        ys, xs = np.nonzero(m > 0)
        rows.append(m[ys.min():ys.max() + 1, xs.min():xs.max() + 1])
    gap = int(round(line_gap * size)) * zoom
    w = max(r.shape[1] for r in rows)
    h = sum(r.shape[0] for r in rows) + gap * (len(rows) - 1)
    out = np.zeros((h, w))
    y = 0
    for r in rows:
        x = (w - r.shape[1]) // 2
        out[y:y + r.shape[0], x:x + r.shape[1]] = r
        y += r.shape[0] + gap
    return out


def _ink_extent(style):
    dx, dy = style.direction
    n = math.hypot(dx, dy)
    ex = abs(dx / n * style.depth) + 2 * style.outline
    ey = abs(dy / n * style.depth) + 2 * style.outline
    return ex, ey


def letter(words, style, width, height, x_range=None, fill=0.94, lines=None):
    """Draws `words` in `style` centred in a width x height picture (catalogue pixels).

    x_range: (first, last) catalogue columns the whole lettering must stay within.
    fill: how much of the available width or height the lettering takes.
    Returns a Layer of the output size: the catalogue size times the scale.
    """
    lines = lines or [(words, 1.0)]
    font_file = font_path(style.font)
    first, last = x_range if x_range else (0, width - 1)
    avail_w = (last - first + 1) * fill
    avail_h = height * fill
    probe = text_mask(lines, font_file, 200, style.tracking)
    ex, ey = _ink_extent(style)
    scale = min((avail_w - ex) / probe.shape[1], (avail_h - ey) / probe.shape[0])
    size = 200 * scale * REDUCE
    ink = text_mask(lines, font_file, size, style.tracking, zoom=current_scale())
    art = render(ink, style)
    ys, xs = np.nonzero(art.a > 0.02)
    canvas = Layer(width * SS, height * SS)
    cx = (first + last + 1) / 2 * SS
    x = int(round(cx - (xs.min() + xs.max() + 1) / 2))
    y = int(round((height * SS - (ys.max() - ys.min() + 1)) / 2 - ys.min()))
    canvas.over(art, x, y)
    return canvas.reduced()


def render(ink, style):
    """The lettering of an ink mask at supersampled scale: outline, extrusion
    and the lit face, as a Layer."""
    s = SS
    dx, dy = style.direction
    n = math.hypot(dx, dy)
    depth = style.depth * s
    steps = int(math.ceil(depth))
    ox, oy = dx / n * depth, dy / n * depth
    margin = int(style.outline * s) + 4
    h, w = ink.shape
    W = w + int(abs(ox)) + 2 * margin
    H = h + int(abs(oy)) + 2 * margin
    px = margin + (int(abs(ox)) if ox < 0 else 0)
    py = margin + (int(abs(oy)) if oy < 0 else 0)
    face = np.zeros((H, W))
    face[py:py + h, px:px + w] = ink

    # Extrusion: copies of the face pushed back along the direction, the nearest on top.
    side_a = np.zeros_like(face)
    side_c = np.zeros(face.shape + (3,))
    for i in range(steps, 0, -1):
        t = i / max(steps, 1)
        m = shift(face, int(round(ox * t)), int(round(oy * t)))
        col = mix(style.side_near, style.side_far, t)
        side_c = side_c * (1 - m[..., None]) + col * m[..., None]
        side_a = np.maximum(side_a, m)
    body = np.maximum(face, side_a)

    layer = Layer(W, H)
    if style.outline > 0:
        layer.paint(style.outline_colour, dilate(body, style.outline * s))
    if steps:
        # Shade the sides: darker where they turn away from the light.
        sd, _ = bevel(side_a, 1.2 * s, 0.6)
        side_rgb = np.clip(side_c * (1 + 0.9 * sd[..., None]), 0, 1)
        layer.paint(side_rgb, side_a)

    v = (np.arange(H)[:, None] * np.ones((1, W)) - py) / h
    col = ramp(style.face, v)
    if style.face_across is not None:
        u = (np.arange(W)[None, :] * np.ones((H, 1)) - px) / w
        col = mix(col, col * ramp(style.face_across, u) * 1.6, style.across_mix)
    if style.sheen:
        band = np.clip(1 - np.abs(v - 0.2) / 0.2, 0, 1) ** 1.5 * style.sheen
        col = mix(col, np.ones(3), band * 0.6)
    diffuse, shine = bevel(face, style.bevel * s, 1.0)
    col = col * (1 + style.bevel_light * diffuse[..., None])
    col = mix(col, np.ones(3), np.clip(shine * style.gloss * 3, 0, 1))
    if style.plate_line:
        inner = erode(face, style.plate_line * s)
        line = np.clip(face - inner, 0, 1) * np.clip(dilate(inner, 0.6 * s) - inner, 0, 1)
        col = mix(col, col * 0.55, line)
    layer.paint(np.clip(col, 0, 1), face)
    if style.rivets:
        _rivets(layer, face, style)
    return layer


def _rivets(layer, face, style):
    """Round rivet heads along a line `inset` inside the letters' edges."""
    inset, spacing, radius = (v * SS for v in style.rivets)
    path = (erode(face, inset) > 0.5) & (erode(face, inset + 1) < 0.5)
    ys, xs = np.nonzero(path)
    chosen = []
    for y, x in sorted(zip(ys.tolist(), xs.tolist())):
        if all((x - cx) ** 2 + (y - cy) ** 2 >= spacing ** 2 for cx, cy in chosen):
            chosen.append((x, y))
    light, dark = style.rivet_colour
    r = int(radius + 2 * SS)
    yy, xx = np.mgrid[-r:r + 1, -r:r + 1].astype(float)
    d = np.sqrt(xx ** 2 + yy ** 2)
    shadow = np.clip((radius + SS * 0.6 - np.sqrt((xx - SS * 0.6) ** 2 + (yy - SS * 0.7) ** 2)) / SS, 0, 1) * 0.65
    cover = np.clip(radius - d + 0.5, 0, 1)
    t = np.clip((xx + yy) / (2.6 * radius) + 0.5, 0, 1)
    head = ramp([(0, light), (0.5, mix(light, dark, 0.4)), (1, dark)], t)
    glint = np.clip(1 - np.sqrt((xx + radius * 0.35) ** 2 + (yy + radius * 0.35) ** 2) / (radius * 0.5), 0, 1)
    head = mix(head, np.ones(3), glint * 0.9)
    for cx, cy in chosen:
        patch = Layer(2 * r + 1, 2 * r + 1)
        patch.paint(rgb(50, 8, 12), shadow)
        patch.paint(head, cover)
        layer.over(patch, cx - r, cy - r)
