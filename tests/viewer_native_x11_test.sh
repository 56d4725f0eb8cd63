#!/usr/bin/env bash
# --size native in a real X server with a window manager: the frame has the
# screen's own pixels (a 16:9 frame in a 1600x900 screen, square pixels,
# qax-render's frame at that size), and it follows the window out of
# fullscreen.
set -u
qax=$(realpath "$1")
render=$(realpath "$2")
probe=$(realpath "$3")
same=$(realpath "$4")
doom=$5
work=$(mktemp -d)
xvfb= wm= pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; [ -n "$wm" ] && kill $wm 2>/dev/null; [ -n "$xvfb" ] && kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*"; for f in out.txt err.txt error.log; do [ -f $f ] && { echo "--- $f"; tail -20 $f; }; done; exit 1; }
export ASAN_OPTIONS=detect_leaks=0 LP_NUM_THREADS=2
unset DOOMWAD WADLEVEL

Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3>display.txt >xvfb.log 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done
[ -s display.txt ] || fail "Xvfb did not start: $(cat xvfb.log)"
export DISPLAY=:$(cat display.txt)
openbox >wm.log 2>&1 &
wm=$!
sleep 1

wait_for() {  # what, command...: up to 20 s
  local what=$1; shift
  for _ in $(seq 200); do "$@" && return 0; sleep 0.1; done
  fail "$what"
}
focus() { xdotool search --name "^QAX - " windowactivate --sync >/dev/null 2>&1 || true; }
out_has() { grep -q -- "$1" out.txt; }

view=3200,1904,90
"$qax" --wad "$doom/freedoom1.wad" --level E1M1 --view $view --size native >out.txt 2>err.txt &
pid=$!
"$probe" wait QAX 30 >/dev/null || fail "no window"
wait_for "the frame did not take the screen's size" out_has "^qax: frame 1600x900 (native)$"
focus
xdotool key f
sleep 0.3
focus
xdotool key F12
wait_for "no screenshot" out_has "qax: wrote qax-E1M1-0000.png"
"$render" --wad "$doom/freedoom1.wad" --level E1M1 --view $view --size 1600x900 --no-fps --out expected.png \
  >/dev/null || fail "qax-render"
"$same" qax-E1M1-0000.png expected.png || fail "the native frame is not qax-render's 1600x900 frame"
echo "native: a 1600x900 frame, qax-render's frame at that size"

# Out of fullscreen the window is 960x720: the frame follows it.
focus
xdotool key F11
wait_for "the frame did not follow the window: $(grep 'qax: frame' out.txt | tail -1)" out_has "^qax: frame 960x720 (native)$"
echo "native: the frame followed the window to $(grep 'qax: frame' out.txt | tail -1 | cut -d' ' -f3)"
focus
xdotool key Escape
wait $pid
status=$?
pid=
[ $status = 0 ] || fail "the viewer ended with status $status"
