#!/usr/bin/env bash
# The quick loop while working: builds what changed and runs the tests on
# fixtures, leaving out the Freedoom tours and facts, the rebuilt nodes,
# the levels without nodes, the golden frames, the tours on threads, the X server and the browser (scripts/test.sh runs
# them all). Extra arguments go to ctest, e.g. -R seg_test.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
cd build
ctest -j"$(nproc)" --output-on-failure \
  -LE slow -E '^(freedoom/|renoded_levels_|stripped_levels_|tours_on_threads_|viewer_.*in_x_server|real_facts_test|things_seen_test|golden_frames_test|qax_render_tool)' "$@"
