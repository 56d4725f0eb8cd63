#!/usr/bin/env bash
# No layer uses what a layer not below it defines: every symbol a layer's
# library leaves undefined is defined below it or outside the layers (the
# system's libraries). The include roots keep includes downward; this keeps
# calls and data so, where a declaration alone would let one through.
# Usage: layer_calls_test.sh NM FLOOR... where each FLOOR is the libraries
# of one floor, bottom first, joined by ','.
set -euo pipefail
export LC_ALL=C
nm=$1
shift
floor=0
declare -A floor_of
libs=()
for f in "$@"; do
  floor=$((floor + 1))
  IFS=, read -ra here <<<"$f"
  for lib in "${here[@]}"; do
    floor_of[$lib]=$floor
    libs+=("$lib")
  done
done
defined=$(mktemp)
trap 'rm -f "$defined"' EXIT
# Strong definitions only: an inline function or a template is defined
# weakly wherever it is used.
for lib in "${libs[@]}"; do
  "$nm" --defined-only "$lib" | awk -v lib="$lib" 'NF == 3 && $2 ~ /^[TDBRG]$/ {print $3, lib}'
done | sort -u >"$defined"
status=0
for lib in "${libs[@]}"; do
  while read -r symbol owner; do
    [ "$owner" = "$lib" ] && continue
    if [ "${floor_of[$owner]}" -ge "${floor_of[$lib]}" ]; then
      echo "$(basename "$lib") uses $(echo "$symbol" | c++filt), which $(basename "$owner") defines (not below it)"
      status=1
    fi
  done < <("$nm" --undefined-only "$lib" | awk '{print $NF}' | sort -u | join - "$defined")
done
[ $status -eq 0 ] && echo "${#libs[@]} layer libraries on $floor floors: every symbol used comes from below"
exit $status
