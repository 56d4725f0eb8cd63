#!/usr/bin/env bash
# How long a save takes to show: the viewer under Xvfb on freedoom2 with a
# PWAD of MAP12's lumps, the PWAD saved again and again (alternately with
# every sector's light changed), and the time from each save's end (the
# file's close, or its rename into place with --rename) to the first
# changed picture in the window, as x11_probe sees it. Prints each save's
# time and the median.
# Usage: scripts/measure-save.sh [QAX [X11_PROBE [SAVES [--rename]]]]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
qax=$(realpath "${1:-$root/build/qax}")
probe=$(realpath "${2:-$root/build/tests/x11_probe}")
saves=${3:-10}
mode=${4:-}
doom=/usr/share/games/doom
# shellcheck source=tests/x11_session.sh
. "$root/tests/x11_session.sh"

# MAP12's lumps as a PWAD, and the same with each sector's light changed.
python3 - "$doom/freedoom2.wad" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
count, offset = struct.unpack_from('<ii', data, 4)
entries = [struct.unpack_from('<ii8s', data, offset + 16 * i) for i in range(count)]
names = [e[2].rstrip(b'\0') for e in entries]
at = names.index(b'MAP12')
lumps = [(names[at], b'')]
for pos, size, name in entries[at + 1:at + 11]:
    lumps.append((name.rstrip(b'\0'), data[pos:pos + size]))
def write(path, lumps):
    body, directory = b'', b''
    for name, lump in lumps:
        directory += struct.pack('<ii8s', 12 + len(body), len(lump), name)
        body += lump
    open(path, 'wb').write(b'PWAD' + struct.pack('<ii', len(lumps), 12 + len(body)) + body + directory)
write('a.wad', lumps)
changed = []
for name, lump in lumps:
    if name == b'SECTORS':
        lump = bytearray(lump)
        for s in range(0, len(lump), 26):
            light = struct.unpack_from('<h', lump, s + 20)[0]
            struct.pack_into('<h', lump, s + 20, 255 - light if light < 128 else light - 96)
        lump = bytes(lump)
    changed.append((name, lump))
write('b.wad', changed)
PY
cp a.wad pwad.wad
start_x_server 1024x768
"$qax" --wad "$doom/freedoom2.wad;pwad.wad" --level MAP12 >out.txt 2>err.txt &
pid=$!
"$probe" wait QAX 30 >/dev/null || fail "no window"
sleep 1
press f  # the counter off and the level's time stopped: the picture stands still
press t
sleep 1
"$probe" changes QAX $((saves * 2 + 4)) >changes.txt &
probe_pid=$!
sleep 1
for i in $(seq "$saves"); do
  if [ $((i % 2)) = 1 ]; then from=b.wad; else from=a.wad; fi
  python3 - "$from" "$mode" >>saves.txt <<'PY'
import os, sys, time
data = open(sys.argv[1], 'rb').read()
if sys.argv[2] == '--rename':
    with open('pwad.wad.new', 'wb') as f:
        f.write(data)
    os.rename('pwad.wad.new', 'pwad.wad')
else:
    with open('pwad.wad', 'wb') as f:
        f.write(data)
print('%.3f' % (time.monotonic() * 1000))
PY
  sleep 2
done
wait $probe_pid
[ "$(grep -c 'qax: reloaded' out.txt)" = "$saves" ] || fail "$(grep -c 'qax: reloaded' out.txt) reloads for $saves saves"
python3 - <<'PY'
changes = [float(l) for l in open('changes.txt')]
delays = []
for line in open('saves.txt'):
    saved = float(line)
    later = [c for c in changes if c > saved]
    delays.append(later[0] - saved if later else float('nan'))
delays_sorted = sorted(delays)
median = (delays_sorted[len(delays) // 2] + delays_sorted[(len(delays) - 1) // 2]) / 2
print('save -> changed frame (ms):', ' '.join('%.0f' % d for d in delays))
print('median %.0f ms, min %.0f, max %.0f' % (median, delays_sorted[0], delays_sorted[-1]))
PY
