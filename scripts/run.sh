#!/usr/bin/env bash
# Installs what is missing, builds QAX and opens the viewer on Freedoom's
# first level (DOOMWAD and WADLEVEL, when set, choose another).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
doom_dir=$(sed -n 's/^QAX_FREEDOOM_DIR:PATH=//p' build/CMakeCache.txt)
export DOOMWAD="${DOOMWAD:-$doom_dir/freedoom1.wad}"
export WADLEVEL="${WADLEVEL:-E1M1}"
exec build/qax
