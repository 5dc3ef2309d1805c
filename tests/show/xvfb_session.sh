# Sourced by the scripts that run the real program in an X server: a work
# folder removed at exit (with the show and the server), an Xvfb of
# ${width}x${height} on a free display exported as DISPLAY, and window lookups by title.
work="$(mktemp -d)"
xvfb_pid=""
show_pid=""
cleanup() {
  [ -n "$show_pid" ] && kill "$show_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number and tells it on the descriptor.
exec 5> "$work/display"
Xvfb -displayfd 5 -screen 0 "${width}x${height}x24" -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 5>&-
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "FAILED: Xvfb did not start"; cat "$work/xvfb.log"; exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

# Windows by title; message boxes carry a UTF-8 name that xdotool's --name
# search does not match, so every window's name is read instead.
find_window() {
  local wanted="$1" w
  for w in $(xdotool search --class "" 2>/dev/null); do
    if [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$wanted" ]; then
      echo "$w"; return 0
    fi
  done
  return 1
}
wait_window() {
  local wanted="$1" seconds="$2" w
  for _ in $(seq $((seconds * 10))); do
    if w=$(find_window "$wanted"); then echo "$w"; return 0; fi
    sleep 0.1
  done
  return 1
}
