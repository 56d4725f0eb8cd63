#!/usr/bin/env bash
# Every level of a Freedoom WAD, its nodes rebuilt by zdbsp in one of its
# output formats, loads and renders its tour with no more holes than with
# the nodes it came with.
# Usage: renoded_levels_test.sh QAX_RENDER WAD "ZDBSP OPTIONS"
set -euo pipefail
render=$1 wad=$2 options=$3
if ! command -v zdbsp >/dev/null; then
  echo "zdbsp is missing (Debian package zdbsp): skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2086
zdbsp -t $options -o "$work/renoded.wad" "$wad" >/dev/null 2>&1
holes() {
  "$render" --wad "$1" --level "$2" --tour 8 --holes --json | grep '^{' | sed -n 's/.*"holes": \([0-9]*\).*/\1/p'
}
failed=0
for level in $("$render" --wad "$wad" --list); do
  before=$(holes "$wad" "$level")
  if ! after=$(holes "$wad;$work/renoded.wad" "$level") || [ -z "$after" ]; then
    echo "$level: does not load or render with the rebuilt nodes"
    failed=1
    continue
  fi
  echo "$level: $before holes with its own nodes, $after with zdbsp $options"
  if [ "$after" -gt "$before" ]; then failed=1; fi
done
exit $failed
