#!/usr/bin/env bash
# CPU time of rebuilding the show at a time (its script replayed without
# drawing), as the show's and the capture's --from do: the capture reports the
# rebuild's own CPU time; the whole run of a capture of one frame from there is
# shown beside that of one frame from the start. Medians of RUNS runs.
# Use a Release build:
#   bash tools/bench/rebuild-bench.sh build-release [SECONDS] [RUNS]
set -euo pipefail
build="${1:-build}"
at="${2:-150}"
runs="${3:-5}"
cd "$build"
[ -x ./orimund-capture ] || { echo "no orimund-capture in $build" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package 'time')" >&2; exit 2; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
capture() {   # FROM: prints "rebuild_cpu_s run_cpu_s"
  local out
  out="$(mktemp -d)"
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy /usr/bin/time -f '%U %S' -o "$out/time" \
    ./orimund-capture --fps 60 --from "$1" --to "$(awk -v f="$1" 'BEGIN { print f + 1 / 60 }')" --no-video \
    "$out/capture" > "$out/said" 2>&1
  local rebuild
  rebuild=$(awk '/^Rebuilt the show/ { print $(NF - 4) }' "$out/said")
  echo "${rebuild:-0} $(awk '{ print $1 + $2 }' "$out/time")"
  rm -rf "$out"
}
for from in 0 "$at"; do
  rebuilds=(); totals=()
  for _ in $(seq "$runs"); do
    read -r r t < <(capture "$from")
    rebuilds+=("$r"); totals+=("$t")
  done
  printf 'from %6s s: rebuild %7.3f s CPU, whole run %7.3f s CPU (medians of %s)\n' "$from" \
    "$(printf '%s\n' "${rebuilds[@]}" | median)" "$(printf '%s\n' "${totals[@]}" | median)" "$runs"
done
