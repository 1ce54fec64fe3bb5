#!/usr/bin/env bash
# The installer's own pictures, drawn from the program's icon: the welcome and
# finish pages' side picture and the other pages' header picture, each at
# twice the size of its place (164 x 314 and 150 x 57 at 100 %), which the
# installer scales down, so that they stay sharp up to 200 %. BMP3, 24 bits, no
# colour profile or dates: the same icon gives the same bytes.
# Usage: pictures.sh ICON.svg WIZARD.bmp HEADER.bmp WORKDIR
set -euo pipefail
svg=$1 wizard=$2 header=$3 work=$4

mkdir -p "$work"
rsvg-convert -w 224 -h 224 -o "$work/icon224.png" "$svg"
rsvg-convert -w 96 -h 96 -o "$work/icon96.png" "$svg"
# The icon's own blue, faded almost to white, behind it.
convert -size 328x628 gradient:'#d6e4f8-#ffffff' "$work/icon224.png" -geometry +52+96 -composite \
  -strip -type TrueColor BMP3:"$wizard"
convert -size 300x114 xc:'#ffffff' "$work/icon96.png" -geometry +195+9 -composite \
  -strip -type TrueColor BMP3:"$header"
