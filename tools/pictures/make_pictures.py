#!/usr/bin/python3
"""Draws every picture of the game into assets/pictures/<Screen>/<Element>.<ext>,
and again at twice the size into assets/pictures-2x/<Screen>/<Element>.<ext>
(same name, same format; the mascot's hand-placed faces have no 2x drawing).

Run with Debian's python3 (it has PIL and numpy):
    /usr/bin/python3 tools/pictures/make_pictures.py [--scale 1|2] [Screen/Element ...]
The output is the same bytes on every run. The build only embeds the
committed files; run this after changing the artwork, then commit the result.
"""

import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import art  # noqa: E402
import formats  # noqa: E402
import help as help_screen  # noqa: E402
import mascot  # noqa: E402
import tiles  # noqa: E402
import words  # noqa: E402
from art import rgb  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = {1: os.path.join(ROOT, "assets", "pictures"), 2: os.path.join(ROOT, "assets", "pictures-2x")}

# Letter edges on transparent pictures are blended towards this colour, so
# that they meet the black screens softly without touching the transparent key.
EDGE = np.array([14, 10, 22]) / 255.0
OPAQUE_FROM = 0.34  # coverage from which an edge pixel is kept

# The menu words must stay inside these columns so that the game's hover
# ranges match what the player sees.
MENU_RANGES = {"NEW GAME": (2, 149), "ABOUT": (28, 121), "EXIT": (46, 106)}


def to_u8(a):
    return np.clip(np.round(a * 255), 0, 255).astype(np.uint8)


def transparent_gif(layer):
    """256-colour GIF89a: index 0 is the transparent black background."""
    keep = layer.a >= OPAQUE_FROM
    colour = layer.rgb + EDGE * (1 - layer.a[..., None])
    pixels = to_u8(colour)
    # Nothing that is kept may come out pure black, the transparent key.
    dark = pixels.max(axis=-1) < 6
    pixels[keep & dark] = to_u8(EDGE)
    palette = formats.palette_of(pixels[keep][None, ...], 255)
    palette = [c if max(c) >= 6 else tuple(to_u8(EDGE)) for c in palette]
    indices = formats.nearest(pixels, palette).astype(np.uint8) + 1
    indices[~keep] = 0
    full = formats.pad([(0, 0, 0)] + palette, 256, tuple(to_u8(EDGE)))
    return formats.gif89a(indices, full, transparent_index=0)


def opaque_gif(layer, colours):
    pixels = to_u8(layer.rgb)
    palette = formats.palette_of(pixels, colours)
    indices = formats.nearest(pixels, palette).astype(np.uint8)
    return formats.gif89a(indices, formats.pad(palette, colours, (0, 0, 0)))


def opaque_icon(layer):
    pixels = to_u8(layer.rgb)
    palette = formats.palette_of(pixels, 256)
    indices = formats.nearest(pixels, palette).astype(np.uint8)
    return formats.ico(indices, formats.pad(palette, 256, (0, 0, 0)), np.zeros(indices.shape, dtype=bool))


def face_icon(mood):
    indices, opaque = mascot.face(mood)
    return formats.ico(indices, mascot.PALETTE, ~opaque)


def bmp(layer):
    """24-bit BMP; a drawing of more than 256 colours is first reduced to 256,
    so that the game can still keep it as palette indices."""
    pixels = to_u8(layer.rgb)
    if len(np.unique(pixels.reshape(-1, 3), axis=0)) > 256:
        palette = formats.palette_of(pixels, 256)
        pixels = np.array(palette, dtype=np.uint8)[formats.nearest(pixels, palette)]
    return formats.bmp24(pixels)


def menu(word, lit):
    """A menu word that provably stays inside its hover columns."""
    first, last = MENU_RANGES[word]
    layer = words.menu_word(word, lit, (first, last))
    s = art.current_scale()
    cols = np.nonzero((layer.a >= OPAQUE_FROM).any(axis=0))[0]
    assert cols.min() >= first * s and cols.max() <= last * s + s - 1, (word, s, cols.min(), cols.max())
    return transparent_gif(layer)


BLUE_SQ = (rgb(130, 200, 255), rgb(30, 110, 245), rgb(8, 36, 150))
GREEN_SQ = (rgb(150, 255, 120), rgb(40, 196, 40), rgb(6, 96, 16))
RED_SQ = (rgb(255, 150, 120), rgb(236, 40, 30), rgb(120, 6, 12))


def catalogue():
    """(screen, file name, maker of the file's bytes), one entry per picture."""
    grin = lambda: face_icon("grin")  # noqa: E731
    return [
        ("Form1", "Image1.gif", lambda: transparent_gif(words.riveted("WAIT", 292, 105, 9.0))),
        ("Form1", "Image2.gif", lambda: transparent_gif(words.result_banner("YOU LOSE", gold=True, light=True))),
        ("Form1", "Image3.gif", lambda: transparent_gif(words.result_banner("YOU LOSE", gold=True, light=False))),
        ("Form1", "Picture1.gif", lambda: opaque_gif(tiles.mark_tile("cross"), 64)),
        ("Form1", "Picture2.gif", lambda: opaque_gif(tiles.mark_tile("ring"), 64)),
        ("Form1", "Picture3.bmp", lambda: bmp(tiles.taken_tile())),
        ("Form1", "Picture4.gif", lambda: opaque_gif(tiles.framed_tile("cross"), 64)),
        ("Form1", "Picture5.gif", lambda: opaque_gif(tiles.framed_tile("ring"), 64)),
        ("Form1", "Picture6.gif", lambda: opaque_gif(tiles.mark_tile("ring", tiles.RED), 64)),
        ("Form1", "Picture7.gif", lambda: opaque_gif(tiles.mark_tile("cross", tiles.RED), 64)),
        ("Form111", "icon.ico", lambda: opaque_icon(tiles.framed_tile("cross"))),
        ("Form111", "Command1.ico", lambda: opaque_icon(tiles.blank_cell())),
        ("Form111", "rboy1(1).ico", grin),
        ("Form111", "rboy2(2).ico", lambda: face_icon("laugh")),
        ("Form111", "Image4.ico", lambda: face_icon("tongue")),
        ("Form111", "Image1(18).ico", grin),
        ("Form111", "Image3.gif", lambda: transparent_gif(words.result_banner("YOU WIN", gold=False, light=True))),
        ("Form111", "Image16.gif", lambda: transparent_gif(words.result_banner("YOU WIN", gold=False, light=False))),
        ("Form111", "Image5.gif", lambda: transparent_gif(words.title())),
        ("Form111", "Image7.gif", lambda: menu("NEW GAME", lit=False)),
        ("Form111", "Image8.gif", lambda: menu("NEW GAME", lit=True)),
        ("Form111", "Image10.gif", lambda: menu("EXIT", lit=False)),
        ("Form111", "Image11.gif", lambda: menu("EXIT", lit=True)),
        ("Form111", "Image13.gif", lambda: menu("ABOUT", lit=False)),
        ("Form111", "Image14.gif", lambda: menu("ABOUT", lit=True)),
        ("Form111", "Image18.gif", lambda: transparent_gif(words.mode_label("ONE PLAYER", chosen=True))),
        ("Form111", "Image19.gif", lambda: transparent_gif(words.mode_label("ONE PLAYER", chosen=False))),
        ("Form111", "Image20.gif", lambda: transparent_gif(words.mode_label("TWO PLAYERS", chosen=False))),
        ("Form111", "Image21.gif", lambda: transparent_gif(words.mode_label("TWO PLAYERS", chosen=True))),
        ("Form111", "Image23.gif", lambda: opaque_gif(tiles.selector(GREEN_SQ), 256)),
        ("Form111", "Image2.gif", lambda: opaque_gif(tiles.selector(BLUE_SQ), 256)),
        ("Form111", "Image22.gif", lambda: opaque_gif(tiles.selector(RED_SQ), 256)),
        ("Form111", "Image24.gif", lambda: transparent_gif(words.strength_label("EASY", "green", 65))),
        ("Form111", "Image25.gif", lambda: transparent_gif(words.strength_label("NORMAL", "blue", 104))),
        ("Form111", "Image26.gif", lambda: transparent_gif(words.strength_label("HARD", "red", 67))),
        ("Form2", "Image1.gif", lambda: opaque_gif(help_screen.help_picture(), 64)),
        ("Form3", "Image1.gif", lambda: transparent_gif(words.riveted("REALLY?", 418, 68, 6.0))),
        ("Form3", "Image2.gif", lambda: transparent_gif(words.yes_no("YES", "dark"))),
        ("Form3", "Image3.gif", lambda: transparent_gif(words.yes_no("YES", "bright"))),
        ("Form3", "Image4.gif", lambda: transparent_gif(words.yes_no("NO", "dark"))),
        ("Form3", "Image5.gif", lambda: transparent_gif(words.yes_no("NO", "bright"))),
        ("Form3", "Image6.gif", lambda: transparent_gif(words.yes_no("YES", "blue"))),
        ("Form3", "Image7.gif", lambda: transparent_gif(words.yes_no("NO", "blue"))),
        ("About", "Image1.gif", lambda: transparent_gif(words.maker_logo())),
        ("About", "Image2.gif", lambda: opaque_gif(tiles.tile_picture(), 256)),
    ]


# Pictures stored twice: the copy is the same file, byte for byte.
COPIES = [(("Form111", "Image5.gif"), ("About", "Image5.gif"))]

# The mascot's faces are placed pixel by pixel at 32 x 32 (mascot.py): there
# is no finer drawing of them, so they have no 2x file and the game shows
# them enlarged.
HAND_PLACED = {("Form111", "rboy1(1).ico"), ("Form111", "rboy2(2).ico"), ("Form111", "Image4.ico"),
               ("Form111", "Image1(18).ico")}


def main(scales=(1, 2), only=None):
    for scale in scales:
        art.set_scale(scale)
        made = {}
        for screen, name, make in catalogue():
            if only and not any(o in f"{screen}/{name}" for o in only):
                continue
            if scale != 1 and (screen, name) in HAND_PLACED:
                continue
            data = make()
            made[(screen, name)] = data
            write(scale, screen, name, data)
        for source, copy in COPIES:
            if source in made:
                write(scale, *copy, made[source])
    art.set_scale(1)


def write(scale, screen, name, data):
    os.makedirs(os.path.join(OUT[scale], screen), exist_ok=True)
    with open(os.path.join(OUT[scale], screen, name), "wb") as f:
        f.write(data)
    print(f"{os.path.basename(OUT[scale])}/{screen}/{name}: {len(data)} bytes")


if __name__ == "__main__":
    args = sys.argv[1:]
    scales = (1, 2)
    if len(args) >= 2 and args[0] == "--scale":
        scales = (int(args[1]),)
        args = args[2:]
    main(scales, args)
