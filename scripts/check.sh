#!/usr/bin/env bash
# The quick loop while working: builds what changed and runs the tests on
# fixtures, leaving the tests labelled real_data (the Freedoom levels, the
# golden frames, the standard walks, videos), slow and x_server (the viewer
# in Xvfb) to scripts/test.sh, which also runs the browser's page. Extra
# arguments go to ctest, e.g. -R seg_test.
set -euo pipefail
cd "$(dirname "$0")/.."
# The code keeps the style of .clang-format: a file that differs fails here
# (clang-format -i FILE mends it).
command -v clang-format >/dev/null || scripts/install-deps.sh --only clang-format
git ls-files '*.cpp' '*.h' | xargs -P"$(nproc)" -n 16 clang-format --dry-run --Werror
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
cd build
ctest -j"$(nproc)" --output-on-failure -LE 'real_data|slow|x_server' "$@"
