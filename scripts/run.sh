#!/usr/bin/env bash
# Installs what is missing, builds the viewer alone and opens it on
# Freedoom's first level (DOOMWAD and WADLEVEL, when set, choose another;
# arguments go to the viewer). It runs in the caller's folder: relative
# paths in DOOMWAD and the arguments are the caller's, and screenshots,
# walks, paths and error.log land there, as for build/qax.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
[ -f "$root/build/build.ninja" ] || cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build" --target qax
doom_dir=$(sed -n 's/^QAX_FREEDOOM_DIR:PATH=//p' "$root/build/CMakeCache.txt")
export DOOMWAD="${DOOMWAD:-$doom_dir/freedoom1.wad}"
export WADLEVEL="${WADLEVEL:-E1M1}"
exec "$root/build/qax" "$@"
