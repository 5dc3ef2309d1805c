#!/usr/bin/env bash
# The performance table in one run: each figure of this program beside its
# floor (what the machine needs for the same work) and the ratio.
# Use a Release build with the benchmarks:
#   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release && cmake --build build-release
#   bash tools/bench/perf-table.sh build-release [SECONDS] [RUNS]
# SECONDS limits the captures to the start of the show (default 40; 0 is the
# whole show); RUNS is how many times each timed command runs (default 3):
# the median wall-clock time is shown, and CPU seconds (user + system, the
# children included) beside it, since the machine may be shared.
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
limit="${2:-40}"
runs="${3:-3}"
cd "$build"
for tool in ./orimund-capture ./orimund ./tests/demo/bench_demo ./tools/startup-floor; do
  [ -x "$tool" ] || { echo "no $tool in $build (a Release build with VX_BENCHMARKS)" >&2; exit 2; }
done
for tool in /usr/bin/time ffmpeg; do
  command -v "$tool" > /dev/null || { echo "needs $tool" >&2; exit 2; }
done
work="$(mktemp -d)"
xvfb_pid=""
show_pid=""
cleanup() {
  [ -n "$show_pid" ] && kill "$show_pid" 2> /dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

# Runs a command RUNS times; prints "median_wall median_cpu max_rss_MiB".
timed() {
  local i
  for i in $(seq "$runs"); do
    rm -rf "$work/out"
    /usr/bin/time -f '%e %U %S %M' -o "$work/time.$i" "$@" > /dev/null 2> "$work/err" ||
      { echo "failed: $*" >&2; cat "$work/err" >&2; exit 1; }
  done
  # Each column's own median: the median CPU need not be the median wall run's.
  local wall cpu rss
  wall=$(awk '{ print $1 }' "$work"/time.* | sort -n | awk -v n="$runs" 'NR == int((n + 1) / 2)')
  cpu=$(awk '{ print $2 + $3 }' "$work"/time.* | sort -n | awk -v n="$runs" 'NR == int((n + 1) / 2)')
  rss=$(awk '$4 > m { m = $4 } END { print m }' "$work"/time.*)
  awk -v w="$wall" -v c="$cpu" -v r="$rss" 'BEGIN { printf "%.2f %.2f %.1f\n", w, c, r / 1024 }'
  rm -f "$work"/time.*
}
row() { # figure, program, floor, unit, target
  awk -v f="$1" -v p="$2" -v r="$3" -v u="$4" -v t="$5" 'BEGIN {
    printf "%-44s %10.3f %10.3f %-4s %7.2fx   target %s\n", f, p, r, u, (r > 0 ? p / r : 0), t }'
}

# Live under Xvfb, where no swap interval can be set: the share of one core
# the show takes over 5 s, read from /proc, after answering No with the mouse.
live_cpu() {
  if ! command -v Xvfb > /dev/null || ! command -v xdotool > /dev/null; then
    echo "live under Xvfb: skipped (needs Xvfb and xdotool)"; return
  fi
  exec 5> "$work/display"
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
  xvfb_pid=$!
  exec 5>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  local display=":$(head -n1 "$work/display")" w question="" before after hz
  mkdir -p "$work/tmp"
  TMPDIR="$work/tmp" DISPLAY="$display" SDL_VIDEODRIVER=x11 ./orimund > /dev/null 2>&1 &
  show_pid=$!
  for _ in $(seq 300); do
    for w in $(DISPLAY="$display" xdotool search --class "" 2> /dev/null); do
      [ "$(DISPLAY="$display" xdotool getwindowname "$w" 2> /dev/null)" = Vexlin ] && question=$w
    done
    [ -n "$question" ] && break
    sleep 0.1
  done
  eval "$(DISPLAY="$display" xdotool getwindowgeometry --shell "$question")"
  DISPLAY="$display" xdotool mousemove --window "$question" $((WIDTH / 2)) $((HEIGHT - 27)) click 1
  sleep 3
  hz=$(getconf CLK_TCK)
  # The show opens on its costliest scene, the prism: its first 5 s are
  # shown apart from the 30 s that start at the same moment.
  local first longer
  before=$(awk '{ print $14 + $15 }' "/proc/$show_pid/stat")
  sleep 5
  first=$(awk '{ print $14 + $15 }' "/proc/$show_pid/stat")
  sleep 25
  longer=$(awk '{ print $14 + $15 }' "/proc/$show_pid/stat")
  kill "$show_pid" 2> /dev/null; wait "$show_pid" 2> /dev/null || true; show_pid=""
  kill "$xvfb_pid" 2> /dev/null; wait "$xvfb_pid" 2> /dev/null || true; xvfb_pid=""
  share() { awk -v a="$1" -v b="$2" -v h="$hz" -v s="$3" 'BEGIN { print (b - a) / h / s * 100 }'; }
  row "live under Xvfb, share of one core, 3-33 s" "$(share "$before" "$longer" 30)" 100 "%" "<= 30 % (paced to the display)"
  row "  the same, 3-8 s (the prism, costliest)" "$(share "$before" "$first" 5)" 100 "%" ""
}

to=()
frames_note="whole show"
if [ "$limit" != 0 ]; then
  to=(--to "$limit")
  frames_note="first ${limit} s"
fi

# Scenes over their frames in the show (the benchmark's mean frame). The
# benchmark is the long part: PERF_SCENES_CSV reuses its output from an
# earlier run of the same build.
if [ -n "${PERF_SCENES_CSV:-}" ]; then
  cp "$PERF_SCENES_CSV" "$work/scenes.csv"
else
  ./tests/demo/bench_demo --benchmark_filter='sceneOverItsShowFrames' \
    --benchmark_format=csv > "$work/scenes.csv" 2> /dev/null
fi
# A column of one scene's row, by its name in the header.
scene_column() {
  awk -F, -v c="sceneOverItsShowFrames/command:$1/" -v name="$2" '
    NR == 1 { for (i = 1; i <= NF; ++i) if ($i == name || $i == "\"" name "\"") col = i }
    index($1, c) == 2 { print $col + 0 }' "$work/scenes.csv"
}
# Mean CPU milliseconds of the process per frame (wall time is not to be
# trusted on a shared machine).
scene_ms() { scene_column "$1" cpu_ms; }
prism=$(scene_ms 1)
worst_other=0
worst_name=""
for c in 3 4 5 6 7 10 12 15 16 17 19 20 21 22 24 25 29 30; do
  ms=$(scene_ms "$c")
  if awk -v a="$ms" -v b="$worst_other" 'BEGIN { exit !(a > b) }'; then worst_other=$ms; worst_name=$c; fi
done

# Captures at 60 frames a second, each beside its floor.
read -r video_wall video_cpu video_rss < <(timed ./orimund-capture --fps 60 "${to[@]}" "$work/out")
cp "$work/out/orimund.mp4" "$work/show.mp4"
read -r plain_wall plain_cpu plain_rss < <(timed ./orimund-capture --fps 60 --no-video "${to[@]}" "$work/out")
# Rendering alone: the capture's own run (real pictures, music mixed, the
# same frames) with no readback and nothing written.
read -r render_wall render_cpu _ < <(timed ./orimund-capture --fps 60 --dry-run "${to[@]}")
# ffmpeg alone: the capture's encoder settings on the show's own frames, as
# raw RGB the way the capture hands them over, read from a file decoded
# beforehand (0.9 MB a frame: 2.2 GB for 40 s, 9 GB for the whole show).
ffmpeg -hide_banner -nostdin -loglevel error -i "$work/show.mp4" -an -f rawvideo -pix_fmt rgb24 "$work/show.rgb"
rm -f "$work/show.mp4"
encode_alone=(ffmpeg -hide_banner -nostdin -loglevel error -y -f rawvideo -pix_fmt rgb24 -s 640x480 -r 60
  -i "$work/show.rgb" -an -c:v libx264 -preset veryfast -crf 18 -pix_fmt yuv420p -f mp4 "$work/reference.mp4")
read -r ffmpeg_wall ffmpeg_cpu _ < <(timed "${encode_alone[@]}")
# The best a pipeline can do on this machine: both at once, side by side.
{
  printf '%q ' "${encode_alone[@]}"; echo '& encoder=$!'
  printf '%q ' ./orimund-capture --fps 60 --dry-run "${to[@]}"; echo '|| exit 1'
  echo 'wait "$encoder"'
} > "$work/both.sh"
read -r both_wall both_cpu _ < <(timed bash "$work/both.sh")
rm -f "$work/show.rgb"
# Start-up to the first frame: a one-frame capture without video, beside its
# floor in the same run: startup-floor does only SDL and Mesa's start, the
# pictures' decoding and the module's load (whole processes both, so the
# dynamic linking and the exit count on each side).
read -r start_wall start_cpu _ < <(timed ./orimund-capture --fps 60 --no-video --to 0.0167 "$work/out")
read -r floor_wall floor_cpu _ < <(timed ./tools/startup-floor .)
./tools/startup-floor . > "$work/floor.txt"
floor_part() { awk -v p="$1" '$1 == p { print $3, $6 }' "$work/floor.txt"; }
read -r sdl_cpu sdl_wall < <(floor_part sdl)
read -r png_cpu png_wall < <(floor_part png)
read -r xmp_cpu xmp_wall < <(floor_part module)
# The memory floor: what SDL and Mesa keep (resident after their start) plus
# the pictures as the driver stores them. Peak memory of a 10 fps PNG capture
# of the whole show, and of its first 40 s, which should be the same.
read -r baseline_kib textures_kib memory_floor_kib < <(awk '$1 == "memory" { print $3, $6, $11 }' "$work/floor.txt")
read -r _ _ whole_rss < <(timed ./orimund-capture --fps 10 --png --no-video "$work/out")
read -r _ _ part_rss < <(timed ./orimund-capture --fps 10 --png --no-video --to 40 "$work/out")
memory_floor=$(awk -v k="$memory_floor_kib" 'BEGIN { printf "%.1f", k / 1024 }')

echo "Measured $(date -u '+%F %T') UTC on $(nproc) cores, load average $(cut -d' ' -f1 /proc/loadavg); ${runs} runs each, medians."
echo "Scenes: mean CPU time of the process per frame (rasteriser threads included) over the scene's frames in the show."
echo "Rendering alone: orimund-capture --dry-run, the capture's own run without readback or writing."
echo "ffmpeg alone: the capture's H.264 settings on the show's own frames, raw RGB read from a file."
printf '%-44s %10s %10s %-4s %8s\n' figure program floor unit ratio
row "prism mean frame over its show frames" "$prism" 16.7 ms "<= 4.2 ms (the floor is the 60 Hz frame)"
row "worst other scene (command $worst_name)" "$worst_other" 16.7 ms "<= 4.2 ms"
row "capture 60 fps H.264, $frames_note, wall" "$video_wall" "$both_wall" s "<= 1.2x: floor = ffmpeg alone and rendering alone side by side"
row "  the same, CPU" "$video_cpu" "$both_cpu" s ""
row "  ffmpeg alone, wall [CPU $ffmpeg_cpu s]" "$ffmpeg_wall" "$both_wall" s ""
row "  rendering alone, wall [CPU $render_cpu s]" "$render_wall" "$both_wall" s ""
row "capture 60 fps no video (music, sync log), $frames_note, CPU" "$plain_cpu" "$render_cpu" s "<= 1.1x rendering alone"
row "  the same, wall clock" "$plain_wall" "$render_wall" s ""
row "start-up to the first frame, CPU" "$start_cpu" "$floor_cpu" s "<= 1.2x SDL/Mesa $sdl_cpu + PNG $png_cpu + module $xmp_cpu CPU s"
row "  the same, wall clock" "$start_wall" "$floor_wall" s "(floor parts: SDL/Mesa $sdl_wall + PNG $png_wall + module $xmp_wall s)"
row "peak memory, 10 fps PNG capture, whole show" "$whole_rss" "$memory_floor" MiB "<= 1.1x SDL/Mesa $((baseline_kib / 1024)) + textures $((textures_kib / 1024)) MiB"
row "  the same, first 40 s" "$part_rss" "$whole_rss" MiB "flat in the show's length: the floor here is the whole show"
row "peak memory, capture with video, $frames_note" "$video_rss" "$memory_floor" MiB ""
row "peak memory, capture without video, $frames_note" "$plain_rss" "$memory_floor" MiB ""
live_cpu
