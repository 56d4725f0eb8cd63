#!/usr/bin/env bash
# The browser build's tests: builds the site, installs the pinned test
# tools, and drives the page in Debian's chromium against the frames of
# build/qax-render (build it first: scripts/test.sh does).
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
for p in emscripten node-acorn chromium; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
command -v npm >/dev/null 2>&1 || missing+=(npm)
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi

doom_dir=$(sed -n 's/^QAX_FREEDOOM_DIR:PATH=//p' build/CMakeCache.txt)
QAX_FREEDOOM_DIR="$doom_dir" scripts/build-web.sh
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
QAX_WEB_SITE="$PWD/build-web/site" QAX_RENDER="$PWD/build/qax-render" QAX_FREEDOOM_DIR="$doom_dir" \
  node --test tests/web/page_test.mjs
