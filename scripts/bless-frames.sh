#!/usr/bin/env bash
# Rewrites the golden table (tests/golden/frames.txt) from what this build
# paints, and prints every entry that changed. Commit the new table on its
# own, saying why the frames changed. BUILD (default: build) is the build
# folder to use; it is brought up to date first.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target qax-golden
cd "$build"
./qax-golden --bless --table ../tests/golden/frames.txt --out golden
