#!/usr/bin/env bash
# The real program in a real X server: answer "No" to the full-screen question
# with the mouse, watch a few seconds of the show, press Escape. The program
# must end with exit code 0 and leave one log file holding only the line that
# says which audio output and latency were in use, and say where it is.
# Usage: orimund_xvfb_smoke.sh BUILD_DIR
set -u
build="$1"
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (bash tools/test.sh installs it)"
    exit 77
  fi
done
if [ ! -f "$build/data/music.xm" ]; then
  echo "FAILED: $build/data has no music.xm: the data folder was not built"
  exit 1
fi

width=1024 height=768
. "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"

mkdir "$work/tmp"
# The sanitizer build sees a leak inside the desktop bus library that SDL
# uses under X11; it is not ours.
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
eval "$(xdotool getwindowgeometry --shell "$question")"
# Three buttons of equal width in a row near the bottom: "No" is the middle one.
xdotool mousemove --window "$question" $((WIDTH / 2)) $((HEIGHT - 27)) click 1

if ! display=$(wait_window "orimund - Vexlin" 60); then
  echo "FAILED: the show's window did not appear after answering No"; cat "$work/orimund.out"; exit 1
fi
eval "$(xdotool getwindowgeometry --shell "$display")"
if [ "$WIDTH" != 640 ] || [ "$HEIGHT" != 480 ]; then
  echo "FAILED: the show's window is ${WIDTH}x${HEIGHT}, not 640x480"; exit 1
fi
sleep 4
if ! kill -0 "$show_pid" 2>/dev/null; then
  echo "FAILED: the show ended by itself within seconds"; cat "$work/orimund.out"; exit 1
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
logs=$(find "$work/tmp" -maxdepth 1 -name 'Vex*')
if [ "$(printf '%s' "$logs" | grep -c .)" != 1 ]; then
  echo "FAILED: not exactly one log file in the temporary folder"; ls -la "$work/tmp"; exit 1
fi
# Records are "Module: NAME", then the message: nothing but the audio output's line.
others=$(tr -d '\r' < "$logs" | grep -v -e '^Module: Music$' -e 'Audio output: .*latency .* ms')
if [ -n "$others" ] || ! grep -q 'Audio output: ' "$logs"; then
  echo "FAILED: the log holds more than the audio output's line:"; cat "$logs"; exit 1
fi
if ! grep -qF "$(basename "$logs")" "$work/orimund.out"; then
  echo "FAILED: the show did not say where its log is"; cat "$work/orimund.out"; exit 1
fi
echo "PASSED: question answered No, window 640x480, Escape ended the show with exit code 0, its log named"
