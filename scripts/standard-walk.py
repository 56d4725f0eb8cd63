#!/usr/bin/env python3
"""Makes the key script of a standard walk: a route of points picked on the
level's map (qax-render --map at SIZE, pixel coordinates), flown by turning
toward each point and going forward, as a person at the keys would.

  scripts/standard-walk.py WAD LEVEL SIZE X,Y X,Y|spin|look ...

prints the --keys script of the route, one range per frame, for
  qax-render --wad WAD --level LEVEL --keys SCRIPT --frames N --frame-ms 28 --record FILE
(N is printed on standard error). The flight is worked out here with the
viewer's own steps (two 14 ms ticks a frame, 128 angle units a turn tick,
8 map units a forward tick), so the keys take it near each point; the walk
is what the renderer then makes of those keys."""
import math
import struct
import sys

TICKS = 2           # 14 ms ticks in a 28 ms frame
TURN = 128          # angle units a tick
STEP = 8            # map units a tick forward


def level_lump(wad, level, lump):
    """The bytes of one lump of the level."""
    data = open(wad, 'rb').read()
    _, count, offset = struct.unpack_from('<4sII', data, 0)
    entries = [struct.unpack_from('<II8s', data, offset + 16 * i) for i in range(count)]
    names = [e[2].rstrip(b'\0').decode() for e in entries]
    at = names.index(level)
    for i in range(at + 1, min(at + 12, count)):
        if names[i] == lump:
            pos, size, _ = entries[i]
            return data[pos:pos + size]
    raise SystemExit(f'no {lump} after {level}')


def level_vertexes(wad, level):
    b = level_lump(wad, level, 'VERTEXES')
    return [struct.unpack_from('<hh', b, 4 * k) for k in range(len(b) // 4)]


def start_of(wad, level):
    b = level_lump(wad, level, 'THINGS')
    for k in range(len(b) // 10):
        x, y, angle, kind, _ = struct.unpack_from('<hhHHH', b, 10 * k)
        if kind == 1:
            return x, y, angle * 65536 // 360
    raise SystemExit('no player start in ' + level)


def main():
    wad, level, size = sys.argv[1], sys.argv[2], sys.argv[3]
    width, height = map(int, size.split('x'))
    v = level_vertexes(wad, level)
    lx, hx = min(p[0] for p in v), max(p[0] for p in v)
    ly, hy = min(p[1] for p in v), max(p[1] for p in v)
    scale = 0.95 * min(width / max(hx - lx, 1), height / max(hy - ly, 1))
    cx, cy = (lx + hx) / 2, (ly + hy) / 2
    x, y, angle = start_of(wad, level)
    angle %= 65536
    frames = []  # the keys of each frame

    def fly(keys):
        nonlocal x, y, angle
        for _ in range(TICKS):
            if 'Left' in keys:
                angle = (angle + TURN) % 65536
            if 'Right' in keys:
                angle = (angle - TURN) % 65536
            if 'Up' in keys:
                a = 2 * math.pi * (angle // 64) / 1024
                x += STEP * math.cos(a)
                y += STEP * math.sin(a)
        frames.append(keys)

    for point in sys.argv[4:]:
        if point == 'spin':
            for _ in range(65536 // (TURN * TICKS)):
                fly(('Left',))
            continue
        if point == 'look':
            for keys in [('Home',)] * 30 + [('End',)] * 60 + [('Home',)] * 30:
                frames.append(keys)
            continue
        px, py = map(float, point.split(','))
        tx, ty = cx + (px - width / 2) / scale, cy - (py - height / 2) / scale
        while math.hypot(tx - x, ty - y) > STEP * TICKS:
            want = math.atan2(ty - y, tx - x) * 65536 / (2 * math.pi)
            diff = (want - angle + 32768) % 65536 - 32768
            keys = []
            if abs(diff) > TURN * TICKS:
                keys.append('Left' if diff > 0 else 'Right')
            if abs(diff) < 1024:
                keys.append('Up')
            fly(tuple(keys))
            if len(frames) > 100000:
                raise SystemExit('the route does not converge at ' + point)
    ranges = []
    for f, keys in enumerate(frames):
        if ranges and ranges[-1][2] == keys:
            ranges[-1][1] = f
        else:
            ranges.append([f, f, keys])
    print(';'.join(f'{a}-{b}:{",".join(k)}' for a, b, k in ranges if k))
    print(len(frames), file=sys.stderr)


main()
