#!/bin/sh
# Builds qax for the browser with Debian's emscripten and writes the static
# site into build-web/site: index.html, page.js, qax.js, qax.wasm and
# Freedoom's first episode. Installs emscripten when it is missing.
# Usage: scripts/build-web.sh [extra cmake options, e.g. -DCMAKE_BUILD_TYPE=Debug]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QAX_WEB_BUILD:-$root/build-web}
freedoom=${QAX_FREEDOOM_DIR:-/usr/share/games/doom}

# Freedoom is looked for where QAX_FREEDOOM_DIR says; its package only when
# it is not there.
wads=""
[ -f "$freedoom/freedoom1.wad" ] || wads=freedoom
# shellcheck disable=SC2086
"$root/scripts/install-deps.sh" --only --recommends emscripten node-acorn ninja-build libcli11-dev $wads

# Debian's emscripten finds its acorn module through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$build"

site=$build/site
mkdir -p "$site"
cp "$root/web/index.html" "$root/web/page.js" "$build/qax.js" "$build/qax.wasm" "$site/"
cp "$freedoom/freedoom1.wad" "$site/freedoom1.wad"
echo "site: $site"
