#!/usr/bin/env bash
# Full screen on a screen without a 640x480 mode: the real program in an X
# server of 1280x720. Answer Yes with Enter; the screen must show the picture
# scaled to 960x720, centred, with black bars left and right; Escape ends the
# show with exit code 0 and the screen keeps its size.
# Usage: orimund_xvfb_fullscreen.sh BUILD_DIR
set -u
build="$1"
for tool in Xvfb xdotool ffmpeg od awk; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (bash tools/test.sh installs it)"
    exit 77
  fi
done
if [ ! -f "$build/data/music.xm" ]; then
  echo "FAILED: $build/data has no music.xm: the data folder was not built"
  exit 1
fi
width=1280 height=720
# The picture: 4:3 at the full height, centred.
pic_w=960 pic_x=160

. "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"

# One screenshot as rows of width*3 bytes (RGB), then a verdict on it:
# "bars" when every pixel left and right of the picture is black and the
# picture reaches both of its edges (its first and last column are not black
# on the top, middle and bottom rows); else what was wrong.
judge_screen() {
  ffmpeg -loglevel error -y -f x11grab -draw_mouse 0 -video_size "${width}x${height}" -i "$DISPLAY" -frames:v 1 \
    -f rawvideo -pix_fmt rgb24 "$work/screen.rgb" || { echo "no screenshot"; return; }
  # KEEP_SHOT=FILE.png keeps the last screenshot for a look by eye.
  if [ -n "${KEEP_SHOT:-}" ]; then
    ffmpeg -loglevel error -y -f rawvideo -pix_fmt rgb24 -video_size "${width}x${height}" \
      -i "$work/screen.rgb" "$KEEP_SHOT"
  fi
  od -An -v -tu1 -w$((width * 3)) "$work/screen.rgb" | awk -v px="$pic_x" -v pw="$pic_w" -v h="$height" '
    { row = NR - 1
      for (i = 1; i <= px * 3; ++i) if ($i != 0) { bar = bar " left@" row; break }
      for (i = (px + pw) * 3 + 1; i <= NF; ++i) if ($i != 0) { bar = bar " right@" row; break }
      if (row == 0 || row == int(h / 2) || row == h - 1) {
        first = $(px * 3 + 1) + $(px * 3 + 2) + $(px * 3 + 3)
        last = $((px + pw) * 3 - 2) + $((px + pw) * 3 - 1) + $((px + pw) * 3)
        if (first == 0) edge = edge " first-column-black@" row
        if (last == 0) edge = edge " last-column-black@" row
      } }
    END { if (NR != h) print "screenshot has " NR " rows"
          else if (bar != "") print "bars not black at rows:" substr(bar, 1, 200)
          else if (edge != "") print "picture not at its edges:" edge
          else print "bars" }'
}

mkdir "$work/tmp"
printf 'leak:libdbus-1.so\n' > "$work/lsan.supp"
(
  cd "$build" || exit 1
  TMPDIR="$work/tmp" SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 \
    LSAN_OPTIONS="suppressions=$work/lsan.supp" exec ./orimund
) > "$work/orimund.out" 2>&1 &
show_pid=$!

if ! question=$(wait_window "Vexlin" 60); then
  echo "FAILED: the full-screen question did not appear"; cat "$work/orimund.out"; exit 1
fi
# Enter answers Yes.
xdotool windowactivate --sync "$question" 2>/dev/null || xdotool windowfocus --sync "$question"
xdotool key --window "$question" Return

if ! display=$(wait_window "orimund - Vexlin" 60); then
  echo "FAILED: the show's window did not appear after answering Yes"; cat "$work/orimund.out"; exit 1
fi
# The show paints its picture in a colour from its blob section on (0:24);
# before that the picture is mostly black, so wait for it to fill.
verdict=""
deadline=$((SECONDS + 150))
while [ "$SECONDS" -lt "$deadline" ]; do
  if ! kill -0 "$show_pid" 2>/dev/null; then
    echo "FAILED: the show ended by itself"; cat "$work/orimund.out"; exit 1
  fi
  verdict=$(judge_screen)
  case "$verdict" in
    bars) break ;;
    "bars not black"*) break ;;
  esac
  sleep 1
done
if [ "$verdict" != bars ]; then
  echo "FAILED: $verdict"; cat "$work/orimund.out"; exit 1
fi
eval "$(xdotool getwindowgeometry --shell "$display")"
if [ "$WIDTH" != "$width" ] || [ "$HEIGHT" != "$height" ]; then
  echo "FAILED: the full-screen window is ${WIDTH}x${HEIGHT}, not ${width}x${height}"; exit 1
fi
xdotool key --window "$display" Escape

status=""
for _ in $(seq 300); do
  if ! kill -0 "$show_pid" 2>/dev/null; then
    wait "$show_pid"; status=$?; show_pid=""; break
  fi
  sleep 0.1
done
if [ -z "$status" ]; then
  echo "FAILED: the show did not end within 30 s of Escape"; cat "$work/orimund.out"; exit 1
fi
if [ "$status" != 0 ]; then
  echo "FAILED: exit code $status"; cat "$work/orimund.out"; exit 1
fi
screen=$(xdotool getdisplaygeometry)
if [ "$screen" != "$width $height" ]; then
  echo "FAILED: the screen is $screen after the show, not $width $height"; exit 1
fi
echo "PASSED: Yes on a ${width}x${height} screen showed the picture ${pic_w}x${height} at x=${pic_x} between black bars; Escape ended the show with exit code 0"
