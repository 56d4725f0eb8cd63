#!/usr/bin/env bash
# Installs what is missing, builds QAX and runs every test: the browser
# build's page in chromium, then the whole suite in an optimised build, then each fuzz
# target for a bounded time (QAX_FUZZ_SECONDS, 60 by default), then the whole
# suite again under AddressSanitizer and UndefinedBehaviorSanitizer, leaving
# the longest tours (label long_tours), which the optimised pass runs, out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh xvfb xdotool openbox zdbsp ffmpeg
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
# The page first: it makes the browser build, which the package's test
# then finds in the site it installs.
scripts/test-web.sh
(cd build && ctest --output-on-failure -j"$jobs")

scripts/fuzz.sh

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQAX_SANITIZE=ON -DQAX_BENCH=OFF
cmake --build build-asan
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j"$jobs" -LE long_tours)
