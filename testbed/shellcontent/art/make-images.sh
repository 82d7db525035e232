#!/usr/bin/env bash
# Writes the start page's pictures into testbed/shellcontent/pages with
# ImageMagick (convert) and the DejaVu fonts; run by hand when they change,
# the GIFs are committed.
#   testbed/shellcontent/art/make-images.sh
set -euo pipefail
pages=$(cd "$(dirname "$0")/../pages" && pwd)
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

# The service's logo, 160 x 40.
convert -size 160x40 gradient:'#203880-#000040' -font "$font" -pointsize 24 -fill '#FFD020' \
  -gravity center -annotate +0+0 'ZEVnet' +dither -colors 64 "$pages/logo.gif"

# An image button in its three pictures: normal, pointer over, disabled.
button() {
  local name=$1 label=$2
  convert -size 100x24 xc:'#2050A0' -fill '#4070C0' -draw 'rectangle 0,0 99,2' -font "$font" -pointsize 13 \
    -fill white -gravity center -annotate +0+0 "$label" +dither -colors 16 "$pages/btn-$name.gif"
  convert -size 100x24 xc:'#FFD020' -font "$font" -pointsize 13 -fill '#000040' -gravity center \
    -annotate +0+0 "$label" +dither -colors 16 "$pages/btn-$name-over.gif"
  convert -size 100x24 xc:'#606060' -font "$font" -pointsize 13 -fill '#A0A0A0' -gravity center \
    -annotate +0+0 "$label" +dither -colors 16 "$pages/btn-$name-off.gif"
}
button rules Rules
button help Help

# The grey picture the ad image shows until the first banner, 120 x 30 (the
# ad server's banner size).
convert -size 120x30 xc:'#808080' -font "$font" -pointsize 11 -fill white -gravity center \
  -annotate +0+0 'Advertisement' +dither -colors 16 "$pages/ad-placeholder.gif"
