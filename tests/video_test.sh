#!/usr/bin/env bash
# Videos of a walk through ffmpeg: MP4, WebM and GIF with the frame count and
# length the walk's clock gives, a frame of each close to the replay's frame
# scaled up; and videos that cannot be written end with status 1, a reason,
# and no file under their name.
set -u
render=$(realpath "$1")
doom=$2
check="python3 $(realpath "$(dirname "$0")/video_frame_check.py")"
gif_check="python3 $(realpath "$(dirname "$0")/gif_check.py")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail() { echo "FAIL: $*"; [ -f err.txt ] && tail -5 err.txt; exit 1; }
export ASAN_OPTIONS=detect_leaks=0

# 90 frames of 28 ms: 2520 ms.
"$render" --wad "$doom/freedoom1.wad" --level E1M1 --keys '0-50:Up;51-89:Left' --frames 90 --record run.walk \
  >/dev/null || fail "no walk"
"$render" --play run.walk --out 'f-%03d.png' --rgb >/dev/null || fail "no replay"

probe() {  # video: frames width height duration
  ffprobe -v error -count_frames -select_streams v:0 \
    -show_entries stream=nb_read_frames,width,height:format=duration -of csv=p=0 "$1" | tr '\n' ',' | sed 's/,$//'
}

# name, frames at its rate (60: every 16.7 ms up to 2520 ms; GIF 50: every
# 20 ms), the output frame at 1000 ms, the least PSNR.
for v in "run.mp4 152 60 30" "run.webm 152 60 28" "run.gif 126 50 99"; do
  set -- $v
  "$render" --play run.walk --video "$1" >out.txt 2>err.txt || fail "$1 was not written"
  grep -q "wrote $1 (1440x1080, $2 frames" out.txt || fail "$1: $(cat out.txt)"
  got=$(probe "$1")
  case "$got" in
    "$2,1440,1080,"* | "1440,1080,$2,"*) ;;
    *) fail "$1: ffprobe says $got, expected $2 frames of 1440x1080" ;;
  esac
  duration=${got##*,}
  awk -v d="$duration" -v n="$2" -v r="$3" 'BEGIN { exit !(d > n / r - 0.05 && d < n / r + 0.05) }' ||
    fail "$1 lasts $duration s, expected $2 frames at $3"
  # At 1000 ms the walk shows its frame 35 (980 ms).
  ffmpeg -v error -y -i "$1" -vf "select=eq(n\\,$3)" -frames:v 1 "$1.png" || fail "no frame from $1"
  psnr=$($check "$1.png" f-035.png "$4") || fail "$1's frame at 1 s is not the walk's frame 35: $psnr"
  echo "video: $1, $2 frames of 1440x1080 in $duration s; its frame at 1 s is the walk's frame 35 ($psnr)"
done

# --video-scale: a 3.4 s walk at 320x200 (122 frames of 28 ms, 3416 ms) N
# times as wide and at 4:3; 205 frames at 60 a second, 171 at 50.
"$render" --wad "$doom/freedoom2.wad" --level MAP01 --keys '0-70:Up;71-121:Left,Up' --frames 122 \
  --record walk34.walk >/dev/null || fail "no 3.4 s walk"
"$render" --play walk34.walk --out 'g-%03d.png' --rgb >/dev/null || fail "no replay of the 3.4 s walk"
"$render" --play walk34.walk --out 'x-%03d.png' --out-every 200 >/dev/null || fail "no indexed frame"
for v in "scaled.gif 2 640 480 171 50 99" "scaled.mp4 1 320 240 205 60 30" "scaled.webm 3 960 720 205 60 28"; do
  set -- $v
  "$render" --play walk34.walk --video "$1" --video-scale "$2" >out.txt 2>err.txt || fail "$1 was not written"
  grep -q "wrote $1 ($3x$4, $5 frames" out.txt || fail "$1: $(cat out.txt)"
  got=$(probe "$1")
  case "$got" in
    "$5,$3,$4,"* | "$3,$4,$5,"*) ;;
    *) fail "$1: ffprobe says $got, expected $5 frames of $3x$4" ;;
  esac
  duration=${got##*,}
  awk -v d="$duration" -v n="$5" -v r="$6" 'BEGIN { exit !(d > n / r - 0.05 && d < n / r + 0.05) }' ||
    fail "$1 lasts $duration s, expected $5 frames at $6"
  ffmpeg -v error -y -i "$1" -vf "select=eq(n\\,$6)" -frames:v 1 "$1.png" || fail "no frame from $1"
  psnr=$($check "$1.png" g-035.png "$7") || fail "$1's frame at 1 s is not the walk's frame 35: $psnr"
  echo "video: $1 at --video-scale $2, $got, $(stat -c %s "$1") bytes; its frame at 1 s is the walk's frame 35 ($psnr)"
done
# The GIF: the level's palette once, in its header, and each frame after
# the first only where it differs, unchanged pixels transparent; a view
# that stands still changes only part of the picture.
structure=$($gif_check scaled.gif x-000.png) || fail "scaled.gif keeps more than the level's palette: $structure"
echo "video: scaled.gif: $structure"
"$render" --wad "$doom/freedoom1.wad" --level E1M1 --frames 60 --record still.walk >/dev/null || fail "no still walk"
"$render" --play still.walk --video still.gif --video-scale 2 >out.txt 2>err.txt || fail "still.gif was not written"
"$render" --play still.walk --out 'y-%03d.png' --out-every 100 >/dev/null || fail "no indexed frame of E1M1"
structure=$($gif_check still.gif y-000.png) || fail "still.gif keeps more than the level's palette: $structure"
images=$(echo "$structure" | sed -n 's/.* images \([0-9]*\) full \([0-9]*\) .* transparent \([0-9]*\)$/\1 \2 \3/p')
set -- $images
[ "$#" = 3 ] && [ "$1" = 84 ] && [ "$2" = 1 ] && [ "$3" -ge 80 ] ||
  fail "still.gif: expected 84 images, the first alone whole, the others with unchanged pixels transparent: $structure"
echo "video: still.gif (a view standing 1.7 s) is $(stat -c %s still.gif) bytes: $structure"

# A flight: 1500 ms of path at 60 frames a second, 91 frames, each one of
# the video's frames.
printf 'qax path 1\nlevel E1M1\nsize 320x200\nkey 0 -160 304 40 0 100\nkey 1000 200 304 50 45 90\nkey 1500 300 400 40 90 100\n' >fly.path
"$render" --wad "$doom/freedoom1.wad" --path fly.path --hashes >hashes.txt 2>err.txt || fail "no flight"
[ "$(wc -l <hashes.txt)" = 91 ] || fail "the flight has $(wc -l <hashes.txt) frames, expected 91"
[ "$(cut -d' ' -f3 hashes.txt | sort -u | wc -l)" -gt 80 ] || fail "the flight's frames do not move"
"$render" --wad "$doom/freedoom1.wad" --path fly.path --video fly.mp4 >out.txt 2>err.txt || fail "no flight video"
got=$(probe fly.mp4)
case "$got" in
  "91,1440,1080,"* | "1440,1080,91,"*) ;;
  *) fail "fly.mp4: ffprobe says $got, expected 91 frames of 1440x1080" ;;
esac
echo "video: a 1.5 s flight is 91 frames, its video $got"

# Frames too wide to scale up toward 1080 rows: as far as the encoder's
# sides (8192) allow, with a line saying so; a name as long as a folder
# takes leaves room for the partial video beside it.
long_name=$(printf 'v%.0s' $(seq 250)).mp4
# --video-scale asks for a factor, lowered in the same way; square pixels
# grow as tall as wide.
for v in "3840x8 - wide.mp4 7680,16 scaled 2 times rather than 135" "320x200 - $long_name 1440,1080 -" \
  "3840x8 8 wide.mp4 7680,16 scaled 2 times rather than 8" "400x300 3 square.mp4 1200,900 -"; do
  set -- $v
  size=$1 scale=$2 name=$3 dims=$4
  shift 4
  note="$*"
  scaled=()
  [ "$scale" = - ] || scaled=(--video-scale "$scale")
  "$render" --wad "$doom/freedoom1.wad" --path fly.path --size "$size" --video "$name" "${scaled[@]}" >out.txt \
    2>err.txt || fail "$size ${name:0:20}: status $?"
  if [ "$note" = - ]; then
    grep -q "scaled" out.txt && fail "$size: $(cat out.txt)"
  else
    grep -q "the video is ${dims/,/x}, its frames $note" out.txt || fail "$size: no line for the scale: $(cat out.txt)"
  fi
  got=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 "$name")
  [ "$got" = "$dims" ] || fail "$size ${name:0:20}: ffprobe says $got, expected $dims"
  rm -f "$name"
done
echo "video: 3840x8 frames make a 7680x16 video (at --video-scale 8 too), 400x300 at 3 a 1200x900 one, and a name of 254 characters is written"

# A run ended by SIGINT, SIGTERM or SIGHUP ends ffmpeg and leaves neither
# the partial video nor the temporary folder.
printf 'qax path 1\nlevel E1M1\nsize 320x200\nkey 0 -160 304 40 0 100\nkey 60000 200 304 50 45 90\n' >long.path
mkdir signalled tmp
for sig in INT TERM HUP; do
  # With job control, as from a terminal: a background job of a script
  # would start with SIGINT ignored.
  set -m
  TMPDIR="$work/tmp" "$render" --wad "$doom/freedoom1.wad" --path long.path --video signalled/long.mp4 \
    >out.txt 2>err.txt &
  pid=$!
  set +m
  partial=""
  for _ in $(seq 300); do
    partial=$(ls -A signalled)
    [ -n "$partial" ] && [ -s "signalled/$partial" ] && break
    sleep 0.1
  done
  [ -n "$partial" ] && [ -s "signalled/$partial" ] || fail "SIG$sig: the video never began"
  ffmpeg_pid=$(pgrep -P "$pid" ffmpeg)
  [ -n "$ffmpeg_pid" ] || fail "SIG$sig: no ffmpeg under the run"
  kill -"$sig" "$pid"
  wait "$pid"
  status=$?
  [ "$status" = $((128 + $(kill -l "$sig"))) ] || fail "SIG$sig: status $status"
  kill -0 "$ffmpeg_pid" 2>/dev/null && fail "SIG$sig: ffmpeg still runs"
  [ -z "$(ls -A signalled)" ] || fail "SIG$sig: left $(ls -A signalled)"
  [ -z "$(ls -A tmp)" ] || fail "SIG$sig: left $(ls -A tmp) in the temporary folder"
done
echo "video: SIGINT, SIGTERM and SIGHUP end ffmpeg and leave no file"

# A standard walk: 1469 frames of 28 ms, 41132 ms, 2468 frames at 60 a
# second; at 20 s (frame 1200) it shows its frame 714 (19992 ms).
standard="$(dirname "$0")/../walks/freedoom1-e1m1.walk"
"$render" --play "$standard" --video standard.mp4 >out.txt 2>err.txt || fail "the standard walk's video"
got=$(probe standard.mp4)
case "$got" in
  "2468,800,600,41.13"* | "800,600,2468,41.13"*) ;;
  *) fail "standard.mp4: ffprobe says $got, expected 2468 frames of 800x600 in 41.13 s" ;;
esac
ffmpeg -v error -y -i standard.mp4 -vf "select=eq(n\\,1200)" -frames:v 1 standard.png || fail "no frame 1200"
"$render" --play "$standard" --out 's-%04d.png' --out-every 714 --rgb >/dev/null || fail "no replay of the standard walk"
psnr=$($check standard.png s-0714.png 30) || fail "frame 1200 of the standard walk's video is not its frame 714: $psnr"
echo "video: the standard walk E1M1, $got; its frame at 20 s is the walk's frame 714 ($psnr)"

# Videos that cannot be written.
expect_failure() {  # what, expected message, command...
  local what=$1 message=$2
  shift 2
  "$@" >out.txt 2>err.txt
  local status=$?
  [ $status = 1 ] || fail "$what: status $status"
  grep -q -- "$message" err.txt || fail "$what: $(cat err.txt)"
}
mkdir full
expect_failure "a folder that is not there" "cannot write 'nowhere/run.mp4'" \
  "$render" --play run.walk --video nowhere/run.mp4
expect_failure "no ffmpeg" "cannot run ffmpeg: No such file or directory" \
  env PATH=/nonexistent "$render" --play run.walk --video full/run.mp4
expect_failure "a name of no video" "must end in .mp4, .webm or .gif" "$render" --play run.walk --video full/run.avi
# A disk that fills: no file may grow past 200 KiB.
expect_failure "a full disk" "ffmpeg failed" bash -c "ulimit -f 200; exec '$render' --play run.walk --video full/run.mp4"
[ -z "$(ls -A full)" ] || fail "a failed video left $(ls -A full)"
echo "video: a missing folder, no ffmpeg, a wrong name and a full disk end with status 1 and leave no file"
