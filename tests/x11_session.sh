# Sourced by the viewer's tests in an X server: a work folder that goes
# away at the end (with the viewer, the window manager and the server,
# whose pids the test keeps in pid, wm and xvfb), failure reports, and the
# waits and checks they share.
work=$(mktemp -d)
xvfb= wm= pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; [ -n "$wm" ] && kill $wm 2>/dev/null; [ -n "$xvfb" ] && kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1
fail() { echo "FAIL: $*"; for f in out.txt err.txt error.log; do [ -f $f ] && { echo "--- $f"; tail -20 $f; }; done; exit 1; }
export ASAN_OPTIONS=detect_leaks=0 LP_NUM_THREADS=2
unset DOOMWAD WADLEVEL

# Xvfb with one screen of the size given (WxH) and openbox on it.
start_x_server() {
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>display.txt >xvfb.log 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done
  [ -s display.txt ] || fail "Xvfb did not start: $(cat xvfb.log)"
  export DISPLAY=:$(cat display.txt)
  openbox >wm.log 2>&1 &
  wm=$!
  sleep 1
}

wait_for() {  # what, command...: up to 20 s
  local what=$1; shift
  for _ in $(seq 200); do "$@" && return 0; sleep 0.1; done
  fail "$what"
}
# Keys go to the focused window; a switch of fullscreen or a level may
# leave the focus elsewhere for a moment on a busy machine.
focus() { xdotool search --name "^QAX - " windowactivate --sync >/dev/null 2>&1 || true; }
# A key pressed in the viewer's window.
press() { focus; xdotool key "$1"; }
out_has() { grep -q -- "$1" out.txt; }
err_has() { grep -q -- "$1" err.txt; }
