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
# shellcheck source=tests/x11_session.sh
. "$(dirname "$0")/x11_session.sh"
start_x_server 1600x900

view=3200,1904,90
"$qax" --wad "$doom/freedoom1.wad" --level E1M1 --view $view --size native >out.txt 2>err.txt &
pid=$!
"$probe" wait QAX 30 >/dev/null || fail "no window"
wait_for "the frame did not take the screen's size" out_has "^qax: frame 1600x900 (native)$"
press f
sleep 0.3
press F12
wait_for "no screenshot" out_has "qax: wrote qax-E1M1-0000.png"
"$render" --wad "$doom/freedoom1.wad" --level E1M1 --view $view --size 1600x900 --no-fps --out expected.png \
  >/dev/null || fail "qax-render"
"$same" qax-E1M1-0000.png expected.png || fail "the native frame is not qax-render's 1600x900 frame"
echo "native: a 1600x900 frame, qax-render's frame at that size"

# Out of fullscreen the window is 960x720: the frame follows it.
press F11
wait_for "the frame did not follow the window: $(grep 'qax: frame' out.txt | tail -1)" out_has "^qax: frame 960x720 (native)$"
echo "native: the frame followed the window to $(grep 'qax: frame' out.txt | tail -1 | cut -d' ' -f3)"
press Escape
wait $pid
status=$?
pid=
[ $status = 0 ] || fail "the viewer ended with status $status"
