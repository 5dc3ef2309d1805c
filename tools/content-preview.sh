#!/usr/bin/env bash
# Makes pictures of the show's data for a person to look at (not committed):
#   <build>/preview/pictures.png     contact sheet of the 58 pictures, in load order
#   <build>/preview/music.wav        the music rendered at 44.1 kHz
#   <build>/preview/spectrogram.png  and waveform.png of that render
# and prints the music's lengths, peak and RMS and the script as xmsync reads it.
# Usage: tools/content-preview.sh [build folder, default build]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target show_data xmmeasure pngconvert xmcompose xmsync -j2
out="$build/preview"
mkdir -p "$out"
pictures=()
while read -r name _; do
  case "$name" in ""|\#*) continue ;; esac
  pictures+=("$build/data/$name.png")
done < "$root/content/pictures/pictures.txt"
"$build/tools/pngconvert/pngconvert" --sheet "$out/pictures.png" 128 10 "${pictures[@]}"
"$build/tools/xmmeasure" "$build/data/music.xm" "$out/music.wav"
ffmpeg -loglevel error -y -i "$out/music.wav" \
  -lavfi "showspectrumpic=s=1600x500:legend=1:scale=log" "$out/spectrogram.png"
ffmpeg -loglevel error -y -i "$out/music.wav" \
  -filter_complex "showwavespic=s=1600x300:split_channels=1:scale=sqrt" -frames:v 1 "$out/waveform.png"
"$build/tools/xmsync" "$build/data/music.xm"
echo "Preview in $out"
