#!/usr/bin/env bash
# Installs what is missing, builds QAX and opens the viewer on Freedoom's
# first level (DOOMWAD and WADLEVEL, when set, choose another).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
export DOOMWAD="${DOOMWAD:-/usr/share/games/doom/freedoom1.wad}"
export WADLEVEL="${WADLEVEL:-E1M1}"
exec build/qax
