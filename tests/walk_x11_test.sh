#!/usr/bin/env bash
# A walk recorded in the real viewer (keys from xdotool, a size switch, the
# counter off, the level's time stopped, a level switch, a reload, the
# mouse, F12 on the way)
# plays back headless to the same pictures, byte for byte, on one thread
# and on four; a walk begun with W in mid-run does too; and the viewer
# plays a walk to its end, where the keyboard takes over.
set -u
qax=$(realpath "$1")
render=$(realpath "$2")
probe=$(realpath "$3")
same=$(realpath "$4")
doom=$5
# shellcheck source=tests/x11_session.sh
. "$(dirname "$0")/x11_session.sh"
start_x_server 1280x1024

hold() { focus; xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }
has_shots() { [ "$(grep -c "qax: wrote qax-" out.txt)" -ge "$1" ]; }

# Each screenshot noted in the walk against the replay's frame after which
# it was taken.
check_shots() {  # walk, frames folder
  local checked=0
  while read -r n name; do
    frame=$(printf "%s/f-%05d.png" "$2" "$n")
    "$same" "$name" "$frame" || fail "$name is not frame $n of the replay of $1"
    checked=$((checked + 1))
  done < <(awk '/^[0-9]/ { n++ } /^# screenshot / { print n - 1, $3 }' "$1")
  [ "$checked" -gt 0 ] || fail "$1 notes no screenshot"
  echo "walk: $checked screenshots of $1 are its replay's frames"
}

"$qax" --wad "$doom/freedoom1.wad" --level E1M1 --record run.walk >out.txt 2>err.txt &
pid=$!
"$probe" wait QAX 30 >/dev/null || fail "no window"
wait_for "no recording" out_has "^qax: recording to run.walk$"
hold Up 1
press F12
wait_for "no first screenshot" has_shots 1
hold Left 0.4
press F2
wait_for "no new size" out_has "^qax: frame 640x400$"
press F12
wait_for "no second screenshot" has_shots 2
press f
hold Up 0.4
press t
wait_for "the time did not stop" out_has "^qax: time stopped$"
press F12
wait_for "no third screenshot" has_shots 3
press bracketright
wait_for "no level switch" out_has "^qax: loaded E1M2$"
hold Right 0.3
press F12
wait_for "no fourth screenshot" has_shots 4
# F5 reloads; a click captures the mouse, whose motion turns the view.
press F5
wait_for "no reload" out_has "^qax: reloaded E1M2$"
window=$(xdotool search --name "^QAX - " | head -1)
xdotool mousemove --window "$window" 200 200 click 1
sleep 0.3
for _ in 1 2 3 4 5; do xdotool mousemove_relative -- 15 -4; sleep 0.05; done
sleep 0.3
press F12
wait_for "no fifth screenshot" has_shots 5
press Escape
wait $pid
status=$?
pid=
[ $status = 0 ] || fail "the viewer ended with status $status"
out_has "^qax: recorded [0-9]* frames to run.walk$" || fail "the recording did not end"
grep -q " size=640x400" run.walk || fail "the size switch is not in the walk"
grep -q " counter=off" run.walk || fail "the counter switch is not in the walk"
grep -q " time=stopped" run.walk || fail "the stopped time is not in the walk"
grep -q " level=E1M2" run.walk || fail "the level switch is not in the walk"
grep -q " reload" run.walk || fail "the reload is not in the walk"
grep -Eq "^[0-9]+ [^ ]+ [1-9][0-9]*,-?[0-9]+" run.walk || fail "no mouse motion is in the walk"

mkdir one four
"$render" --play run.walk --out 'one/f-%05d.png' --hashes >one.txt 2>render.txt || fail "qax-render --play: $(cat render.txt)"
check_shots run.walk one
"$render" --play run.walk --threads 4 --hashes >four.txt 2>render.txt || fail "qax-render --play --threads 4"
cmp -s one.txt four.txt || fail "the walk plays otherwise on four threads"
echo "walk: $(wc -l <one.txt) frames the same on one thread and on four"

# W in mid-run: the level has moved on before the walk starts.
rm -f qax-*.png
"$qax" --wad "$doom/freedoom1.wad" --level E1M1 >out.txt 2>err.txt &
pid=$!
"$probe" wait QAX 30 >/dev/null || fail "no window"
hold Up 1.5
press w
wait_for "W did not record" out_has "^qax: recording to qax-E1M1-0000.walk$"
xdotool search --name "^QAX - .* - recording qax-E1M1-0000.walk" >/dev/null || fail "the title does not say it records"
hold Right 0.5
press F12
wait_for "no screenshot" has_shots 1
press w
wait_for "W did not stop" out_has "^qax: recorded [0-9]* frames to qax-E1M1-0000.walk$"
press Escape
wait $pid
pid=
grep -q "^sector " qax-E1M1-0000.walk || fail "the mid-run walk keeps no moved sector"
mkdir mid
"$render" --play qax-E1M1-0000.walk --out 'mid/f-%05d.png' >/dev/null 2>render.txt || fail "qax-render --play: $(cat render.txt)"
check_shots qax-E1M1-0000.walk mid

# K keeps three views as a flight path; G flies it to its end.
"$qax" --wad "$doom/freedoom1.wad" --level E1M1 >out.txt 2>err.txt &
pid=$!
"$probe" wait QAX 30 >/dev/null || fail "no window"
press k
wait_for "no first key" out_has "^qax: key 1 of qax-E1M1.path at 0.00 s$"
hold Up 0.8
press k
wait_for "no second key" out_has "^qax: key 2 of qax-E1M1.path"
hold Left 0.5
press k
wait_for "no third key" out_has "^qax: key 3 of qax-E1M1.path"
[ "$(grep -c '^key ' qax-E1M1.path)" = 3 ] || fail "the path has not three keys: $(cat qax-E1M1.path)"
press g
wait_for "no flight" out_has "^qax: flying qax-E1M1.path (3 keys"
wait_for "the flight did not end" out_has "^qax: the flight is over; the keyboard takes over$"
press Escape
wait $pid
pid=
"$render" --wad "$doom/freedoom1.wad" --path qax-E1M1.path --hashes >flight.txt || fail "qax-render --path"
echo "walk: K kept 3 keys, G flew them; qax-render flies them in $(wc -l <flight.txt) frames"

# The viewer plays the first walk at its pace; at its end the keyboard
# takes over.
rm -f qax-*.png
"$qax" --play run.walk >out.txt 2>err.txt &
pid=$!
frames=$(grep -c '^[0-9]' run.walk)
# F12 while it plays: the picture is the replay's frame it names.
"$probe" wait QAX 30 >/dev/null || fail "no window"
sleep 1
press F12
wait_for "no screenshot during the play" out_has "^qax: wrote qax-E1M1-0000.png (frame [0-9]* of the walk)$"
n=$(sed -n 's/^qax: wrote qax-E1M1-0000.png (frame \([0-9]*\) of the walk)$/\1/p' out.txt)
"$same" qax-E1M1-0000.png "$(printf 'one/f-%05d.png' "$n")" || fail "F12 during the play is not the replay's frame $n"
wait_for "the walk did not play to its end" out_has "^qax: played $frames of $frames frames: the walk is over"
press Escape
wait $pid
status=$?
pid=
[ $status = 0 ] || fail "the viewer ended with status $status after the walk"
echo "walk: the viewer played $frames frames (F12 at frame $n was the replay's) and gave the keyboard back"
