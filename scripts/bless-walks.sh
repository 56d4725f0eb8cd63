#!/usr/bin/env bash
# Rewrites the golden walks (tests/golden/walks.txt): the hash of every 50th
# frame of each standard walk in walks/ as this build plays it, and prints
# what changed. Commit the new table on its own, saying why the frames
# changed. BUILD (default: build) is the build folder to use.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target qax-render
table=tests/golden/walks.txt
new=$(mktemp)
{
  echo "# Golden walks: the FNV-1a hash of every 50th frame of each standard walk, as"
  echo "#   qax-render --play walks/FILE --hashes"
  echo "# prints it. Rewritten by scripts/bless-walks.sh."
  for walk in walks/*.walk; do
    "$build/qax-render" --play "$walk" --hashes |
      awk -v f="$(basename "$walk")" '$2 % 50 == 0 { print "walk", f, $2, $3 }'
  done
} >"$new"
if [ -f "$table" ]; then diff "$table" "$new" || true; fi
mv "$new" "$table"
echo "$(grep -c '^walk ' "$table") frames in $table"
