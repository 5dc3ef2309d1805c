#!/usr/bin/env bash
# Rebuilds the icon PNGs from vexlin.svg (needs rsvg-convert, librsvg2-bin).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
for size in 32 256; do
  rsvg-convert --width "$size" --height "$size" --format png \
    --output "$here/vexlin-$size.png.part" "$here/vexlin.svg"
  mv "$here/vexlin-$size.png.part" "$here/vexlin-$size.png"
done
