#!/usr/bin/env bash
# Capture speed as a ratio to real time (show seconds per wall-clock second)
# and peak memory of the whole run, at 640x480 and 30 and 60 frames a second,
# with and without video encoding. Use a Release build:
#   cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build
#   bash tools/bench/capture-bench.sh build [SECONDS]
# SECONDS limits each capture to the start of the show (default: the whole show).
set -euo pipefail
build="${1:-build}"
limit="${2:-}"
cd "$build"
[ -x ./orimund-capture ] || { echo "no orimund-capture in $build" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package 'time')" >&2; exit 2; }
printf '%-5s %-10s %10s %10s %10s %12s\n' fps encoding show_s wall_s ratio peak_MiB
for fps in 30 60; do
  for encode in no yes; do
    out="$(mktemp -d)"
    args=(--fps "$fps")
    [ "$encode" = no ] && args+=(--no-video)
    [ -n "$limit" ] && args+=(--to "$limit")
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
      /usr/bin/time -f '%e %M' -o "$out/time" ./orimund-capture "${args[@]}" "$out/capture" > /dev/null 2>&1
    read -r wall rss < "$out/time"
    frames=$(awk -F'\t' '!/^#/ { last = $1 } END { print last + 1 }' "$out/capture/syncs.tsv")
    [ -n "$limit" ] && frames=$(awk -v l="$limit" -v f="$fps" 'BEGIN { printf "%d", l * f }')
    show=$(awk -v n="$frames" -v f="$fps" 'BEGIN { printf "%.1f", n / f }')
    ratio=$(awk -v s="$show" -v w="$wall" 'BEGIN { printf "%.2f", s / w }')
    printf '%-5s %-10s %10s %10s %10s %12.1f\n' "$fps" "$encode" "$show" "$wall" "$ratio" "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')"
    rm -rf "$out"
  done
done
