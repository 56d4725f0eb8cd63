#!/usr/bin/env bash
# Installs, through apt-get, the Debian packages QAX needs that this machine
# lacks. Extra package names given as arguments are checked as well.
set -euo pipefail

need=(cmake ninja-build g++ pkg-config libsdl2-dev libx11-dev libpng-dev zlib1g-dev libcli11-dev nlohmann-json3-dev googletest libgtest-dev
      libbenchmark-dev freedoom freedm "$@")
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
