#!/usr/bin/env bash
# Makes the standard walks in walks/: one flown route per Freedoom WAD
# (points picked on qax-render's 800x800 map of the level), recorded at
# 800x600 by qax-render from the keys scripts/standard-walk.py works out.
#   scripts/make-standard-walks.sh [BUILD]     (BUILD: build by default)
set -euo pipefail
cd "$(dirname "$0")/.."
render=${1:-build}/qax-render
doom=/usr/share/games/doom
make() {  # wad level file points...
  local wad=$1 level=$2 file=$3
  shift 3
  local keys frames
  keys=$(python3 scripts/standard-walk.py "$doom/$wad.wad" "$level" 800x800 "$@" 2>frames.txt)
  frames=$(cat frames.txt)
  rm -f frames.txt
  "$render" --wad "$doom/$wad.wad" --level "$level" --size 800x600 --keys "$keys" --frames "$frames" --frame-ms 28 \
    --record "walks/$file"
  echo "walks/$file: $frames frames"
}
make freedoom1 E1M1 freedoom1-e1m1.walk 200,520 280,450 270,330 270,250 200,150 110,230 spin 420,330 600,250 700,150 \
  580,450 595,560 look 420,640 300,640
make freedoom2 MAP01 freedoom2-map01.walk 230,410 290,400 340,420 435,420 435,330 435,270 435,200 480,140 380,130 spin \
  435,260 435,500 520,580 600,490 660,485 625,390 look 500,420 250,580 240,640 220,720
make freedm MAP01 freedm-map01.walk 560,440 520,370 430,450 330,450 330,300 380,200 spin 550,220 700,230 720,440 \
  650,580 560,610 look 420,560 100,340 100,420
