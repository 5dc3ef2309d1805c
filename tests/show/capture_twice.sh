#!/usr/bin/env bash
# Two captures of the same data give the same frames, music and sync log:
# the random layouts are seeded from a fixed value in capture. The stretch
# captured holds the scenes that draw random layouts (blobs, words, stars).
# Usage: capture_twice.sh BUILD_DIR
set -u
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$build" || exit 1
for run in 1 2; do
  if ! ./orimund-capture --fps 5 --from 24 --to 70 --png --no-video "$work/run$run" > "$work/run$run.log" 2>&1; then
    echo "FAILED: capture $run did not succeed"; cat "$work/run$run.log"; exit 1
  fi
done
frames=$(find "$work/run1" -name 'frame-*.png' | wc -l)
if [ "$frames" -lt 200 ]; then
  echo "FAILED: only $frames frames captured"; exit 1
fi
if ! diff -r -q "$work/run1" "$work/run2"; then
  echo "FAILED: the two captures differ"; exit 1
fi
echo "PASSED: two captures of $frames frames, their music and sync log are identical"
