#!/usr/bin/env bash
# The browser build's tests: builds the site, installs the pinned test
# tools, and drives the page in Debian's chromium against the frames of
# build/qax-render (build it first: scripts/test.sh does).
set -euo pipefail
cd "$(dirname "$0")/.."

# npm may come with a nodejs of its own: its package only when there is none.
tools=()
command -v npm >/dev/null 2>&1 || tools+=(npm)
scripts/install-deps.sh --only --recommends emscripten node-acorn chromium "${tools[@]}"

doom_dir=$(sed -n 's/^QAX_FREEDOOM_DIR:PATH=//p' build/CMakeCache.txt)
QAX_FREEDOOM_DIR="$doom_dir" scripts/build-web.sh
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
QAX_WEB_SITE="$PWD/build-web/site" QAX_RENDER="$PWD/build/qax-render" QAX_FREEDOOM_DIR="$doom_dir" \
  QAX_WRITE_FIXTURE="$PWD/build/tests/write_fixture" \
  node --test tests/web/page_test.mjs
