#!/usr/bin/env python3
"""gif_check.py VIDEO.gif INDEXED_FRAME.png

How a GIF keeps its colours and its frames: whether the header's palette
holds the colours of the indexed PNG's palette (the level's; FFmpeg orders
them its own way, and gives the first image a copy in its order), whether
an image after the first brings a palette of its own, and each image's
rectangle against the whole picture. Prints one line:

  palette same|differs later-tables L images N full F largest-partial P% transparent T

where P is the largest image after the first that does not cover the whole
picture, as a percentage of its area, and T the count of images that leave
their unchanged pixels transparent. Fails when a palette holds colours
other than the level's or an image after the first has a palette."""
import struct
import sys


def png_palette(path):
    d = open(path, 'rb').read()
    assert d[:8] == b'\x89PNG\r\n\x1a\n', path
    i = 8
    while i < len(d):
        n, t = struct.unpack('>I4s', d[i:i + 8])
        if t == b'PLTE':
            return d[i + 8:i + 8 + n]
        i += 12 + n
    return None


def skip_sub_blocks(d, i):
    while d[i]:
        i += 1 + d[i]
    return i + 1


def gif_structure(path):
    d = open(path, 'rb').read()
    assert d[:6] in (b'GIF87a', b'GIF89a'), path
    width, height, flags = struct.unpack('<HHB', d[6:11])
    i = 13
    table = None
    if flags & 0x80:
        size = 3 * (2 << (flags & 7))
        table = d[i:i + size]
        i += size
    rects, local, tables, transparent = [], 0, [], 0
    while i < len(d):
        b = d[i]
        if b == 0x3B:  # trailer
            break
        if b == 0x21:  # an extension: label, then sub-blocks
            if d[i + 1] == 0xF9 and d[i + 3] & 1:  # a graphic control with a transparent index
                transparent += 1
            i = skip_sub_blocks(d, i + 2)
            continue
        assert b == 0x2C, f'{path}: unexpected block {b:#x} at {i}'
        _, _, w, h, image_flags = struct.unpack('<HHHHB', d[i + 1:i + 10])
        i += 10
        if image_flags & 0x80:
            size = 3 * (2 << (image_flags & 7))
            local += len(rects) > 0
            tables.append(d[i:i + size])
            i += size
        rects.append(w * h)
        i = skip_sub_blocks(d, i + 1)  # the LZW code size, then the data
    return width, height, table, local, rects, tables, transparent


width, height, table, local, rects, tables, transparent = gif_structure(sys.argv[1])
palette = png_palette(sys.argv[2])


def colours(t):
    return {t[k:k + 3] for k in range(0, len(t) - 2, 3)}


same = table is not None and palette is not None and colours(table) == colours(palette) and all(
    colours(t) <= colours(palette) for t in tables)
whole = width * height
full = sum(1 for r in rects if r == whole)
partial = [r for r in rects[1:] if r < whole]
largest = 100.0 * max(partial) / whole if partial else 0.0
print(f'palette {"same" if same else "differs"} later-tables {local} images {len(rects)} full {full} '
      f'largest-partial {largest:.1f}% transparent {transparent}')
sys.exit(0 if same and local == 0 else 1)
