#!/usr/bin/env python3
"""Measures the game's sound clips: loudness (A-weighted), peak, length.

    python3 tools/sounds/measure.py                  the clips in assets/sounds
    python3 tools/sounds/measure.py DIR_OR_WAV ...   other clips

Prints a Markdown table, one row per clip. Needs python3-numpy.

Loudness is the A-weighted level of the part of the clip that sounds, in dB
relative to a full-scale sine (dB FS, A-weighted): the clip is A-weighted
(IEC 61672 curve, 0 dB at 1 kHz), cut into 50 ms blocks (hop 12.5 ms; a clip
shorter than a block, with the silence after it, is one block), and the
mean power of the blocks within 20 dB of the loudest is compared with the
power of a full-scale sine. A stereo clip counts the mean of its two
channels, as a mono clip is heard on both. Peak is the largest sample in dB
relative to full scale; length is the data chunk's length.
"""

import math
import pathlib
import struct
import sys

import numpy as np

CLIP_DIR = pathlib.Path(__file__).resolve().parents[2] / "assets" / "sounds"

BLOCK = 0.050
HOP = 0.0125
GATE_DB = 20.0


def read_wave(path):
    """(rate, channels, samples as float frames x channels in [-1, 1)) of an 8- or 16-bit PCM WAVE."""
    b = pathlib.Path(path).read_bytes()
    if b[:4] != b"RIFF" or b[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a RIFF WAVE file")
    end = min(len(b), 8 + struct.unpack_from("<I", b, 4)[0])
    at, fmt, data = 12, None, None
    while at + 8 <= end:
        tag, size = b[at:at + 4], struct.unpack_from("<I", b, at + 4)[0]
        body = b[at + 8:at + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", body)
        elif tag == b"data":
            data = body
        at += 8 + size + (size & 1)
    if fmt is None or data is None or fmt[0] != 1:
        raise ValueError(f"{path}: no PCM format or no data")
    _, channels, rate, _, _, bits = fmt
    if bits == 8:
        x = (np.frombuffer(data, dtype=np.uint8).astype(np.float64) - 128.0) / 128.0
    elif bits == 16:
        x = np.frombuffer(data[:len(data) // 2 * 2], dtype="<i2").astype(np.float64) / 32768.0
    else:
        raise ValueError(f"{path}: {bits}-bit samples")
    frames = len(x) // channels
    return rate, channels, x[:frames * channels].reshape(frames, channels)


def a_weighting(freqs):
    """The A-weighting curve's gain (not dB) at `freqs`, 1.0 at 1 kHz."""
    f2 = np.asarray(freqs, dtype=np.float64) ** 2
    ra = (12194.0 ** 2 * f2 ** 2) / ((f2 + 20.6 ** 2) * np.sqrt((f2 + 107.7 ** 2) * (f2 + 737.9 ** 2))
                                    * (f2 + 12194.0 ** 2))
    return ra * 10 ** (2.0 / 20)


def weighted(x, rate):
    """`x` (one channel) through the A-weighting filter, done on the whole clip's spectrum."""
    n = 1 << (len(x) * 2 - 1).bit_length()  # zero-padded: the filter's ringing is not wrapped round
    spectrum = np.fft.rfft(x, n)
    return np.fft.irfft(spectrum * a_weighting(np.fft.rfftfreq(n, 1.0 / rate)), n)[:len(x)]


def loudness(rate, frames):
    """The gated A-weighted level in dB FS (a full-scale sine is 0), or -inf for silence."""
    power = np.mean([weighted(frames[:, c], rate) ** 2 for c in range(frames.shape[1])], axis=0)
    block, hop = int(round(BLOCK * rate)), int(round(HOP * rate))
    starts = range(0, max(1, len(power) - block + 1), hop)
    blocks = np.array([np.sum(power[s:s + block]) / block for s in starts])
    if blocks.max() <= 0:
        return -math.inf
    kept = blocks[blocks >= blocks.max() * 10 ** (-GATE_DB / 10)]
    return 10 * math.log10(np.mean(kept) / 0.5)


def measure(path):
    rate, channels, frames = read_wave(path)
    peak = np.max(np.abs(frames))
    return {
        "clip": pathlib.Path(path).stem,
        "loudness": loudness(rate, frames),
        "peak": 20 * math.log10(peak) if peak > 0 else -math.inf,
        "seconds": len(frames) / rate,
        "format": f"{'stereo' if channels == 2 else 'mono'}, {rate} Hz",
    }


def clips(args):
    paths = []
    for a in args or [str(CLIP_DIR)]:
        p = pathlib.Path(a)
        paths += sorted(p.glob("*.wav")) if p.is_dir() else [p]
    return paths


def main(argv):
    rows = [measure(p) for p in clips(argv[1:])]
    print("| Clip | Format | Length | Loudness (dB FS, A-weighted) | Peak (dB FS) |")
    print("|---|---|---|---|---|")
    for r in rows:
        print(f"| {r['clip']} | {r['format']} | {r['seconds']:.3f} s | {r['loudness']:.1f} | {r['peak']:.1f} |")
    levels = [r["loudness"] for r in rows if math.isfinite(r["loudness"])]
    if len(levels) > 1:
        print(f"\nSpread of loudness: {max(levels) - min(levels):.1f} dB "
              f"({min(levels):.1f} to {max(levels):.1f} dB FS, A-weighted).")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
