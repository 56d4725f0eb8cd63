#!/bin/sh
# Serves the browser build on this machine only, building it first when it
# is missing. Usage: scripts/serve-web.sh [port]   (default 8000)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
site=${QAX_WEB_BUILD:-$root/build-web}/site
port=${1:-8000}
if [ ! -f "$site/qax.wasm" ] || [ ! -f "$site/freedoom1.wad" ]; then
  "$root/scripts/build-web.sh"
fi
echo "QAX in the browser: http://127.0.0.1:$port/"
# The folder is named per request, so that a rebuild while it serves is
# seen; WebAssembly is compiled while it downloads only when served as such.
exec python3 -c '
import functools, http.server, sys
http.server.SimpleHTTPRequestHandler.extensions_map[".wasm"] = "application/wasm"
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[2])
http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), handler).serve_forever()
' "$port" "$site"
