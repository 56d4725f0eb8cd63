#!/usr/bin/env bash
# The viewer as a map editor's test program, in an X server: the ports'
# arguments open the PWAD's level over the IWAD, a list that names the
# IWAD after the PWAD opens too (and says it put the IWAD first), and
# --goto shows what qax-render shows from the same place.
set -u
qax=$(realpath "$1")
render=$(realpath "$2")
probe=$(realpath "$3")
same=$(realpath "$4")
fixture=$(realpath "$5")
doom=$6
# shellcheck source=tests/x11_session.sh
. "$(dirname "$0")/x11_session.sh"
start_x_server 1024x768

# my.wad: freedoom2's MAP03 saved alone as MAP01, as an editor saves a map.
"$fixture" pwad "$doom/freedoom2.wad" MAP03 MAP01 my.wad || fail "write_fixture pwad"
cp "$doom/freedoom2.wad" freedoom2.wad
# Where my.wad's MAP01 starts (freedoom2's own MAP01 starts elsewhere).
start=$("$render" --wad 'freedoom2.wad;my.wad' --level MAP01 --info | sed -n 's/.*"start":\[\([-0-9]*\),\([-0-9]*\),.*/\1,\2/p')
own=$("$render" --wad freedoom2.wad --level MAP01 --info | sed -n 's/.*"start":\[\([-0-9]*\),\([-0-9]*\),.*/\1,\2/p')
[ -n "$start" ] && [ "$start" != "$own" ] || fail "my.wad's MAP01 starts at '$start', freedoom2's at '$own'"
title() { "$probe" name QAX 2>/dev/null; }
title_has() { title | grep -q -- "$1"; }

# shows ARGS...: the viewer started with them shows MAP01 of my.wad over
# freedoom2.wad, from my.wad's player start, and ends on Escape.
shows() {
  "$qax" "$@" >out.txt 2>err.txt &
  pid=$!
  "$probe" wait QAX 30 >/dev/null || fail "$*: no window"
  wait_for "$*: the title is '$(title)'" title_has "QAX - MAP01 - freedoom2.wad;my.wad - "
  press p
  wait_for "$*: P printed no view" out_has "^--view $start,"
  press Escape
  wait $pid
  local status=$?
  pid=
  [ $status = 0 ] || fail "$*: status $status"
}

shows -iwad freedoom2.wad -file my.wad -warp 1
echo "-iwad freedoom2.wad -file my.wad -warp 1: my.wad's MAP01"
shows --wad 'my.wad;freedoom2.wad'
grep -q "^qax: the base WAD 'freedoom2.wad' (with PLAYPAL, the palette) goes first: freedoom2.wad;my.wad$" err.txt ||
  fail "no word of the base put first: $(cat err.txt)"
echo "--wad 'my.wad;freedoom2.wad': opens, and says $(grep -o 'the base WAD.*' err.txt)"

# --goto: the viewer stands where qax-render's --goto puts the view (P
# says where; qax-render's frame from there is its --goto frame).
target='line 179:back:lower'
"$render" --wad freedoom2.wad --level MAP26 --goto "$target" --frozen --no-fps --out goto.png >/dev/null 2>&1 ||
  fail "qax-render --goto"
"$qax" --wad freedoom2.wad --level MAP26 --goto "$target" >out.txt 2>err.txt &
pid=$!
"$probe" wait QAX 30 >/dev/null || fail "--goto: no window"
press p
wait_for "--goto: P printed no view" out_has "^--view "
press Escape
wait $pid
pid=
# shellcheck disable=SC2046
"$render" --wad freedoom2.wad --level MAP26 $(grep -m1 '^--view ' out.txt) --frozen --no-fps --out there.png \
  >/dev/null 2>&1 || fail "qax-render --view"
"$same" there.png goto.png || fail "--goto: the viewer stands elsewhere: $(grep -m1 '^--view ' out.txt)"
echo "--goto $target: the viewer stands where qax-render puts the view ($(grep -m1 '^--view ' out.txt))"

# A first load that fails: the window waits, with the reason on the frame
# and in the title, and shows the level once a good save has settled.
"$fixture" pwad "$doom/freedoom2.wad" MAP03 MAP01 broken.wad SECTORS || fail "write_fixture pwad without SECTORS"
cp my.wad good.wad
cp broken.wad my.wad
"$qax" -iwad freedoom2.wad -file my.wad -warp 1 >out.txt 2>err.txt &
pid=$!
"$probe" wait QAX 30 >/dev/null || fail "waiting: no window"
wait_for "waiting: the title is '$(title)'" title_has "QAX - no level - freedoom2.wad;my.wad - level MAP01 in 'my.wad' has no SECTORS"
out_has "^init failed.. see error.log$" || fail "waiting: no init failed line"
err_has "waiting for a file of the list to change" || fail "waiting: nothing said of the wait"
# The reason in the frame's white on black, and nothing else.
colours() { "$probe" colours QAX 2>/dev/null; }
wait_for "waiting: the window shows $(colours) colours" test "$(colours)" = 2
# A save in two pieces, the file closed between them, as some editors
# write: one load, of the whole file.
size=$(stat -c %s good.wad)
head -c $((size / 2)) good.wad >my.wad
sleep 0.2
saved=$(date +%s%N)
tail -c +$((size / 2 + 1)) good.wad >>my.wad
wait_for "waiting: the saved level was not shown: '$(title)'" title_has "QAX - MAP01 - freedoom2.wad;my.wad - "
shown=$(date +%s%N)
err_has "still does not load" && fail "waiting: a half-written file was loaded: $(cat err.txt)"
wait_for "waiting: no frame of the level" test "$(colours)" -gt 16
press Escape
wait $pid
status=$?
pid=
[ $status = 0 ] || fail "waiting: status $status after the level loaded"
echo "waiting: the level shown $(( (shown - saved) / 1000000 )) ms after the save's last write (title seen)"

# Escape before anything loaded: status 1.
cp broken.wad my.wad
"$qax" -iwad freedoom2.wad -file my.wad -warp 1 >out.txt 2>err.txt &
pid=$!
"$probe" wait QAX 30 >/dev/null || fail "waiting, Escape: no window"
wait_for "waiting, Escape: the title is '$(title)'" title_has "QAX - no level - "
press Escape
wait $pid
status=$?
pid=
[ $status = 1 ] || fail "waiting, Escape: status $status"
echo "waiting, Escape before any level: status 1"

# J: the level check's first finding, made on a thread while the frames go
# on; the viewer stands where qax-render's --goto puts the view for it.
first=$("$render" --wad freedoom2.wad --level MAP26 --check --json | python3 -c '
import json, sys
print(json.load(sys.stdin)["findings"][0]["goto"])')
[ -n "$first" ] || fail "J: the check found nothing on MAP26"
"$qax" --wad freedoom2.wad --level MAP26 >out.txt 2>err.txt &
pid=$!
"$probe" wait QAX 30 >/dev/null || fail "J: no window"
press j
wait_for "J: no finding said" out_has "^qax: 1/[0-9]* .* (--goto '$first')$"
press p
wait_for "J: P printed no view" out_has "^--view "
press Escape
wait $pid
pid=
"$render" --wad freedoom2.wad --level MAP26 --goto "$first" --frozen --no-fps --out goto.png >/dev/null 2>&1 ||
  fail "J: qax-render --goto"
# shellcheck disable=SC2046
"$render" --wad freedoom2.wad --level MAP26 $(grep -m1 '^--view ' out.txt) --frozen --no-fps --out there.png \
  >/dev/null 2>&1 || fail "J: qax-render --view"
"$same" there.png goto.png || fail "J: the viewer stands elsewhere than --goto $first"
echo "J: $(grep -m1 '^qax: 1/' out.txt | sed 's/^qax: //')"
