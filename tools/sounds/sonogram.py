#!/usr/bin/env python3
"""Draws a clip's spectrogram before and after a change, one above the other.

    python3 tools/sounds/sonogram.py BEFORE.wav AFTER.wav OUT.png

Each panel shows the clip's waveform (top strip) and its spectrogram: time
across (the longer clip fills the width; ticks every 10 ms, 100 ms or 1 s),
frequency up to the clip's Nyquist limit (a mark every kHz), level from
-80 dB (black) to 0 dB (white) relative to a full-scale sine. Both panels
share one time scale. Needs python3-numpy and python3-pil.
"""

import pathlib
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from measure import read_wave  # noqa: E402

WIDTH = 720
SPECTRUM_HEIGHT = 200
WAVE_HEIGHT = 60
LABEL = 16
FLOOR_DB = -80.0


def colour(level):
    """A black-purple-orange-white ramp for levels in [0, 1]."""
    stops = [(0.0, (0, 0, 0)), (0.3, (60, 15, 110)), (0.55, (190, 45, 90)), (0.8, (250, 160, 40)),
             (1.0, (255, 255, 230))]
    out = np.zeros(level.shape + (3,))
    for (a, ca), (b, cb) in zip(stops, stops[1:]):
        m = (level >= a) & (level <= b)
        f = ((level - a) / (b - a))[m][:, None]
        out[m] = np.array(ca) * (1 - f) + np.array(cb) * f
    return out.astype(np.uint8)


def tick(seconds):
    return 0.01 if seconds < 0.3 else 0.1 if seconds < 3 else 1.0


def panel(path, seconds, title):
    rate, _, frames = read_wave(path)
    x = frames.mean(axis=1)
    width = WIDTH
    px_per_second = WIDTH / seconds
    window = 256 if rate > 10000 else 192
    if seconds < 0.3:
        window //= 4  # a short clip: finer in time
    hann = np.hanning(window)
    padded = np.concatenate([np.zeros(window // 2), x, np.zeros(window)])
    columns = []
    for c in range(width):
        at = int(c / px_per_second * rate)
        piece = padded[at:at + window] if c / px_per_second * rate < len(x) else np.zeros(window)
        spectrum = np.abs(np.fft.rfft(piece * hann)) / (hann.sum() / 2)
        columns.append(20 * np.log10(np.maximum(spectrum, 1e-9)))
    db = np.array(columns).T[::-1]  # low frequencies at the bottom
    level = np.clip((db - FLOOR_DB) / -FLOOR_DB, 0, 1)
    spec = Image.fromarray(colour(level)).resize((width, SPECTRUM_HEIGHT), Image.BILINEAR)

    image = Image.new("RGB", (width, LABEL + WAVE_HEIGHT + SPECTRUM_HEIGHT), (24, 24, 24))
    draw = ImageDraw.Draw(image)
    draw.text((4, 2), title, fill=(230, 230, 230), font=ImageFont.load_default())
    mid = LABEL + WAVE_HEIGHT // 2
    draw.line([(0, mid), (width, mid)], fill=(70, 70, 70))
    for c in range(width):
        a, b = int(c / px_per_second * rate), int((c + 1) / px_per_second * rate)
        if a >= len(x):
            break
        part = x[a:max(b, a + 1)]
        top, bottom = part.max(), part.min()
        draw.line([(c, mid - top * WAVE_HEIGHT / 2), (c, mid - bottom * WAVE_HEIGHT / 2)], fill=(120, 200, 255))
    image.paste(spec, (0, LABEL + WAVE_HEIGHT))
    for khz in range(1, int(rate / 2000) + 1):
        y = LABEL + WAVE_HEIGHT + SPECTRUM_HEIGHT - int(khz * 1000 / (rate / 2) * SPECTRUM_HEIGHT)
        draw.line([(0, y), (6, y)], fill=(255, 255, 255))
        draw.text((8, y - 6), f"{khz} kHz", fill=(200, 200, 200), font=ImageFont.load_default())
    step = tick(seconds)
    for k in range(1, int(seconds / step) + 1):
        xpos = int(k * step * px_per_second)
        draw.line([(xpos, LABEL + WAVE_HEIGHT - 4), (xpos, LABEL + WAVE_HEIGHT)], fill=(200, 200, 200))
    return image


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    before, after, out = argv[1:]
    seconds = max(len(read_wave(p)[2]) / read_wave(p)[0] for p in (before, after))
    name = pathlib.Path(after).stem
    top = panel(before, seconds, f"clip {name}, before")
    bottom = panel(after, seconds, f"clip {name}, after (ticks every {tick(seconds) * 1000:.0f} ms)")
    image = Image.new("RGB", (top.width, top.height + bottom.height + 6), (0, 0, 0))
    image.paste(top, (0, 0))
    image.paste(bottom, (0, top.height + 6))
    pathlib.Path(out).parent.mkdir(parents=True, exist_ok=True)
    # A palette of 64 colours keeps the file small and looks the same.
    image.quantize(colors=64, dither=Image.Dither.NONE).save(out, optimize=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
