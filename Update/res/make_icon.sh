#!/usr/bin/env bash
# Draws the updater's icon (resource 140): a white sail boat on a blue rounded square,
# at 16, 32 and 48 pixels, into update.ico. Run it again after changing the drawing.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
for s in 48 32 16; do
  r=$((s / 6)); m=$((s - 1))
  convert -size ${s}x${s} xc:none \
    -fill '#0A8EFF' -draw "roundrectangle 0,0 $m,$m $r,$r" \
    -fill white -draw "polygon $((s*50/100)),$((s*16/100)) $((s*50/100)),$((s*66/100)) $((s*22/100)),$((s*66/100))" \
    -fill '#DDEEFF' -draw "polygon $((s*55/100)),$((s*26/100)) $((s*55/100)),$((s*66/100)) $((s*78/100)),$((s*66/100))" \
    -fill white -draw "polygon $((s*18/100)),$((s*72/100)) $((s*82/100)),$((s*72/100)) $((s*70/100)),$((s*84/100)) $((s*30/100)),$((s*84/100))" \
    PNG32:"$tmp/$s.png"
done
convert "$tmp/16.png" "$tmp/32.png" "$tmp/48.png" update.ico
rm -rf "$tmp"
