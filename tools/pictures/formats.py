"""File writers for the game's pictures: GIF89a (own LZW encoder, so that every
GIF says GIF89a and has exactly the colour table we ask for), 24-bit BMP and
classic BMP-in-ICO icons with an AND mask.

Every writer takes plain indexed or RGB data and returns the file's bytes, so
the same input always gives the same bytes.
"""

import struct

import numpy as np
from PIL import Image


def _lzw(indices, min_code_size):
    """GIF variant of LZW: variable code width up to 12 bits, LSB-first."""
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    acc = 0
    nbits = 0

    def emit(code, width):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    def fresh():
        return {(-1, i): i for i in range(clear)}, end + 1, min_code_size + 1

    table, next_code, width = fresh()
    emit(clear, width)
    prefix = -1
    for value in indices:
        key = (prefix, value)
        if key in table:
            prefix = table[key]
            continue
        emit(prefix, width)
        if next_code < 4096:
            table[key] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            emit(clear, width)
            table, next_code, width = fresh()
        prefix = table[(-1, value)]
    if prefix != -1:
        emit(prefix, width)
    emit(end, width)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def _sub_blocks(data):
    blocks = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        blocks.append(len(chunk))
        blocks += chunk
    blocks.append(0)
    return bytes(blocks)


def gif89a(indices, palette, transparent_index=None):
    """indices: 2-D uint8 array; palette: list of (r, g, b), 64 or 256 long."""
    height, width = indices.shape
    size = len(palette)
    assert size in (2, 4, 8, 16, 32, 64, 128, 256), size
    bits = size.bit_length() - 1
    assert int(indices.max()) < size
    data = bytearray(b"GIF89a")
    # Global colour table present, 8-bit colour resolution, table of 2^bits.
    data += struct.pack("<HHBBB", width, height, 0x80 | 0x70 | (bits - 1), 0, 0)
    for r, g, b in palette:
        data += bytes((r, g, b))
    if transparent_index is not None:
        data += bytes((0x21, 0xF9, 4, 0x01, 0, 0, transparent_index, 0))
    data += b"\x2C" + struct.pack("<HHHHB", 0, 0, width, height, 0)
    min_code_size = max(2, bits)
    data.append(min_code_size)
    data += _sub_blocks(_lzw(indices.flatten().tolist(), min_code_size))
    data += b"\x3B"
    return bytes(data)


def bmp24(rgb):
    """rgb: H x W x 3 uint8 array. Uncompressed, bottom-up rows."""
    height, width, _ = rgb.shape
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in rgb[::-1]:
        line = row[:, ::-1].tobytes()  # BGR order
        pixels += line + b"\0" * (stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 3780, 3780, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(pixels), 0, 0, 14 + len(header))
    return file_header + header + bytes(pixels)


def ico(indices, palette, transparent_mask):
    """A classic one-image icon: 4 or 8 bits per pixel plus the 1-bit AND mask.

    indices: 32 x 32 array into palette (16 or 256 colours);
    transparent_mask: 32 x 32 bool array, True where the screen shows through.
    """
    height, width = indices.shape
    bpp = {16: 4, 256: 8}[len(palette)]
    colour_rows = bytearray()
    for row in indices[::-1]:
        if bpp == 8:
            line = bytes(int(v) for v in row)
        else:
            line = bytes((int(row[i]) << 4) | int(row[i + 1]) for i in range(0, width, 2))
        colour_rows += line + b"\0" * ((-len(line)) % 4)
    mask_rows = bytearray()
    for row in transparent_mask[::-1]:
        line = np.packbits(row.astype(np.uint8)).tobytes()
        mask_rows += line + b"\0" * ((-len(line)) % 4)
    info = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bpp, 0,
                       len(colour_rows) + len(mask_rows), 0, 0, len(palette), 0)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    image = info + table + bytes(colour_rows) + bytes(mask_rows)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width, height, len(palette) % 256, 0, 1, bpp, len(image), 6 + 16)
    return directory + entry + image


# --- colour reduction ------------------------------------------------------

def palette_of(rgb, colours):
    """A palette of at most `colours` entries for an H x W x 3 uint8 array."""
    img = Image.fromarray(rgb, "RGB")
    q = img.quantize(colors=colours, method=Image.Quantize.LIBIMAGEQUANT, dither=Image.Dither.NONE)
    pal = q.getpalette()[: 3 * colours]
    used = sorted(set(q.getdata()))
    return [tuple(pal[3 * i:3 * i + 3]) for i in used]


def nearest(rgb, palette):
    """Maps every pixel to the index of the nearest palette colour."""
    pal = np.array(palette, dtype=np.int32)
    flat = rgb.reshape(-1, 3).astype(np.int32)
    best = np.zeros(len(flat), dtype=np.int64)
    best_d = np.full(len(flat), 1 << 40, dtype=np.int64)
    for i, c in enumerate(pal):
        d = ((flat - c) ** 2 * np.array([3, 4, 2])).sum(axis=1)
        closer = d < best_d
        best[closer] = i
        best_d[closer] = d[closer]
    return best.reshape(rgb.shape[:2])


def pad(palette, size, filler):
    palette = list(palette)[:size]
    return palette + [filler] * (size - len(palette))
