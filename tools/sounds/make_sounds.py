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
        for _ in range(8):  # a small seed gives a few values near -1 first
            self.next()

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x / 2147483648.0 - 1.0

    def uniform(self, low, high):
        return low + (high - low) * (self.next() + 1) / 2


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


def biquad(signal, coefficients):
    b0, b1, b2, a0, a1, a2 = coefficients
    out = []
    x1 = x2 = y1 = y2 = 0.0
    for x in signal:
        y = (b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2) / a0
        x2, x1 = x1, x
        y2, y1 = y1, y
        out.append(y)
    return out


def bandpass(signal, rate, centre, q):
    """Two-pole resonator (constant peak gain) used to colour noise."""
    w = 2 * math.pi * centre / rate
    alpha = math.sin(w) / (2 * q)
    return biquad(signal, (alpha, 0.0, -alpha, 1 + alpha, -2 * math.cos(w), 1 - alpha))


def lowpass(signal, rate, corner, q=0.707):
    w = 2 * math.pi * corner / rate
    alpha, c = math.sin(w) / (2 * q), math.cos(w)
    return biquad(signal, ((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha))


def highpass(signal, rate, corner, q=0.707):
    w = 2 * math.pi * corner / rate
    alpha, c = math.sin(w) / (2 * q), math.cos(w)
    return biquad(signal, ((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha))


def partials(freq, rate, shape):
    """(frequency, amplitude, ...) of `shape`, scaled to `freq`, that stay below the Nyquist limit."""
    return [(freq * k,) + tuple(rest) for k, *rest in shape if freq * k < 0.45 * rate]


def to_u8(signal, rate, seed, channels=1):
    """8-bit samples with triangular dither of one step either way.

    The dither follows the sound: it is full while the clip sounds and fades
    out with it (a follower with a 40 ms release), so the noise floor never
    switches on and off between notes, and stretches of silence stay exactly
    on the centre line.
    """
    noise = Noise(0x9E3779B9 ^ seed)  # not the sequence the clip's own noise came from
    release = math.exp(-1.0 / (0.040 * rate))
    follow = [0.0] * channels
    out = bytearray()
    for i, s in enumerate(signal):
        c = i % channels
        level = abs(s) * 127
        follow[c] = level if level > follow[c] else follow[c] * release
        # ...and it is gone by the last frame, which sits on the centre line.
        amount = min(1.0, follow[c] / 4, (len(signal) - channels - i + c) / (0.005 * rate * channels))
        dither = amount * (noise.next() + noise.next()) / 2
        out.append(max(0, min(255, math.floor(128 + 127 * s + dither + 0.5))))
    return bytes(out)


# --- the clips ------------------------------------------------------------------

def refused_tone(n, rate):
    """61, a refused move: a steady, rounded tone on 410 Hz at one loudness.

    Only the lowest harmonics are there, falling off fast (nothing above
    1.7 kHz): a soft low-passed buzzer rather than a rasp.
    """
    tone = partials(410.0, rate, [(1, 1.0), (2, 0.22), (3, 0.09), (4, 0.025)])
    signal = [sum(a * math.sin(2 * math.pi * f * i / rate) for f, a in tone) for i in range(n)]
    return fade_edges(normalise(signal, LEVEL[61]), rate, 0.015, 0.02)


def move_click(n, rate):
    """64, a mark placed: one short, full wooden tock, over within 50 ms.

    A hollow body note that drops a little in pitch as it is struck, a higher
    wood mode and a bright snap of filtered noise at the very start.
    """
    noise = Noise(64)
    snap = bandpass([noise.next() for _ in range(n)], rate, 2600, 1.2)
    signal = []
    phase = phase2 = 0.0
    for i in range(n):
        t = i / rate
        phase += 2 * math.pi * (540 + 120 * math.exp(-t / 0.004)) / rate
        phase2 += 2 * math.pi * 1280 / rate
        # The body holds for a moment, then dies quickly.
        body = math.sin(phase) * math.exp(-t / 0.03 - (t / 0.03) ** 2)
        wood = 0.25 * math.sin(phase2) * math.exp(-t / 0.006)
        signal.append(body + wood + 0.7 * snap[i] * math.exp(-t / 0.0015))
    return fade_edges(normalise(signal, LEVEL[64]), rate, 0.0005, 0.012)


def cheer_burst(n, rate):
    """67, the end of a game: applause that swells in and dies away.

    A crowd of clappers, each with its own pace, loudness and hand sound (a
    short burst of noise ringing at its own pitch), so single claps stay
    audible in the patter; under them a soft cheering voice of two vowel
    formants. Everything stays between 400 Hz and 3.5 kHz.
    """
    noise = Noise(67)
    claps = silence(n)
    for clapper in range(18):
        pitch = noise.uniform(900, 2400)
        loud = noise.uniform(0.4, 1.0)
        pace = noise.uniform(0.16, 0.24)
        decay = noise.uniform(0.004, 0.008)
        t = noise.uniform(0.0, pace)
        while t < n / rate:
            hand = [noise.next() * math.exp(-k / rate / decay) for k in range(int(0.03 * rate))]
            hand = [0.6 * a + b for a, b in zip(hand, bandpass(hand, rate, pitch, 2.5))]
            # The crowd tires: later claps come softer.
            at = int(t * rate)
            gain = loud * (1 - 0.55 * t / (n / rate))
            for k, v in enumerate(hand[:n - at]):
                claps[at + k] += gain * v
            t += pace * noise.uniform(0.85, 1.15)
    claps = lowpass(lowpass(highpass(claps, rate, 400), rate, 3200), rate, 3200)
    # A soft limit on the few loudest claps lets the patter sound full; what
    # it adds above the band is filtered off again.
    top = max(abs(s) for s in claps) or 1.0
    claps = lowpass([math.tanh(3.0 * s / top) for s in claps], rate, 3200)
    top = max(abs(s) for s in claps) or 1.0
    voice = [noise.next() for _ in range(n)]
    voice = [0.8 * a + 0.5 * b for a, b in zip(bandpass(voice, rate, 750, 4.0), bandpass(voice, rate, 1700, 5.0))]
    signal = []
    for i in range(n):
        t = i / rate
        wobble = 0.75 + 0.25 * math.sin(2 * math.pi * 5.5 * t)
        swell = min(1.0, t / 0.04)
        fade = 1.0 if t < 0.12 else math.exp(-(t - 0.12) / 0.17)
        signal.append(swell * fade * (claps[i] / top + 0.35 * wobble * voice[i]))
    return fade_edges(normalise(signal, LEVEL[67]), rate, 0.002, 0.03)


def mallet(signal, rate, start, freq, loud, ring, noise):
    """Adds one marimba-like hit: a ringing bar (partials 1 and 4, the upper
    one dying fast) and a short knock of the mallet."""
    tone = partials(freq, rate, [(1, 1.0, ring), (4, 0.3, ring / 8), (2, 0.06, ring / 3)])
    knock = bandpass([noise.next() for _ in range(int(0.01 * rate))], rate, 3000, 1.5)
    first = int(start * rate)
    for i in range(first, len(signal)):
        t = i / rate - start
        if t > 8 * ring:
            break
        env = min(1.0, t / 0.001)
        s = sum(a * math.sin(2 * math.pi * f * t) * math.exp(-t / r) for f, a, r in tone)
        if i - first < len(knock):
            s += 0.6 * knock[i - first] * math.exp(-t / 0.0012)
        signal[i] += loud * env * s


def about_jingle(n, rate):
    """70, the ABOUT button: a run of crisp mallet hits up and back down,
    each one softer, ending on a held note with its octave below."""
    noise = Noise(70)
    run = [523.25, 659.26, 783.99, 1046.50, 1318.51, 1174.66, 1046.50, 880.00, 783.99]
    signal = silence(n)
    for step, freq in enumerate(run):
        mallet(signal, rate, 0.01 + 0.12 * step, freq, 0.88 ** step, 0.055, noise)
    end = 0.01 + 0.12 * len(run) + 0.06
    mallet(signal, rate, end, 1046.50, 0.42, 0.22, noise)
    mallet(signal, rate, end, 523.25, 0.30, 0.26, noise)
    return fade_edges(normalise(signal, LEVEL[70]), rate, 0.001, 0.05)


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
    left = fade_edges(normalise([l for l, _ in frames], LEVEL[72]), rate, 0.0005, 0.01)
    right = fade_edges(normalise([r for _, r in frames], LEVEL[72]), rate, 0.0005, 0.01)
    return [s for pair in zip(left, right) for s in pair]


def bell(signal, rate, start, freq, loud, ring):
    """Adds one struck chime: harmonic partials that die faster the higher
    they are, a twin a hair sharp that makes the note shimmer, and a soft
    strike."""
    tone = partials(freq, rate, [(1, 1.0, ring), (1.004, 0.25, ring), (2, 0.45, ring / 2.5),
                                 (3, 0.15, ring / 5), (4.2, 0.08, ring / 10)])
    for i in range(int(start * rate), len(signal)):
        t = i / rate - start
        env = min(1.0, t / 0.002)
        signal[i] += loud * env * sum(a * math.sin(2 * math.pi * f * t) * math.exp(-t / r) for f, a, r in tone)


def wait_chime(n, rate):
    """73, the WAIT screen: 0.6 s of silence, then ding (650 Hz), dong, dong
    (325 Hz), each note rung out before the next."""
    signal = silence(n)
    bell(signal, rate, 0.6, 650.0, 0.85, 0.20)
    bell(signal, rate, 1.3, 325.0, 1.0, 0.24)
    bell(signal, rate, 2.0, 325.0, 1.0, 0.30)
    return fade_edges(normalise(signal, LEVEL[73]), rate, 0.0, 0.08)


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


def voice(signal, rate, line, step, loud, shape, ring):
    """Plays `line` as plucked notes: each partial of `shape` (multiple,
    amplitude, decay as a share of `ring`) dies away on its own, the higher
    ones sooner, so a note starts bright and mellows; it is let go with a
    short fade before the next note."""
    t0 = 0.05
    for note, steps in (n for phrase in line for n in phrase):
        length = steps * step
        if note is not None:
            tone = partials(440.0 * 2 ** ((note - 69) / 12), rate, shape)
            gate = length - 0.03
            for i in range(int(t0 * rate), min(len(signal), int((t0 + length) * rate))):
                t = i / rate - t0
                env = min(1.0, t / 0.003)
                if t > gate:
                    env *= 0.5 + 0.5 * math.cos(math.pi * (t - gate) / 0.03)
                signal[i] += loud * env * sum(a * math.sin(2 * math.pi * f * t) * math.exp(-t / (ring * r))
                                              for f, a, r in tone)
        t0 += length


def about_tune(n, rate):
    """74, the about screen: a cheerful tune in four phrases with pauses
    between them, on a bright plucked lead over a round plucked bass."""
    signal = silence(n)
    voice(signal, rate, TUNE, 0.18, 1.0, [(1, 1.0, 1.0), (2, 0.45, 0.4), (3, 0.3, 0.25), (4, 0.12, 0.15),
                                          (5, 0.08, 0.1)], 0.45)
    voice(signal, rate, BASS, 0.18, 0.7, [(1, 1.0, 1.0), (2, 0.6, 0.5), (3, 0.3, 0.3)], 0.5)
    return fade_edges(normalise(signal, LEVEL[74]), rate, 0.001, 0.02)


def exit_swell(n, rate):
    """75, the exit screen: a steady 690 Hz tone that swells and grows
    brighter towards its end, then lets go with a short fade."""
    fade = int(0.05 * rate)
    top = n - fade
    signal = []
    for i in range(n):
        x = min(1.0, i / top)
        swell = 0.1 + 0.9 * x ** 1.6
        w = 2 * math.pi * 690.0 * i / rate
        tone = math.sin(w) + (0.08 + 0.22 * x) * math.sin(2 * w) + (0.02 + 0.08 * x) * math.sin(3 * w)
        if i >= top:
            swell *= 0.5 + 0.5 * math.cos(math.pi * (i - top) / fade)
        signal.append(swell * tone)
    return fade_edges(normalise(signal, LEVEL[75]), rate, 0.01, 0.002)


def help_ping(n, rate):
    """76, the help screen: a bright ping that rings out."""
    signal = []
    for i in range(n):
        t = i / rate
        signal.append(math.sin(2 * math.pi * 1320 * t) * math.exp(-t / 0.16)
                      + 0.25 * math.sin(2 * math.pi * 1320 * 2.76 * t) * math.exp(-t / 0.05))
    return fade_edges(normalise(signal, LEVEL[76]), rate, 0.002, 0.02)


# Peak of each clip (1.0 is full scale), chosen so that all nine sound
# about as loud: tools/sounds/measure.py gives their A-weighted loudness.
LEVEL = {61: 0.35, 64: 0.9, 67: 0.76, 70: 0.9, 72: 0.57, 73: 0.9, 74: 0.71, 75: 0.48, 76: 0.57}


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
    61: (refused_tone, 1, 11025, 3675, 3732, 16, True, 0, 0),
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
    samples = to_u8(synth(data_bytes, rate), rate, clip_id, channels)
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
