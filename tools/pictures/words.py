"""The word pictures: banners, menu words, result banners, options and the
exit screen's words. Each function returns a final-size Layer whose
transparent parts become the GIF's transparent black.
"""

import numpy as np

from art import Layer, Style, blur, current_scale, dilate, letter, rgb, shift

TITLE = "TIC TAC TOE"
MAKER = ("GLIMMER", "KNOT")


def _chrome(top, upper, horizon, lower, bottom):
    """Top-to-bottom ramp of a polished metal face with a dark horizon line."""
    return [(0, top), (0.40, upper), (0.50, horizon), (0.57, lower), (1, bottom)]


STEEL = _chrome(rgb(236, 246, 255), rgb(150, 176, 208), rgb(62, 86, 124), rgb(104, 134, 174), rgb(196, 216, 238))
GOLD = _chrome(rgb(255, 250, 214), rgb(252, 198, 88), rgb(176, 88, 16), rgb(232, 148, 40), rgb(255, 222, 124))


def menu_word(word, lit, x_range):
    """NEW GAME, ABOUT, EXIT: steel blue, or orange-gold while the pointer is over it."""
    style = Style(face=GOLD if lit else STEEL, depth=2.6, direction=(0.5, 1),
                  side_near=rgb(128, 62, 14) if lit else rgb(62, 78, 106),
                  side_far=rgb(56, 24, 6) if lit else rgb(24, 30, 46),
                  outline=1.0, bevel=1.2, tracking=0.06)
    return letter(word, style, 150, 32, x_range=x_range, fill=0.97)


def riveted(word, width, height, depth):
    """WAIT and REALLY?: red riveted plates with blue-grey 3-D sides."""
    style = Style(face=[(0, rgb(255, 128, 104)), (0.18, rgb(246, 62, 44)), (0.6, rgb(214, 24, 22)),
                        (1, rgb(140, 8, 16))],
                  depth=depth, direction=(0.55, 1), side_near=rgb(132, 148, 174), side_far=rgb(48, 56, 76),
                  outline=1.2, outline_colour=rgb(30, 26, 40), bevel=depth * 0.22, gloss=0.9,
                  rivets=(depth * 0.36, depth * 1.15, depth * 0.17), plate_line=depth * 0.22, tracking=0.05)
    return letter(word, style, width, height, fill=0.97)


def result_banner(words, gold, light):
    """YOU WIN (metallic red) and YOU LOSE (red-gold), in a lighter and a darker shade.

    YOU WIN is the festive one: a saturated ruby chrome with a white highlight
    band, a gold rim and glints; its darker frame stays a deep crimson rather
    than dimming towards brown.
    """
    if gold:
        face = _chrome(rgb(255, 236, 170), rgb(246, 170, 70), rgb(156, 40, 16), rgb(214, 86, 30), rgb(255, 196, 96))
        if not light:
            face = [(p, c * 0.68) for p, c in face]
        style = Style(face=face, depth=2.4, direction=(0.5, 1), side_near=rgb(110, 24, 20) * (1 if light else 0.75),
                      side_far=rgb(44, 8, 10), outline=1.0, bevel=1.2, tracking=0.07,
                      gloss=0.8 if light else 0.35)
        return letter(words, style, 197, 32, fill=0.95)
    if light:
        face = [(0, rgb(255, 248, 240)), (0.16, rgb(255, 150, 130)), (0.40, rgb(255, 34, 30)),
                (0.50, rgb(120, 0, 8)), (0.58, rgb(214, 12, 20)), (1, rgb(255, 112, 84))]
        side_near, side_far, rim, gloss, sheen = rgb(150, 12, 16), rgb(60, 0, 8), rgb(255, 204, 72), 1.0, 0.8
    else:
        face = [(0, rgb(240, 120, 110)), (0.16, rgb(214, 40, 36)), (0.40, rgb(176, 6, 14)),
                (0.50, rgb(70, 0, 6)), (0.58, rgb(140, 0, 12)), (1, rgb(200, 30, 30))]
        side_near, side_far, rim, gloss, sheen = rgb(96, 0, 8), rgb(36, 0, 4), rgb(160, 96, 20), 0.5, 0.3
    style = Style(face=face, depth=2.4, direction=(0.5, 1), side_near=side_near, side_far=side_far,
                  outline=1.0, outline_colour=rim, bevel=1.2, tracking=0.07, gloss=gloss, sheen=sheen)
    banner = letter(words, style, 197, 32, fill=0.95)
    if light:
        _glints(banner, [(0.09, 0.22), (0.47, 0.16), (0.93, 0.25)])
    return banner


def _glints(layer, spots):
    """Small four-pointed star glints at (x, y) fractions of the picture,
    drawn only where the lettering is, so the background stays clear."""
    import art
    w, h = layer.size
    s = art.current_scale()
    yy, xx = np.mgrid[0:h, 0:w].astype(float)
    for fx, fy in spots:
        cols = np.nonzero((layer.a >= 0.5).any(axis=0))[0]
        x0 = cols.min() + fx * (cols.max() - cols.min())
        rows = np.nonzero(layer.a[:, int(round(x0))] >= 0.5)[0]
        if len(rows) == 0:
            continue
        y0 = rows.min() + fy * (rows.max() - rows.min())
        dx, dy = np.abs(xx - x0) / s, np.abs(yy - y0) / s
        star = np.clip(1 - dx / 6 - dy * 0.9, 0, 1) + np.clip(1 - dy / 6 - dx * 0.9, 0, 1)
        star = np.clip(star + np.clip(1 - np.hypot(dx, dy) / 2.0, 0, 1), 0, 1) * (layer.a >= 0.5)
        layer.paint(np.ones(3), star)


def title():
    """The game's title banner: purple running into teal, in deep 3-D letters."""
    style = Style(face=[(0, rgb(255, 236, 255)), (0.42, rgb(212, 170, 236)), (0.5, rgb(120, 70, 160)),
                        (0.58, rgb(170, 130, 210)), (1, rgb(236, 214, 255))],
                  face_across=[(0, rgb(176, 64, 232)), (0.45, rgb(120, 100, 220)), (1, rgb(20, 214, 170))],
                  across_mix=0.85, depth=4.0, direction=(0.45, 1),
                  side_near=rgb(64, 40, 110), side_far=rgb(22, 46, 60), outline=1.1, bevel=1.5,
                  tracking=0.08)
    return letter(TITLE, style, 369, 43, fill=0.97)


def maker_logo():
    """The maker's logo: the name in purple 3-D letters with a small trademark sign."""
    style = Style(face=[(0, rgb(244, 214, 255)), (0.45, rgb(176, 96, 224)), (0.52, rgb(98, 36, 150)),
                        (0.6, rgb(140, 70, 200)), (1, rgb(210, 160, 246))],
                  depth=4.5, direction=(0.5, 1), side_near=rgb(78, 34, 118), side_far=rgb(28, 10, 46),
                  outline=1.2, bevel=1.6, tracking=0.06)
    logo = letter(None, style, 189, 91, fill=0.94, x_range=(0, 176), lines=[(MAKER[0], 1.0), (MAKER[1], 1.0)])
    # The trademark sign sits at the top right of the second line.
    rows = np.nonzero((logo.a > 0.3).any(axis=1))[0]
    lower = rows[rows > (rows.min() + rows.max()) / 2]
    cols = np.nonzero((logo.a[lower.min():] > 0.3).any(axis=0))[0]
    mark_style = Style(font="LeagueSpartan-Bold.otf", face=[(0, rgb(250, 230, 255)), (1, rgb(196, 150, 236))],
                       outline=0.8, bevel=0.5, gloss=0.0, tracking=0.1)
    mark = letter("TM", mark_style, 13, 8, fill=1.0)
    logo.over(mark, int(cols.max()) + current_scale(), int(lower.min()) + current_scale())
    return _lifted(logo)


def _lifted(layer):
    """Sets lettering off whatever lies under it: a pale lilac stroke around
    its dark outline and a deep violet drop shadow, neither of them black."""
    s = current_scale()
    out = Layer(*layer.size)
    body = layer.a
    # Whole-pixel widths and offsets, so the 2x drawing lifts its letters alike.
    shadow = blur(shift(dilate(body, 2 * s), s, 2 * s), 0.6 * s)
    out.paint(rgb(46, 18, 74), np.clip(shadow * 1.3, 0, 1))
    stroke = blur(dilate(body, s), 0.35 * s)
    out.paint(rgb(236, 222, 255), np.clip(stroke * 1.2, 0, 1))
    out.over(layer)
    return out


def mode_label(words, chosen):
    """ONE PLAYER / TWO PLAYERS: bright cyan when chosen, dark blue when offered."""
    if chosen:
        face = [(0, rgb(214, 255, 255)), (0.45, rgb(60, 226, 246)), (1, rgb(18, 150, 196))]
        side = rgb(10, 80, 110)
    else:
        face = [(0, rgb(96, 124, 214)), (0.45, rgb(44, 64, 170)), (1, rgb(26, 38, 120))]
        side = rgb(16, 22, 70)
    style = Style(font="LeagueSpartan-Bold.otf", face=face, depth=1.4, direction=(0.5, 1), side_near=side,
                  side_far=side * 0.6, outline=0.8, bevel=0.9, gloss=0.7 if chosen else 0.3, tracking=0.06)
    return letter(words, style, 180, 22, fill=0.95)


STRENGTH_FACES = {
    "green": ([(0, rgb(214, 255, 200)), (0.45, rgb(96, 226, 70)), (1, rgb(30, 140, 30))], rgb(14, 70, 16)),
    "blue": ([(0, rgb(200, 226, 255)), (0.45, rgb(76, 140, 250)), (1, rgb(30, 66, 190))], rgb(14, 30, 96)),
    "red": ([(0, rgb(255, 204, 196)), (0.45, rgb(246, 70, 56)), (1, rgb(170, 20, 24))], rgb(86, 10, 12)),
}


def strength_label(word, colour, width):
    face, side = STRENGTH_FACES[colour]
    style = Style(font="LeagueSpartan-Bold.otf", face=face, depth=1.2, direction=(0.5, 1), side_near=side,
                  side_far=side * 0.6, outline=0.8, bevel=0.9, tracking=0.06)
    return letter(word, style, width, 19, fill=0.95)


def yes_no(word, look):
    """YES / NO on the exit screen: orange metal (dark or bright) or glossy blue."""
    if look == "blue":
        face = [(0, rgb(226, 240, 255)), (0.4, rgb(110, 170, 250)), (0.52, rgb(30, 80, 200)),
                (1, rgb(90, 150, 240))]
        side, gloss = rgb(20, 40, 110), 1.0
    else:
        face = _chrome(rgb(255, 236, 190), rgb(255, 170, 60), rgb(180, 70, 10), rgb(236, 120, 30),
                       rgb(255, 200, 110))
        side, gloss = rgb(120, 50, 10), 0.8
        if look == "dark":
            # A deep orange, not a dimmed one: the hue stays saturated and the
            # top keeps a (softer) highlight.
            face = _chrome(rgb(255, 206, 140), rgb(226, 104, 8), rgb(110, 34, 0), rgb(184, 70, 0),
                           rgb(232, 128, 34))
            side, gloss = rgb(92, 30, 0), 0.55
    style = Style(face=face, depth=3.0, direction=(0.5, 1), side_near=side, side_far=side * 0.45,
                  outline=1.1, bevel=1.4, gloss=gloss, sheen=0.5 if look == "blue" else 0.0, tracking=0.06)
    return letter(word, style, 100, 43, fill=0.86)
