#!/usr/bin/env bash
# The viewer in an X server on a level whose nodes no longer fit its lines
# (its SEGS zeroed, as an editor's stale nodes): it builds them, says so on
# standard error, shows the frame qax-render shows through the nodes QAX
# builds, builds them again on a reload, and --build-nodes builds them for
# a level that has good ones.
set -u
qax=$(realpath "$1")
render=$(realpath "$2")
probe=$(realpath "$3")
same=$(realpath "$4")
edit=$(realpath "$5")
doom=$6
# shellcheck source=tests/x11_session.sh
. "$(dirname "$0")/x11_session.sh"
start_x_server 1024x768

cp "$doom/freedoom1.wad" level.wad
"$edit" level.wad stale.wad SEGS 0 || fail "wad_edit"
built="qax: level E1M1 in 'stale.wad' has nodes that do not fit its lines (.*): nodes built by QAX ([0-9]* ms)$"
# A view where nothing moves, so that any frame of it is the same.
view=3200,1904,90
"$qax" --wad stale.wad --level E1M1 --view $view >out.txt 2>err.txt &
pid=$!
"$probe" wait QAX 30 >/dev/null || fail "no window"
wait_for "no word of the nodes built" err_has "$built"
press f
sleep 0.3
press F12
wait_for "no screenshot" out_has "qax: wrote qax-E1M1-0000.png"
# The same vertexes and lines give the same tree, whatever nodes the file had.
"$render" --wad level.wad --level E1M1 --view $view --build-nodes --no-fps --out expected.png >/dev/null 2>&1 || fail "qax-render"
"$same" qax-E1M1-0000.png expected.png || fail "the frame is not qax-render's through the nodes QAX builds"
echo "stale nodes: built, said, and the frame is qax-render's: $(grep -o 'nodes built by QAX.*' err.txt)"

cp stale.wad again.wad && mv again.wad stale.wad
wait_for "no reload" out_has "qax: reloaded E1M1"
built_twice() { [ "$(grep -c "$built" err.txt)" = 2 ]; }
wait_for "the reload built no nodes" built_twice
echo "reload: the nodes built again"
press Escape
wait $pid
pid=

"$qax" --wad level.wad --level E1M1 --build-nodes >out.txt 2>err.txt &
pid=$!
"$probe" wait QAX 30 >/dev/null || fail "no window with --build-nodes"
wait_for "--build-nodes built none" err_has "^qax: level E1M1 in 'level.wad': nodes built by QAX ([0-9]* ms)$"
press Escape
wait $pid
pid=
echo "--build-nodes: built for a level with its own"
