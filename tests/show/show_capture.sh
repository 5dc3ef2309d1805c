#!/usr/bin/env bash
# Captures the whole show once for the end-to-end tests: 10 frames a second,
# every frame as a PNG, no video. Usage: show_capture.sh BUILD_DIR
set -u
build="$1"
out="$build/show-capture"
rm -rf "$out"
mkdir -p "$out"
cd "$build" || exit 1
./orimund-capture --fps 10 --png --no-video "$out" > "$out/capture.log" 2>&1
status=$?
echo "$status" > "$out/capture.status"
tail -n 3 "$out/capture.log"
exit 0
