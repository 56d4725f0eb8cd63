#!/usr/bin/env python3
"""video_frame_check.py VIDEO_FRAME.png REPLAY_FRAME.png MIN_PSNR

The video's frame against the replay's frame scaled up sharp to the video's
size (each video pixel from the frame pixel under it, the frame shown at
4:3 when it is 320x200 or 640x400): prints the PSNR and fails below
MIN_PSNR dB. The encoders are lossy, so the frames are close, not equal."""
import math
import struct
import sys
import zlib


def read_png(path):
    d = open(path, 'rb').read()
    assert d[:8] == b'\x89PNG\r\n\x1a\n', path
    i, idat, plte = 8, b'', None
    while i < len(d):
        n, t = struct.unpack('>I4s', d[i:i + 8])
        c = d[i + 8:i + 8 + n]
        i += 12 + n
        if t == b'IHDR':
            w, h, depth, ct = struct.unpack('>IIBB', c[:10])
            assert depth == 8, path
        elif t == b'PLTE':
            plte = c
        elif t == b'IDAT':
            idat += c
    raw = zlib.decompress(idat)
    bpp = {3: 1, 2: 3, 6: 4, 0: 1}[ct]
    stride = w * bpp
    rows, prev, p = [], bytearray(stride), 0
    for _ in range(h):
        f = raw[p]
        line = bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            cc = prev[x - bpp] if x >= bpp else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                pa, pb, pc = abs(b - cc), abs(a - cc), abs(a + b - 2 * cc)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else cc)) & 255
        rows.append(line)
        prev = line

    def pixel(x, y):
        r = rows[y]
        if ct == 3:
            return tuple(plte[3 * r[x]:3 * r[x] + 3])
        if ct == 0:
            return (r[x],) * 3
        return tuple(r[bpp * x:bpp * x + 3])
    return w, h, pixel


vw, vh, video = read_png(sys.argv[1])
fw, fh, frame = read_png(sys.argv[2])
shape = 4 / 3 if (fw, fh) in ((320, 200), (640, 400)) else fw / fh
dw, dh = vw, vh
if vw / vh > shape:
    dw = min(vw, int(vh * shape + 0.5))
else:
    dh = min(vh, int(vw / shape + 0.5))
x0, y0 = (vw - dw) // 2, (vh - dh) // 2
total, n = 0, 0
for y in range(y0, y0 + dh, 3):
    sy = (y - y0) * fh // dh
    for x in range(x0, x0 + dw, 3):
        sx = (x - x0) * fw // dw
        a, b = video(x, y), frame(sx, sy)
        total += sum((a[k] - b[k]) ** 2 for k in range(3))
        n += 3
mse = total / n
psnr = 99.0 if mse == 0 else 10 * math.log10(255 * 255 / mse)
print(f'{psnr:.1f} dB')
sys.exit(0 if psnr >= float(sys.argv[3]) else 1)
