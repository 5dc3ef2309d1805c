#!/usr/bin/env bash
# Installs what is missing, builds the show and runs it from the build folder,
# where the data folder is made. Without a display nobody would see a window,
# so the show is captured to a video instead.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/tools/install-deps.sh"
build="$root/build"
# The show needs neither the tests nor the benchmarks.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVX_TESTS=OFF -DVX_BENCHMARKS=OFF
cmake --build "$build" -j"$(nproc)"
cd "$build"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec ./orimund "$@"
fi
echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): capturing the show to a video instead."
out="$build/capture"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./orimund-capture "$out"
if [ -f "$out/orimund.mp4" ]; then
  echo "The show is in $out/orimund.mp4"
else
  echo "The show's frames are in $out (frame-*.png) with its music in $out/music.wav"
fi
