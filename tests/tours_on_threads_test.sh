#!/usr/bin/env bash
# Every level of a Freedoom WAD: its tour at 1920x1080, composed on one
# thread and on four, frame by frame the same (the frames' hashes).
# Usage: tours_on_threads_test.sh QAX_RENDER WAD STEP (every STEP-th thing)
set -euo pipefail
render=$1 wad=$2 step=$3
failed=0 frames=0
for level in $("$render" --wad "$wad" --list | cut -f1); do
  one=$("$render" --wad "$wad" --level "$level" --tour "$step" --size 1920x1080 --threads 1 --no-fps --hashes)
  four=$("$render" --wad "$wad" --level "$level" --tour "$step" --size 1920x1080 --threads 4 --no-fps --hashes)
  n=$(grep -c '^frame ' <<<"$one")
  frames=$((frames + n))
  if [ "$n" = 0 ] || [ "$one" != "$four" ]; then
    echo "FAIL: $level: $(diff <(echo "$one") <(echo "$four") | grep -c '^<') of $n frames differ on four threads"
    failed=1
  fi
done
echo "$(basename "$wad"): $frames frames at 1920x1080, the same on one thread and on four"
exit $failed
