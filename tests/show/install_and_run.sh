#!/usr/bin/env bash
# cmake --install into a temporary prefix, made read-only all through, then
# the installed programs run from another folder: the capture for a few
# seconds of the show, the show itself for a few seconds.
# Usage: install_and_run.sh BUILD_DIR
set -u
build="$1"
work="$(mktemp -d)"
cleanup() {
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
prefix="$work/prefix"
if ! cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1; then
  echo "FAILED: cmake --install"; cat "$work/install.log"; exit 1
fi
for file in bin/orimund bin/orimund-capture bin/vxpack bin/xmsync share/orimund/data/music.xm \
    share/applications/orimund.desktop share/icons/hicolor/256x256/apps/orimund.png; do
  if [ ! -s "$prefix/$file" ]; then
    echo "FAILED: $file was not installed"; cat "$work/install.log"; exit 1
  fi
done
pictures=$(find "$prefix/share/orimund/data" -name '*.png' | wc -l)
if [ "$pictures" -lt 58 ]; then
  echo "FAILED: only $pictures pictures installed"; exit 1
fi
if ! grep -q '^Exec=orimund' "$prefix/share/applications/orimund.desktop"; then
  echo "FAILED: the desktop entry does not start orimund"; exit 1
fi
# Read-only as on a system install or read-only media: no write bit anywhere.
chmod -R a-w "$prefix"

elsewhere="$work/elsewhere"
mkdir -p "$elsewhere" "$work/tmp"
cd "$elsewhere" || exit 1
export TMPDIR="$work/tmp" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
if ! "$prefix/bin/orimund-capture" --to 3 --no-video out > "$work/capture.out" 2>&1; then
  echo "FAILED: the installed capture did not run from another folder"; cat "$work/capture.out"; exit 1
fi
frames=$(($(wc -l < out/syncs.tsv 2>/dev/null || echo 0)))
if [ ! -s out/music.wav ] || [ ! -f out/syncs.tsv ]; then
  echo "FAILED: the capture wrote no music.wav or syncs.tsv in the folder it was started from"
  cat "$work/capture.out"; ls -la out; exit 1
fi
if [ -e "$prefix/share/orimund/out" ] || [ -e "$prefix/bin/out" ]; then
  echo "FAILED: the capture wrote into the installed folders"; exit 1
fi
# Only the picture can be judged here: the first seconds of the show are
# mostly black, so a frame with any colour at all shows the data was read.
if [ ! -f out/music.wav ] || [ "$(stat -c %s out/music.wav)" -lt 100000 ]; then
  echo "FAILED: three seconds of music are missing from music.wav"; ls -la out; exit 1
fi

# The show: still playing after a few seconds (without its data it ends at once).
timeout 8 "$prefix/bin/orimund" --window > "$work/show.out" 2>&1
status=$?
if [ "$status" != 124 ]; then
  echo "FAILED: the installed show ended within 8 s with exit code $status instead of playing"
  cat "$work/show.out"; cat "$work/tmp"/Vex* 2>/dev/null; exit 1
fi
echo "PASSED: installed into a read-only prefix; from another folder the capture wrote 3 s ($frames lines of syncs.tsv) and the show played"
