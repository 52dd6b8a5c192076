#!/usr/bin/env python3
"""Makes the game's nine sound clips, assets/sounds/<id>.wav.

Every clip is synthesised from fixed numbers (its noise comes from our own
seeded generator), so each run writes the same bytes. The build embeds the
committed files and never runs this script: after changing a clip, run it and
commit the new files.

    python3 tools/sounds/make_sounds.py           write the clips
    python3 tools/sounds/make_sounds.py --check   compare with the files on disk

Each clip is a whole RIFF WAVE image of 8-bit unsigned PCM whose size, format
and header layout (fmt chunk of 16 or 18 bytes, optional fact chunk, pad
byte, trailing LIST chunk, two bytes after the RIFF chunk) are fixed by the
game's sound table below.
"""

import math
import pathlib
import struct
import sys

OUT_DIR = pathlib.Path(__file__).resolve().parents[2] / "assets" / "sounds"


# --- building blocks -----------------------------------------------------------

class Noise:
    """xorshift32: white noise in [-1, 1) that is the same on every machine."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x / 2147483648.0 - 1.0


def silence(n):
    return [0.0] * n


def fade_edges(signal, rate, fade_in, fade_out):
    """Raised-cosine ramps at both ends, so a clip starts and stops without a click."""
    n = len(signal)
    a = max(1, int(fade_in * rate))
    b = max(1, int(fade_out * rate))
    for i in range(min(a, n)):
        signal[i] *= 0.5 - 0.5 * math.cos(math.pi * i / a)
    for i in range(min(b, n)):
        signal[n - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / b)
    return signal


def normalise(signal, peak):
    top = max(abs(s) for s in signal)
    return [s * peak / top for s in signal] if top > 0 else signal


def bandpass(signal, rate, centre, q):
    """Two-pole resonator (constant peak gain) used to colour noise."""
    w = 2 * math.pi * centre / rate
    alpha = math.sin(w) / (2 * q)
    b0, b2 = alpha, -alpha
    a0, a1, a2 = 1 + alpha, -2 * math.cos(w), 1 - alpha
    out = []
    x1 = x2 = y1 = y2 = 0.0
    for x in signal:
        y = (b0 * x + b2 * x2 - a1 * y1 - a2 * y2) / a0
        x2, x1 = x1, x
        y2, y1 = y1, y
        out.append(y)
    return out


def partials(freq, rate, shape):
    """(frequency, amplitude) pairs of `shape` that stay below the Nyquist limit."""
    return [(freq * k, amp) for k, amp in shape if freq * k < 0.45 * rate]


def to_u8(signal):
    return bytes(max(0, min(255, math.floor(128 + 127 * s + 0.5))) for s in signal)


# --- the clips ------------------------------------------------------------------

def refused_buzz(n, rate):
    """61, a refused move: a soft, steady buzzer tone on 410 Hz."""
    tone = partials(410.0, rate, [(k, 1.0 / k ** 1.8) for k in range(1, 10)])
    signal = [sum(a * math.sin(2 * math.pi * f * i / rate) for f, a in tone) for i in range(n)]
    return fade_edges(normalise(signal, 0.35), rate, 0.012, 0.015)


def move_click(n, rate):
    """64, a mark placed: one short wooden tock, over within 40 ms."""
    noise = Noise(64)
    signal = []
    for i in range(n):
        t = i / rate
        body = math.sin(2 * math.pi * 620 * t) * math.exp(-t / 0.012)
        knock = 0.6 * math.sin(2 * math.pi * 1750 * t) * math.exp(-t / 0.006)
        snap = 0.5 * noise.next() * math.exp(-t / 0.0015)
        signal.append(body + knock + snap)
    return fade_edges(normalise(signal, 0.75), rate, 0.0006, 0.01)


def cheer_burst(n, rate):
    """67, the end of a game: a crowd burst of claps and cheering that dies away."""
    noise = Noise(67)
    claps = silence(n)
    i = 0
    while i < n:
        loud = 0.4 + 0.6 * (noise.next() + 1) / 2
        decay = 0.004 + 0.004 * (noise.next() + 1) / 2
        for k in range(min(int(0.03 * rate), n - i)):
            claps[i + k] += loud * noise.next() * math.exp(-k / rate / decay)
        i += 20 + int(50 * (noise.next() + 1) / 2)  # about 250 claps a second
    claps = bandpass(claps, rate, 1500, 0.9)
    roar = [noise.next() for _ in range(n)]
    roar = [a + b for a, b in zip(bandpass(roar, rate, 700, 2.5), bandpass(roar, rate, 1200, 3.0))]
    signal = []
    for i in range(n):
        t = i / n
        swell = min(1.0, i / (0.03 * rate))
        fade = 1.0 if t < 0.2 else (1 - (t - 0.2) / 0.8) ** 2
        signal.append(swell * fade * (claps[i] + 0.5 * roar[i]))
    # A little saturation lifts the loudness of the burst without harsh peaks.
    top = max(abs(s) for s in signal)
    signal = [math.tanh(2.0 * s / top) for s in signal]
    return fade_edges(normalise(signal, 0.8), rate, 0.002, 0.01)


def mallet(signal, rate, start, freq, loud, ring):
    """Adds one marimba-like hit: a ringing tone with a quick bright overtone."""
    tone = partials(freq, rate, [(1, 1.0), (3.9, 0.35), (2.0, 0.12)])
    for i in range(int(start * rate), len(signal)):
        t = i / rate - start
        env = min(1.0, t / 0.0015)
        signal[i] += loud * env * sum(
            a * math.sin(2 * math.pi * f * t) * math.exp(-t / (ring if k == 0 else ring / 5))
            for k, (f, a) in enumerate(tone))


def about_jingle(n, rate):
    """70, the ABOUT button: a run of mallet hits up and back down, fading as it goes."""
    run = [523.25, 659.26, 783.99, 1046.50, 1318.51, 1174.66, 1046.50, 880.00, 783.99, 1046.50]
    signal = silence(n)
    for step, freq in enumerate(run):
        start = 0.01 + 0.13 * step + (0.1 if step == len(run) - 1 else 0.0)
        ring = 0.25 if step == len(run) - 1 else 0.12
        mallet(signal, rate, start, freq, 1.0 - 0.05 * step, ring)
    return fade_edges(normalise(signal, 0.7), rate, 0.001, 0.04)


def choice_blip(n, rate):
    """72, a choice made: a short rising blip that moves from left to right (stereo frames)."""
    phase = 0.0
    frames = []
    for i in range(n // 2):
        t = i / rate
        freq = 900 + 450 * min(1.0, t / 0.05)
        phase += 2 * math.pi * freq / rate
        env = min(1.0, t / 0.003) * math.exp(-t / 0.045)
        s = env * (math.sin(phase) + 0.2 * math.sin(2 * phase))
        pan = -0.4 + 0.8 * min(1.0, t / 0.08)
        frames.append((s * math.cos((pan + 1) * math.pi / 4), s * math.sin((pan + 1) * math.pi / 4)))
    left = fade_edges(normalise([l for l, _ in frames], 0.6), rate, 0.0005, 0.01)
    right = fade_edges(normalise([r for _, r in frames], 0.6), rate, 0.0005, 0.01)
    return [s for pair in zip(left, right) for s in pair]


def bell(signal, rate, start, freq, ring):
    for i in range(int(start * rate), len(signal)):
        t = i / rate - start
        env = min(1.0, t / 0.004)
        signal[i] += env * (math.sin(2 * math.pi * freq * t) * math.exp(-t / ring)
                            + 0.3 * math.sin(2 * math.pi * 2 * freq * t) * math.exp(-t / (ring / 2))
                            + 0.1 * math.sin(2 * math.pi * 3 * freq * t) * math.exp(-t / (ring / 4)))


def wait_chime(n, rate):
    """73, the WAIT screen: 0.6 s of silence, then ding (650 Hz), dong, dong (325 Hz)."""
    signal = silence(n)
    bell(signal, rate, 0.6, 650.0, 0.40)
    bell(signal, rate, 1.3, 325.0, 0.45)
    bell(signal, rate, 2.0, 325.0, 0.45)
    return fade_edges(normalise(signal, 0.6), rate, 0.0, 0.08)


# MIDI note numbers; None is a rest. One step is an eighth note.
TUNE = [
    [(72, 1), (76, 1), (79, 1), (76, 1), (84, 2), (79, 2)],
    [(None, 2)],
    [(81, 1), (79, 1), (76, 1), (79, 1), (74, 4)],
    [(None, 2)],
    [(72, 1), (76, 1), (79, 1), (81, 1), (84, 1), (81, 1), (79, 1), (76, 1)],
    [(None, 2)],
    [(74, 1), (76, 1), (79, 1), (74, 1), (72, 6)],
]
BASS = [
    [(48, 4), (43, 4)],
    [(None, 2)],
    [(45, 4), (43, 4)],
    [(None, 2)],
    [(48, 4), (45, 4)],
    [(None, 2)],
    [(43, 4), (48, 6)],
]


def voice(signal, rate, line, step, loud, shape):
    t0 = 0.05
    for note, steps in (n for phrase in line for n in phrase):
        length = steps * step
        if note is not None:
            tone = partials(440.0 * 2 ** ((note - 69) / 12), rate, shape)
            gate = length * 0.88
            for i in range(int(t0 * rate), min(len(signal), int((t0 + gate + 0.04) * rate))):
                t = i / rate - t0
                env = min(1.0, t / 0.008) * (0.6 + 0.4 * math.exp(-t / 0.06))
                if t > gate:
                    env *= 0.5 + 0.5 * math.cos(math.pi * (t - gate) / 0.04)
                signal[i] += loud * env * sum(a * math.sin(2 * math.pi * f * t) for f, a in tone)
        t0 += length


def about_tune(n, rate):
    """74, the about screen: a cheerful tune in four phrases with pauses between them."""
    signal = silence(n)
    voice(signal, rate, TUNE, 0.18, 1.0, [(1, 1.0), (2, 0.25), (3, 0.3), (5, 0.1)])
    voice(signal, rate, BASS, 0.18, 0.6, [(1, 1.0), (2, 0.3), (3, 0.1)])
    return fade_edges(normalise(signal, 0.7), rate, 0.001, 0.02)


def exit_swell(n, rate):
    """75, the exit screen: a steady 690 Hz tone that swells towards its end."""
    signal = []
    for i in range(n):
        t = i / n
        tone = sum(a * math.sin(2 * math.pi * 690.0 * k * i / rate) for k, a in [(1, 1.0), (2, 0.2), (3, 0.08)])
        signal.append((0.12 + 0.88 * t ** 1.6) * tone)
    return fade_edges(normalise(signal, 0.65), rate, 0.01, 0.025)


def help_ping(n, rate):
    """76, the help screen: a bright ping that rings out."""
    signal = []
    for i in range(n):
        t = i / rate
        signal.append(math.sin(2 * math.pi * 1320 * t) * math.exp(-t / 0.16)
                      + 0.25 * math.sin(2 * math.pi * 1320 * 2.76 * t) * math.exp(-t / 0.05))
    return fade_edges(normalise(signal, 0.75), rate, 0.002, 0.02)


# --- the WAVE image ---------------------------------------------------------------

def chunk(tag, body):
    return tag + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")


def info_list(comment, software, size):
    """A LIST/INFO chunk body of exactly `size` bytes; the comment is padded with NULs."""
    isft = chunk(b"ISFT", software + b"\0")
    room = size - 4 - len(isft) - 8
    assert len(comment) < room and room % 2 == 0, "INFO comment does not fit"
    return b"INFO" + chunk(b"ICMT", comment.ljust(room, b"\0")) + isft


def wave_image(samples, rate, channels, fmt_bytes, fact, info=b"", tail=0):
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * channels, channels, 8)
    if fmt_bytes == 18:
        fmt += struct.pack("<H", 0)
    body = b"WAVE" + chunk(b"fmt ", fmt)
    if fact:
        body += chunk(b"fact", struct.pack("<I", len(samples) // channels))
    body += chunk(b"data", samples)
    if info:
        body += chunk(b"LIST", info)
    return b"RIFF" + struct.pack("<I", len(body)) + body + b"\0" * tail


# id: synthesis, channels, rate, data bytes, resource bytes, fmt bytes, fact chunk,
#     LIST body bytes, bytes after the RIFF chunk
CLIPS = {
    61: (refused_buzz, 1, 11025, 3675, 3732, 16, True, 0, 0),
    64: (move_click, 1, 11025, 818, 876, 18, True, 0, 0),
    67: (cheer_burst, 1, 11025, 7297, 7356, 16, True, 0, 2),
    70: (about_jingle, 1, 11025, 22418, 22464, 16, False, 0, 2),
    72: (choice_blip, 2, 22050, 7924, 7980, 16, True, 0, 0),
    73: (wait_chime, 1, 11025, 33024, 33176, 16, True, 88, 0),
    74: (about_tune, 1, 8000, 62310, 62356, 16, False, 0, 2),
    75: (exit_swell, 1, 11025, 5684, 5740, 16, True, 0, 0),
    76: (help_ping, 1, 11025, 8269, 8328, 18, True, 0, 0),
}


def make(clip_id):
    synth, channels, rate, data_bytes, total, fmt_bytes, fact, list_bytes, tail = CLIPS[clip_id]
    samples = to_u8(synth(data_bytes, rate))
    assert len(samples) == data_bytes
    info = b""
    if list_bytes:
        info = info_list(b"Tic-tac-toe WAIT chime: ding, dong, dong.", b"tools/sounds", list_bytes)
    image = wave_image(samples, rate, channels, fmt_bytes, fact, info, tail)
    assert len(image) == total, f"clip {clip_id}: {len(image)} bytes, want {total}"
    return image


def main(argv):
    check = "--check" in argv[1:]
    stale = []
    for clip_id in CLIPS:
        path = OUT_DIR / f"{clip_id}.wav"
        image = make(clip_id)
        if check:
            if not path.exists() or path.read_bytes() != image:
                stale.append(path.name)
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(image)
    if stale:
        print("differs from the generator:", " ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
