#!/bin/sh
# Draws Lumetra's splash image (resources/splash.png) with ImageMagick.
# The program writes the version line (top left) and the legal notice (bottom
# right) into it in black at start-up, so the corners stay light.
set -e
cd "$(dirname "$0")/../resources"
convert -size 520x300 gradient:'#f6f3ec-#d6dce5' \
    \( -size 300x300 radial-gradient:'#ffd98a-#f6f3ec00' \) -geometry +110-40 -compose multiply -composite \
    -fill none -stroke '#e39b2e' -strokewidth 4 -draw "arc 150,70 370,290 200,340" \
    -stroke '#c4532a' -strokewidth 2 -draw "arc 120,50 400,330 205,335" \
    -stroke none -fill '#e39b2e' -draw "circle 260,96 260,84" \
    -fill '#26303c' -font DejaVu-Sans-Bold -pointsize 56 -gravity center -annotate +0+40 'Lumetra' \
    -fill '#4d5a6b' -font DejaVu-Sans -pointsize 15 -annotate +0+88 'Lighting control for live shows' \
    -alpha off -depth 8 splash.png
