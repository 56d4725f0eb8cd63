#!/usr/bin/env bash
# Every level of a Freedoom WAD with its node lumps (SEGS, SSECTORS, NODES)
# taken out gets nodes built by QAX at load, loads as the same level (its
# things and player start), and renders its tour with holes no more than
# with nodes built by zdbsp, give or take one pixel in 10000 of the tour
# (as the rebuilt nodes' test allows: another tree puts a few views that
# stand in the void or on a line's end elsewhere). Prints each level's
# build time.
# Usage: stripped_levels_test.sh QAX_RENDER WAD [TOUR_STEP]
set -euo pipefail
render=$1 wad=$2 step=${3:-8}
if ! command -v zdbsp >/dev/null; then
  echo "zdbsp is missing (Debian package zdbsp): skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
zdbsp -t -o "$work/zdbsp.wad" "$wad" >/dev/null 2>&1
# The WAD with every node lump left out of its directory.
python3 - "$wad" "$work/stripped.wad" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
magic, count, at = struct.unpack("<4sii", data[:12])
entries = [data[at + 16 * i:at + 16 * i + 16] for i in range(count)]
kept = [e for e in entries if e[8:16].rstrip(b"\0") not in (b"SEGS", b"SSECTORS", b"NODES")]
out = bytearray(data[:at]) + b"".join(kept)
out[0:12] = struct.pack("<4sii", magic, len(kept), at)
open(sys.argv[2], "wb").write(out)
EOF
tour() {
  "$render" --wad "$1" --level "$2" --tour "$step" --holes --json 2>/dev/null | grep '^{' |
    sed -n 's/.*"frames": *\([0-9]*\).*"holes": *\([0-9]*\).*/\2 \1/p'
}
same_level() {
  "$render" --wad "$1" --level "$2" --info 2>/dev/null |
    sed -n 's/.*\("things": *[0-9]*\).*\("start": *[^]]*\).*/\1 \2/p'
}
failed=0
for level in $("$render" --wad "$wad" --list | cut -f1); do
  built=$("$render" --wad "$wad;$work/stripped.wad" --level "$level" --info 2>&1 >/dev/null || true)
  if [[ "$built" != *"has no SSECTORS: nodes built by QAX ("*" ms)"* ]]; then
    echo "$level: no nodes built ($built)"
    failed=1
    continue
  fi
  ms=$("$render" --wad "$wad;$work/stripped.wad" --level "$level" --info 2>/dev/null |
    sed -n 's/.*"nodes_build_ms": *\([0-9.]*\).*/\1/p')
  read -r zdbsp frames <<<"$(tour "$wad;$work/zdbsp.wad" "$level")"
  if ! stripped_tour=$(tour "$wad;$work/stripped.wad" "$level") || [ -z "$stripped_tour" ]; then
    echo "$level: does not render with the nodes QAX built"
    failed=1
    continue
  fi
  read -r stripped _ <<<"$stripped_tour"
  own=$(same_level "$wad" "$level") rebuilt=$(same_level "$wad;$work/stripped.wad" "$level")
  if [ -z "$own" ] || [ "$own" != "$rebuilt" ]; then
    echo "$level: another level loads with the nodes QAX built ($own / $rebuilt)"
    failed=1
  fi
  allowed=$((zdbsp + frames * 64000 / 10000))
  echo "$level: nodes built in $ms ms; $stripped holes in $frames frames, $zdbsp with zdbsp's nodes (at most $allowed)"
  if [ "$stripped" -gt "$allowed" ]; then failed=1; fi
done
exit $failed
