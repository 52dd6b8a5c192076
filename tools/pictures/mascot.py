"""The mascot: a red-haired cartoon boy's face in three moods, as 16-colour
32 x 32 icons. All faces share one silhouette, and exactly FACE_PIXELS of the
1024 pixels belong to it; the rest is left to the icon's transparent mask.
"""

import numpy as np
from PIL import Image, ImageDraw

SIZE = 32
FACE_PIXELS = 1024 - 410
K = 8  # drawing scale

PALETTE = [
    (0, 0, 0),         # 0 around the face (masked)
    (58, 22, 14),      # 1 outline
    (255, 208, 166),   # 2 skin
    (226, 156, 116),   # 3 skin shade
    (200, 60, 92),     # 4 tongue shade
    (222, 62, 20),     # 5 hair
    (140, 28, 10),     # 6 hair shade
    (255, 142, 52),    # 7 hair light
    (255, 255, 255),   # 8 white
    (40, 96, 196),     # 9 iris
    (128, 18, 34),     # 10 mouth
    (242, 104, 128),   # 11 tongue
    (246, 136, 124),   # 12 cheek
    (184, 96, 52),     # 13 freckle
    (20, 20, 38),      # 14 pupil
    (206, 210, 222),   # 15 teeth shade
]

OUTLINE = PALETTE[1]

# The hair's five spikes, as triangles in pixel coordinates.
SPIKES = [
    [(6.0, 11.0), (3.6, 4.8), (10.0, 7.6)],
    [(9.0, 7.0), (9.6, 0.6), (14.6, 5.4)],
    [(13.4, 5.6), (17.2, 0.0), (19.2, 5.6)],
    [(18.0, 5.4), (24.0, 1.4), (23.4, 8.0)],
    [(22.4, 7.6), (28.6, 5.4), (26.6, 12.0)],
]


def _s(*v):
    return [c * K for c in v]


def _head(d, fill, grow=0):
    """Head, ears and hair as one silhouette; `grow` widens it for the outline."""
    g = grow
    d.ellipse(_s(3.2 - g, 13.6 - g, 8.4 + g, 22.4 + g), fill=fill)      # left ear
    d.ellipse(_s(23.6 - g, 13.6 - g, 28.8 + g, 22.4 + g), fill=fill)    # right ear
    d.ellipse(_s(5.6 - g, 6.4 - g, 26.4 + g, 30.6 + g), fill=fill)      # face
    d.chord(_s(4.6 - g, 3.0 - g, 27.4 + g, 22.0 + g), 180, 360, fill=fill)  # hair cap
    for tri in SPIKES:
        cx = sum(p[0] for p in tri) / 3
        cy = sum(p[1] for p in tri) / 3
        pts = []
        for x, y in tri:
            dx, dy = x - cx, y - cy
            n = max((dx * dx + dy * dy) ** 0.5, 1e-6)
            pts.append(((x + dx / n * g) * K, (y + dy / n * g) * K))
        d.polygon(pts, fill=fill)


def _hair(d):
    hair, shade, light = PALETTE[5], PALETTE[6], PALETTE[7]
    d.chord(_s(4.6, 3.0, 27.4, 20.4), 180, 360, fill=hair)
    for tri in SPIKES:
        d.polygon([(x * K, y * K) for x, y in tri], fill=hair)
    # Fringe: a ragged lower edge over the forehead.
    fringe = [(5.2, 11.4), (8.2, 9.4), (9.6, 12.2), (12.0, 9.0), (14.0, 11.6), (16.4, 8.8), (18.4, 11.6),
              (20.6, 9.0), (22.6, 12.0), (24.2, 9.4), (26.8, 11.4), (26.8, 8.0), (5.2, 8.0)]
    d.polygon([(x * K, y * K) for x, y in fringe], fill=hair)
    for seg in ([(8, 6.4), (10.2, 3.0)], [(14.6, 4.4), (16.6, 1.6)], [(20.0, 4.6), (22.8, 2.6)]):
        d.line([(x * K, y * K) for x, y in seg], fill=light, width=int(1.4 * K))
    d.arc(_s(6.6, 5.0, 25.4, 20.0), 200, 250, fill=light, width=int(1.2 * K))
    for seg in ([(12.0, 10.2), (11.4, 8.2)], [(16.4, 10.0), (16.2, 7.8)], [(20.6, 10.2), (21.2, 8.2)]):
        d.line([(x * K, y * K) for x, y in seg], fill=shade, width=int(0.9 * K))


def _skin(d):
    skin, shade = PALETTE[2], PALETTE[3]
    d.ellipse(_s(3.8, 14.2, 7.8, 21.8), fill=shade)
    d.ellipse(_s(24.2, 14.2, 28.2, 21.8), fill=shade)
    d.ellipse(_s(4.8, 15.6, 6.8, 20.4), fill=skin)
    d.ellipse(_s(25.2, 15.6, 27.2, 20.4), fill=skin)
    d.ellipse(_s(6.2, 7.0, 25.8, 30.0), fill=shade)
    d.ellipse(_s(6.4, 7.0, 25.0, 28.8), fill=skin)


# Facial features are placed pixel by pixel, so each reads clearly at 32 x 32.
# Sprite letters: o outline, W white, P pupil, B iris, M mouth, T tongue,
# t tongue shade, S skin shade, C cheek, F freckle, H hair shade, s teeth shade.
SPRITE_COLOURS = {"o": 1, "W": 8, "P": 14, "B": 9, "M": 10, "T": 11, "t": 4, "S": 3, "C": 12, "F": 13,
                  "H": 6, "s": 15}

EYE_OPEN = [
    ".ooo.",
    "oWWWo",
    "oBPWo",
    "oPPWo",
    ".ooo.",
]
EYE_OPEN_R = [row[::-1] for row in EYE_OPEN]
EYE_SHUT = [
    ".ooo.",
    "o...o",
]
BROW = [
    ".HHH.",
    "H...H",
]
GRIN = [
    "S...............S",
    ".M.............M.",
    ".MM...........MM.",
    "..MMM.......MMM..",
    "....MMMMMMMMM....",
    ".......SSS.......",
]
LAUGH = [
    "ooooooooooooo",
    "oWWWWWWWWWWWo",
    ".osssssssssso.",
    ".oMMMMMMMMMMo.",
    "..oMMTTTTMMo..",
    "...oTTTTTTo...",
    "....oooooo....",
]
TONGUE = [
    "M...........M",
    ".MMMMMMMMMMM.",
    "....oTTTTo...",
    "....oTTtTo...",
    "....oTTtTo...",
    ".....oooo....",
]
CHEEKS = [
    "CC...........CC",
    ".F.F.......F.F.",
]
NOSE = [
    ".S.",
    "S.S",
]


def _stamp(indices, sprite, left, top):
    for dy, row in enumerate(sprite):
        for dx, ch in enumerate(row):
            if ch != ".":
                indices[top + dy, left + dx] = SPRITE_COLOURS[ch]


def _features(indices, mood):
    _stamp(indices, CHEEKS, 8, 20)
    _stamp(indices, NOSE, 15, 19)
    if mood == "grin":
        _stamp(indices, BROW, 10, 12)
        _stamp(indices, BROW, 17, 12)
        _stamp(indices, EYE_OPEN, 10, 14)
        _stamp(indices, EYE_OPEN_R, 17, 14)
        _stamp(indices, GRIN, 8, 20)
    elif mood == "laugh":
        _stamp(indices, BROW, 10, 12)
        _stamp(indices, BROW, 17, 12)
        _stamp(indices, EYE_SHUT, 10, 16)
        _stamp(indices, EYE_SHUT, 17, 16)
        _stamp(indices, LAUGH, 10, 21)
    else:
        _stamp(indices, BROW, 10, 12)
        _stamp(indices, BROW, 17, 11)
        _stamp(indices, EYE_SHUT, 10, 16)
        _stamp(indices, EYE_OPEN_R, 17, 14)
        _stamp(indices, TONGUE, 10, 22)


def silhouette():
    """The mask of the face: the FACE_PIXELS pixels best covered by the drawn head."""
    img = Image.new("L", (SIZE * K, SIZE * K), 0)
    _head(ImageDraw.Draw(img), 255, grow=0.55)
    cover = np.asarray(img, dtype=float).reshape(SIZE, K, SIZE, K).mean(axis=(1, 3))
    y, x = np.mgrid[0:SIZE, 0:SIZE]
    order = np.lexsort((x.ravel(), y.ravel(), -cover.ravel()))
    inside = np.zeros(SIZE * SIZE, dtype=bool)
    inside[order[:FACE_PIXELS]] = True
    return inside.reshape(SIZE, SIZE)


def face(mood):
    """Palette indices (32 x 32) and the opaque mask of one mood."""
    img = Image.new("RGB", (SIZE * K, SIZE * K), OUTLINE)
    d = ImageDraw.Draw(img)
    _skin(d)
    _hair(d)
    # Outline: everything outside the drawn head but inside the silhouette stays OUTLINE.
    inner = Image.new("L", img.size, 0)
    _head(ImageDraw.Draw(inner), 255, grow=-0.35)
    img = Image.composite(img, Image.new("RGB", img.size, OUTLINE), inner)
    small = np.asarray(img, dtype=float).reshape(SIZE, K, SIZE, K, 3)
    # Majority colour per pixel keeps lines crisp; ties fall back to the average.
    pal = np.array(PALETTE, dtype=float)
    flat = small.reshape(SIZE, K, SIZE, K, 3).transpose(0, 2, 1, 3, 4).reshape(SIZE, SIZE, K * K, 3)
    dist = ((flat[..., None, :] - pal) ** 2).sum(-1)
    votes = np.argmin(dist, axis=-1)
    indices = np.zeros((SIZE, SIZE), dtype=np.uint8)
    for yy in range(SIZE):
        for xx in range(SIZE):
            counts = np.bincount(votes[yy, xx], minlength=len(PALETTE))
            indices[yy, xx] = int(np.argmax(counts))
    _features(indices, mood)
    mask = silhouette()
    indices[~mask] = 0
    indices[mask & (indices == 0)] = 1
    return indices, mask
