#!/usr/bin/env bash
# The testbed's three banners (120 x 30 GIFs), each a sponsor's name beside a
# picture of what it sells, drawn with ImageMagick:
#   make_banners.sh OUTPUT-FOLDER FONT.ttf
set -euo pipefail
out=$1 font=$2
mkdir -p "$out"
# banner <n> <background> <text colour> <name> <picture drawing...>
banner() {
  local n=$1 bg=$2 ink=$3 name=$4
  shift 4
  convert -size 120x30 "xc:$bg" "$@" -font "$font" -pointsize 12 -fill "$ink" -annotate +34+19 "$name" \
    -strip "$out/banner$n.gif"
}
# A green bottle of Kovo Fizz on deep blue.
banner 1 '#183878' '#FFE040' 'KOVO FIZZ' \
  -fill '#30D050' -draw 'rectangle 12,9 22,27' -draw 'rectangle 15,3 19,9' -fill '#E0F8FF' -draw 'circle 8,8 9,9'
# The sun over the sea for Larkspur Travel.
banner 2 '#F8E8C0' '#A03010' 'Larkspur Trips' \
  -fill '#2080D0' -draw 'rectangle 0,22 30,30' -fill '#F09020' -draw 'circle 15,16 15,8'
# A pie for Tuckbox Pies.
banner 3 '#702818' '#FFF0D0' 'Tuckbox Pies' \
  -fill '#E0A040' -draw 'ellipse 16,18 13,8 0,360' -fill '#A05020' -draw 'line 8,16 24,16' -draw 'line 10,20 22,20'
