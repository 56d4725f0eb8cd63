#!/usr/bin/env bash
# Every level of a Freedoom WAD, its nodes rebuilt by zdbsp in one of its
# output formats, loads as the same level (its things and player start) and
# renders its tour with holes no more than with the nodes it came with, give
# or take one pixel in 10000 of the tour: another builder's tree puts a few
# views that stand in the void or on a line's end elsewhere (zdbsp's classic
# output does it too).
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
# Holes and frames of the level's tour.
tour() {
  "$render" --wad "$1" --level "$2" --tour 8 --holes --json 2>/dev/null | grep '^{' |
    sed -n 's/.*"frames": *\([0-9]*\).*"holes": *\([0-9]*\).*/\2 \1/p'
}
# The level as loaded: its things and its player start.
same_level() {
  "$render" --wad "$1" --level "$2" --info | sed -n 's/.*\("things": *[0-9]*\).*\("start": *[^]]*\).*/\1 \2/p'
}
failed=0
for level in $("$render" --wad "$wad" --list | cut -f1); do
  read -r before frames <<<"$(tour "$wad" "$level")"
  if ! after_tour=$(tour "$wad;$work/renoded.wad" "$level") || [ -z "$after_tour" ]; then
    echo "$level: does not load or render with the rebuilt nodes"
    failed=1
    continue
  fi
  read -r after _ <<<"$after_tour"
  own=$(same_level "$wad" "$level") rebuilt=$(same_level "$wad;$work/renoded.wad" "$level")
  if [ -z "$own" ] || [ "$own" != "$rebuilt" ]; then
    echo "$level: another level loads with the rebuilt nodes ($own / $rebuilt)"
    failed=1
  fi
  allowed=$((before + frames * 64000 / 10000))
  echo "$level: $before holes with its own nodes, $after with zdbsp $options (at most $allowed)"
  if [ "$after" -gt "$allowed" ]; then failed=1; fi
done
exit $failed
