"""The help picture: the main screen's keys in ten hand-lettered lines on black,
key names in magenta, actions in glowing yellow, remarks in red."""

import numpy as np
from PIL import Image, ImageDraw, ImageFont

import art
from art import Layer, blur, font_path, from_image, ramp, rgb

LINES = [
    "F1 - THIS SCREEN",
    "F2 - TWO PLAYERS MODE",
    "F3 - ONE PLAYER MODE",
    "F4 - EASY MODE (only one-player's game)",
    "F5 - NORMAL MODE (only one-player's game)",
    "F6 - HARD MODE (only one-player's game)",
    "F8 - ABOUT",
    "F10 or ESC - EXIT",
    "Enter or Space - NEW GAME",
    "Numpad's KEYS - CROSSES or NOUGHTS",
]

WIDTH, HEIGHT = 414, 247
FONT = "ComicNeue-Bold.otf"
LEFT = 8


def split(line):
    """(key, separator, action, remark) of one help line."""
    key, rest = line.split(" - ", 1)
    action, remark = (rest.split(" (", 1) + [""])[:2]
    return key, " - ", action, ("(" + remark) if remark else ""


def _mask(text_runs, font, size):
    """One mask per run, all on the same line canvas."""
    masks = []
    x = LEFT * art.SS
    for text in text_runs:
        img = Image.new("L", (WIDTH * art.SS, int(size * 1.6)), 0)
        ImageDraw.Draw(img).text((x, size * 0.15), text, font=font, fill=255)
        masks.append(from_image(img))
        x += font.getlength(text)
    return masks


def help_picture():
    path = font_path(FONT)
    pitch = HEIGHT / len(LINES)
    size = 200
    longest = max(LINES, key=lambda s: ImageFont.truetype(path, size).getlength(s))
    # The letter size is settled in 1x drawing pixels and scaled as a whole, so
    # that a 2x drawing sets its lines exactly as long as the 1x one.
    size = int(size * (WIDTH - LEFT - 6) / ImageFont.truetype(path, size).getlength(longest) * art.REDUCE)
    size = min(size, int(pitch * 0.86 * art.REDUCE)) * art.current_scale()
    font = ImageFont.truetype(path, size)
    canvas = Layer(WIDTH * art.SS, HEIGHT * art.SS)
    canvas.paint(np.zeros(3), np.ones((HEIGHT * art.SS, WIDTH * art.SS)))
    ascent, _ = font.getmetrics()
    for i, line in enumerate(LINES):
        key, sep, action, remark = split(line)
        key_m, sep_m, act_m, rem_m = _mask([key, sep, action, (" " + remark) if remark else ""], font, size)
        band = Layer(WIDTH * art.SS, key_m.shape[0])
        h = key_m.shape[0]
        v = (np.arange(h)[:, None] * np.ones((1, WIDTH * art.SS))) / h
        # Actions glow softly yellow behind their letters.
        glow = np.clip(blur(act_m, 2.4 * art.SS) * 1.6, 0, 1)
        band.paint(rgb(255, 160, 24), glow * 0.7)
        band.paint(ramp([(0.15, rgb(255, 128, 255)), (0.75, rgb(214, 40, 200))], v), np.maximum(key_m, sep_m))
        band.paint(ramp([(0.15, rgb(255, 255, 200)), (0.75, rgb(255, 222, 40))], v), act_m)
        band.paint(ramp([(0.15, rgb(255, 96, 84)), (0.75, rgb(214, 26, 26))], v), rem_m)
        top = int(round((i + 0.5) * pitch * art.SS - (size * 0.15 + ascent * 0.62)))
        canvas.over(band, 0, top)
    return canvas.reduced()
