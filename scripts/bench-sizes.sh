#!/usr/bin/env bash
# A level's tour at screen sizes from 320x200 to 3840x2160 on 1, 2, 4 and 8
# composing threads and on the default for the size, with qax-render --tour
# --bench: the threads, the median frame, the one-core floor at that size
# and the median against it, one line a run. Run it under taskset to see
# what fewer cores give. Build first (scripts/test.sh does).
# Usage: scripts/bench-sizes.sh [WAD [LEVEL [TOUR_STEP [SIZES [THREADS]]]]]
#   SIZES and THREADS are lists ("320x200 1920x1080", "1 default").
set -euo pipefail
cd "$(dirname "$0")/.."
wad=${1:-/usr/share/games/doom/freedoom1.wad}
level=${2:-E1M1}
step=${3:-1}
sizes=${4:-320x200 640x480 800x600 1280x800 1920x1080 2560x1440 3840x2160}
thread_counts=${5:-1 2 4 8 default}
printf '%-10s %7s %10s %10s %9s %14s\n' size threads median floor to_floor "peak memory"
for size in $sizes; do
  for threads in $thread_counts; do
    asked=$threads
    [ "$threads" = default ] && asked=0
    build/qax-render --wad "$wad" --level "$level" --tour "$step" --size "$size" --threads "$asked" --no-fps \
      --bench --json | grep '^{' |
      python3 -c 'import json, sys; j = json.load(sys.stdin); t = sys.argv[2] if sys.argv[2] != "default" else "d=%d" % j["threads"]; print("%-10s %7s %7.3f ms %7.3f ms %8.2fx %10d KiB" % (sys.argv[1], t, j["median_ms"], j["floor_ms"], j["median_to_floor"], j["peak_memory_kib"]))' \
        "$size" "$threads"
  done
done
