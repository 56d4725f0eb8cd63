#!/usr/bin/env bash
# The viewer in a real X server: it shows the level, Escape ends it with
# status 0 and both banners, closing the window ends it the same way (also
# while the step mode waits for S), a tap of Escape shorter than a frame
# ends it too, Escape ends the step mode's wait, and without a display it
# says so and ends with status 1.
set -u
qax=$(realpath "$1")
probe=$(realpath "$2")
# The Freedoom first episode, from the build's Freedoom folder.
wad=$3
work=$(mktemp -d)
xvfb=
trap '[ -n "$xvfb" ] && kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*"; [ -f out.txt ] && cat out.txt err.txt; exit 1; }

# Leak reports from the X and GL libraries are not the viewer's. Mesa's
# software renderer would start a thread per core; two keep it from
# starving a busy machine.
export ASAN_OPTIONS=detect_leaks=0 LP_NUM_THREADS=2
export DOOMWAD=$wad WADLEVEL=E1M1

# No display at all.
env -u DISPLAY -u WAYLAND_DISPLAY "$qax" >out.txt 2>err.txt
status=$?
[ $status = 1 ] || fail "no display: status $status"
grep -q "cannot open a window: neither DISPLAY nor WAYLAND_DISPLAY is set" err.txt || fail "no display: no message"
[ "$(cat out.txt)" = "QAX by Ostvel" ] || fail "no display: stdout '$(cat out.txt)'"

# Xvfb picks a free display itself and writes its number.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>display.txt >xvfb.log 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done
[ -s display.txt ] || fail "Xvfb did not start: $(cat xvfb.log)"
export DISPLAY=:$(cat display.txt)

run_until() {  # how: escape | close
  "$qax" >out.txt 2>err.txt &
  pid=$!
  "$probe" wait QAX 20 >/dev/null || fail "$1: no window"
  # The first frames may take a while on a busy machine.
  colours=0
  for _ in $(seq 100); do
    # SDL may make the window again once as it sets up its renderer: a
    # look that misses it in between is taken again.
    colours=$("$probe" colours QAX 2>/dev/null) || colours=0
    [ "$colours" -ge 16 ] && break
    sleep 0.2
  done
  [ "$colours" -ge 16 ] || fail "$1: the window shows $colours colours"
  if [ "$1" = escape ]; then
    xdotool keydown Escape; sleep 1; xdotool keyup Escape
  elif [ "$1" = tap ]; then
    # Press and release a few milliseconds apart, often within one frame.
    xdotool key Escape
  elif [ "$1" = step-escape ]; then
    xdotool keydown Tab; sleep 0.3
    kill -0 $pid 2>/dev/null || fail "step-escape: ended before Escape"
    xdotool key Escape
    sleep 0.2
    xdotool keyup Tab
  elif [ "$1" = step ]; then
    # Tab held: the frame waits for S before each thing; a few steps, then
    # the window is closed in the middle of a wait.
    xdotool keydown Tab; sleep 0.3
    for _ in 1 2 3; do xdotool keydown s; sleep 0.1; xdotool keyup s; sleep 0.1; done
    kill -0 $pid 2>/dev/null || fail "step: ended while stepping"
    "$probe" close QAX
    xdotool keyup Tab
  else
    "$probe" close QAX
  fi
  # A tap leaves nothing held: the viewer must end within a few seconds.
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null && { kill $pid; fail "$1: still running"; }
  wait $pid
  status=$?
  [ $status = 0 ] || fail "$1: status $status"
  [ "$(head -1 out.txt)" = "QAX by Ostvel" ] || fail "$1: no start banner"
  grep -q "^QAX by Ostvel (.*@.*)$" out.txt || fail "$1: no exit banner"
  grep -q "failed" out.txt && fail "$1: a failure was reported"
  echo "$1: $colours colours, status $status"
}
run_until escape
run_until close
run_until step
# A lost tap showed in about half the runs: three must all end.
run_until tap
run_until tap
run_until tap
run_until step-escape
echo "viewer: all checks passed"
