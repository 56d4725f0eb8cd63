#!/usr/bin/env bash
# A level's tour at today's screen sizes on 1, 2, 4 and 8 composing
# threads, with qax-render --tour --bench: the median frame, the one-core
# floor at that size and the median against it, one line a run. Build
# first (scripts/test.sh does).
# Usage: scripts/bench-sizes.sh [WAD [LEVEL [TOUR_STEP]]]
set -euo pipefail
cd "$(dirname "$0")/.."
wad=${1:-/usr/share/games/doom/freedoom1.wad}
level=${2:-E1M1}
step=${3:-1}
printf '%-10s %7s %10s %10s %9s %14s\n' size threads median floor to_floor "peak memory"
for size in 1280x800 1920x1080 2560x1440 3840x2160; do
  for threads in 1 2 4 8; do
    build/qax-render --wad "$wad" --level "$level" --tour "$step" --size "$size" --threads "$threads" --no-fps \
      --bench --json | grep '^{' |
      python3 -c 'import json, sys; j = json.load(sys.stdin); print("%-10s %7s %7.3f ms %7.3f ms %8.2fx %10d KiB" % (sys.argv[1], sys.argv[2], j["median_ms"], j["floor_ms"], j["median_to_floor"], j["peak_memory_kib"]))' \
        "$size" "$threads"
  done
done
