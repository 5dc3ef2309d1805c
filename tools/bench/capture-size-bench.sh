#!/usr/bin/env bash
# A 1080p capture's speed against the show's own 640x480, over the same
# stretch of the show: frames a second by the wall clock and CPU time a frame
# (user and system, the encoder's included), the median of RUNS runs each,
# with and without video encoding. Use a Release build:
#   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release && cmake --build build-release
#   bash tools/bench/capture-size-bench.sh build-release [FROM] [TO] [RUNS]
# FROM and TO are seconds of the show (default 60 to 65), RUNS default 5.
set -euo pipefail
build="${1:-build}"
from="${2:-60}"
to="${3:-65}"
runs="${4:-5}"
fps=60
cd "$build"
[ -x ./orimund-capture ] || { echo "no orimund-capture in $build" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package 'time')" >&2; exit 2; }
frames=$(awk -v a="$from" -v b="$to" -v f="$fps" 'BEGIN { printf "%d", (b - a) * f }')
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "$frames frames ($from s to $to s at $fps a second), median of $runs runs"
printf '%-10s %-9s %10s %10s %14s\n' size encoding wall_s fps cpu_ms_frame
for size in 640x480 1920x1080; do
  for encode in no yes; do
    walls=()
    cpus=()
    for ((run = 0; run < runs; ++run)); do
      out="$(mktemp -d)"
      args=(--fps "$fps" --from "$from" --to "$to" --size "$size")
      [ "$encode" = no ] && args+=(--no-video)
      SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
        /usr/bin/time -f '%e %U %S' -o "$out/time" ./orimund-capture "${args[@]}" "$out/capture" > /dev/null 2>&1
      read -r wall user system < "$out/time"
      walls+=("$wall")
      cpus+=("$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')")
      rm -rf "$out"
    done
    wall=$(printf '%s\n' "${walls[@]}" | median)
    cpu=$(printf '%s\n' "${cpus[@]}" | median)
    printf '%-10s %-9s %10.2f %10.1f %14.2f\n' "$size" "$encode" "$wall" \
      "$(awk -v n="$frames" -v w="$wall" 'BEGIN { print n / w }')" \
      "$(awk -v n="$frames" -v c="$cpu" 'BEGIN { print 1000 * c / n }')"
  done
done
