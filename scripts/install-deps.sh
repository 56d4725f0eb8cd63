#!/usr/bin/env bash
# Installs, through apt-get, the Debian packages QAX needs that this machine
# lacks: the build's own, and the extra package names given as arguments.
# The one place the scripts install from.
#   --only        check only the packages given, not the build's own
#   --recommends  install them with the packages they recommend (the
#                 browser build's emscripten and chromium want theirs)
set -euo pipefail

need=(cmake ninja-build g++ pkg-config libsdl2-dev libx11-dev libpng-dev zlib1g-dev libcli11-dev nlohmann-json3-dev
      googletest libgtest-dev libbenchmark-dev help2man freedoom freedm)
recommends=(--no-install-recommends)
while (($#)); do
  case "$1" in
    --only) need=() ;;
    --recommends) recommends=() ;;
    *) need+=("$1") ;;
  esac
  shift
done
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${recommends[@]}" "${missing[@]}"
fi
