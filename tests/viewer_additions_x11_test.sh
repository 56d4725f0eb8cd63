#!/usr/bin/env bash
# The viewer's additions in a real X server with a window manager: the
# command line, screenshots that equal qax-render's frame, printing the
# view, the key table over the frame (F1), live reload of a WAD written in
# two pieces (and a broken one that keeps the level), the mouse, level
# switching and fullscreen.
set -u
qax=$(realpath "$1")
render=$(realpath "$2")
probe=$(realpath "$3")
same=$(realpath "$4")
edit=$(realpath "$5")
doom=$6
# shellcheck source=tests/x11_session.sh
. "$(dirname "$0")/x11_session.sh"

# The command line, without a display.
"$qax" --help >out.txt 2>err.txt || fail "--help: status $?"
grep -q -- "--wad" out.txt && grep -q -- "--level" out.txt && grep -q -- "--size" out.txt || fail "--help: no options"
grep -q "QAX by Ostvel" out.txt && fail "--help opened the viewer"
"$qax" --version >out.txt 2>err.txt || fail "--version: status $?"
grep -q "^qax [0-9]" out.txt || fail "--version: '$(cat out.txt)'"
for program in "$qax" "$render --info"; do
  rm -f error.log
  # Without a display: with one, the viewer would wait for the files.
  env -u DISPLAY -u WAYLAND_DISPLAY $program --wad "$doom/freedoom1.wad" --level E9M9 >out.txt 2>err.txt
  [ $? = 1 ] || fail "$program: unknown level: status"
  grep -q "init failed.. see error.log" out.txt || fail "$program: unknown level: no console line"
  grep -q "no level 'E9M9' in any file of the list; the set has: E1M1 E1M2" error.log ||
    fail "$program: unknown level: log"
  grep -q "no level 'E9M9'" err.txt || fail "$program: unknown level: not on standard error"
  # A level of an earlier file loads (the viewer, without a display, stops
  # after loading).
  rm -f error.log
  env -u DISPLAY -u WAYLAND_DISPLAY $program --wad "$doom/freedoom1.wad;$doom/freedoom2.wad" --level E1M2 \
    >out.txt 2>err.txt
  status=$?
  grep -q "init failed" out.txt && fail "$program: level of another file: $(cat error.log)"
  [ ! -s error.log ] || fail "$program: level of another file: $(cat error.log)"
  [ "$program" = "$qax" ] && { [ $status = 1 ] || fail "$program: level of another file: status $status"; }
  [ "$program" = "$qax" ] || grep -q '"level": *"E1M2"' out.txt || fail "$program: level of another file: $(cat out.txt)"
done
echo "command line: help, version and level errors as expected"

start_x_server 1024x768

title() { "$probe" name QAX 2>/dev/null; }
title_has() { title | grep -q -- "$1"; }

cp "$doom/freedoom1.wad" level.wad
view=3200,1904,90
"$qax" --wad level.wad --level E1M1 --view $view >out.txt 2>err.txt &
pid=$!
"$probe" wait QAX 30 >/dev/null || fail "no window"
wait_for "title without the view: $(title)" title_has "QAX - E1M1 - level.wad - X 3200 Y 1904 angle 90"

# F hides the counter; F12 writes what qax-render renders for the view.
press f
sleep 0.3
press F12
wait_for "no screenshot" out_has "qax: wrote qax-E1M1-0000.png"
"$render" --wad level.wad --level E1M1 --view $view --no-fps --out expected.png >/dev/null || fail "qax-render"
"$same" qax-E1M1-0000.png expected.png || fail "the screenshot is not qax-render's frame"
echo "screenshot: equal to qax-render's frame"

press p
wait_for "P printed no view" out_has "^--view 3200,1904,90,40,100,60,45 --size 320x200$"

# F1 shows the key table over the frame and F1 again hides it, as Escape
# does without ending the viewer; F12 meanwhile writes the frame without
# it. The level's time stands and the messages are off, so that only the
# table changes what the window shows.
press o
press t
sleep 0.5
shows() { [ "$("$probe" hash QAX)" = "$1" ]; }
plain=$("$probe" hash QAX)
press F1
wait_for "F1 showed nothing" bash -c "! [ \"\$(\"$probe\" hash QAX)\" = $plain ]"
with_keys=$("$probe" hash QAX)
press F12
wait_for "no screenshot with the key table shown" out_has "qax: wrote qax-E1M1-0001.png"
"$same" qax-E1M1-0001.png expected.png || fail "the screenshot holds the key table"
rm qax-E1M1-0001.png
press F1
wait_for "F1 again did not hide the key table" shows "$plain"
press F1
wait_for "F1 did not show the key table again" shows "$with_keys"
press Escape
wait_for "Escape did not hide the key table" shows "$plain"
sleep 0.5
kill -0 $pid || fail "Escape with the key table shown ended the viewer"
press t
press o
echo "key table: F1 shows it, F1 and Escape hide it, never in a screenshot"

# C shows the crosshair, I says what is under it (not under the pointer,
# which is over the window) as qax-render --pick says it; screenshots
# never hold the cross.
xdotool mousemove --window "$(xdotool search --name '^QAX - ' | head -1)" 100 100
press c
sleep 0.3
press i
wait_for "I said nothing" err_has "^qax: pick 160,100: "
"$render" --wad level.wad --level E1M1 --view $view --no-fps --pick 160,100 >pick.txt || fail "qax-render --pick"
grep "^qax: pick 160,100: " err.txt | head -1 | sed 's/^qax: //' >said.txt
[ "$(cat said.txt)" = "$(head -1 pick.txt)" ] || fail "the viewer said '$(cat said.txt)', qax-render '$(head -1 pick.txt)'"
press F12
wait_for "no screenshot with the crosshair on" out_has "qax: wrote qax-E1M1-0001.png"
"$same" qax-E1M1-0001.png expected.png || fail "the screenshot holds the crosshair"
rm qax-E1M1-0001.png
press c
# Without the crosshair, I says what is under the pointer.
press i
wait_for "I without the crosshair did not answer for the pointer" \
  bash -c "grep '^qax: pick ' err.txt | grep -vq '^qax: pick 160,100: '"
xdotool mousemove 1020 760
echo "pick: '$(cat said.txt)', as qax-render says it; without the crosshair, '$(grep '^qax: pick ' err.txt | grep -v '^qax: pick 160,100: ' | head -1 | cut -c1-40)...'"

# A texture of the level changes on disk, written in two pieces: one reload,
# the view kept, and the new frame is qax-render's frame of the new file.
"$edit" level.wad edited.wad MFLR8_3 96 || fail "wad_edit"
size=$(stat -c %s edited.wad)
half=$((size / 2))
head -c $half edited.wad >level.wad
sleep 0.2
tail -c +$((half + 1)) edited.wad >>level.wad
wait_for "no reload" out_has "qax: reloaded E1M1"
sleep 1.5
[ "$(grep -c "qax: reloaded" out.txt)" = 1 ] || fail "reloaded $(grep -c "qax: reloaded" out.txt) times"
err_has "reload of E1M1 failed" && fail "the first piece was loaded: $(grep "reload of" err.txt | head -1)"
title_has "X 3200 Y 1904 angle 90" || fail "the reload moved the view: $(title)"
press F12
wait_for "no second screenshot" out_has "qax: wrote qax-E1M1-0001.png"
"$render" --wad edited.wad --level E1M1 --view $view --no-fps --out expected-edited.png >/dev/null || fail "qax-render"
"$same" qax-E1M1-0001.png expected-edited.png || fail "the reloaded frame is not qax-render's frame of the new file"
"$same" qax-E1M1-0000.png qax-E1M1-0001.png >/dev/null && fail "the reload changed nothing"
echo "reload: once, view kept, the changed texture shown"

# A file cut short: the level stays as it was, the reason is told.
head -c 5000 edited.wad >cut.wad
cat cut.wad >level.wad
wait_for "no failed reload on standard error" err_has "qax: reload of E1M1 failed, the level stays as it was: "
wait_for "no failure in the title: $(title)" title_has "reload failed: "
kill -0 $pid || fail "a failed reload ended the viewer"
press F12
wait_for "no third screenshot" out_has "qax: wrote qax-E1M1-0002.png"
"$same" qax-E1M1-0002.png expected-edited.png || fail "the failed reload changed the frame"
echo "failed reload: the level kept, '$(grep "reload of" err.txt | head -1 | cut -c1-100)...'"
# Mended, the file loads again and the title forgets the failure.
cp edited.wad level.wad
wait_for "the mended file was not reloaded" bash -c "[ \$(grep -c 'qax: reloaded' out.txt) = 2 ]"
wait_for "the title kept the failure: $(title)" bash -c "! \"$probe\" name QAX | grep -q failed"
# Saved as many editors save, a new file renamed into place: one reload.
"$edit" level.wad renamed.wad MFLR8_3 64 || fail "wad_edit"
cp renamed.wad level.wad.new && mv level.wad.new level.wad
wait_for "the file renamed into place was not reloaded" bash -c "[ \$(grep -c 'qax: reloaded' out.txt) = 3 ]"
sleep 1
[ "$(grep -c "qax: reloaded" out.txt)" = 3 ] || fail "reloaded $(grep -c "qax: reloaded" out.txt) times in all"
[ "$(grep -c "reload of E1M1 failed" err.txt)" = 1 ] || fail "failed reloads: $(grep -c "reload of E1M1 failed" err.txt)"
echo "reload: a file renamed into place, once"

# The mouse: a click captures it, a motion turns the view.
xdotool mousemove --sync 512 384 click 1
sleep 0.5
xdotool mousemove_relative --sync -- 120 0
wait_for "the mouse did not turn the view: $(title)" bash -c "! \"$probe\" name QAX | grep -q 'angle 90'"
press m
echo "mouse: turned to '$(title | grep -o 'angle [0-9]*')'"

# ] and [ go through the levels of the last file.
press bracketright
wait_for "] did not load E1M2: $(title)" title_has "QAX - E1M2 - "
press bracketleft
wait_for "[ did not load E1M1: $(title)" title_has "QAX - E1M1 - "
out_has "qax: loaded E1M2" || fail "no console line for E1M2"
echo "levels: ] and [ switch"

# F11: the window fills the screen, and back.
before=$("$probe" size QAX | cut -d' ' -f1)
press F11
wait_for "F11 did not fill the screen: $("$probe" size QAX)" bash -c "\"$probe\" size QAX | awk '{exit !(\$1 == \$2)}'"
press F11
wait_for "F11 did not come back: $("$probe" size QAX)" bash -c "[ \"\$(\"$probe\" size QAX | cut -d' ' -f1)\" = $before ]"
echo "fullscreen: $before -> screen -> $before"

# F2: the next frame size; the screenshot has it.
press F2
wait_for "F2 changed no size" out_has "qax: frame 640x400"
press F12
wait_for "no screenshot at 640x400" out_has "qax: wrote qax-E1M1-0003.png"
[ "$("$same" --size qax-E1M1-0003.png)" = 640x400 ] || fail "the screenshot is $("$same" --size qax-E1M1-0003.png)"
echo "sizes: F2 gives 640x400"

press Escape
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "still running after Escape"
wait $pid
status=$?
pid=
[ $status = 0 ] || fail "status $status"
[ "$(head -1 out.txt)" = "QAX by Ostvel" ] || fail "no start banner"
grep -q "^QAX by Ostvel (.*@.*)$" out.txt || fail "no exit banner"
echo "viewer additions: all checks passed"
