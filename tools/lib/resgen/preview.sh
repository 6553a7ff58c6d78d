#!/usr/bin/env bash
# Renders the icon and banner files as PNG pictures to look at: preview.sh RESOURCE_DIR OUT_DIR
# Writes each image at its own size and enlarged 8 times (the banner 4 times), and two sheets
# that show every icon side by side at 1x and enlarged.
set -euo pipefail
src=$1
out=$2
mkdir -p "$out"
large=() small=()
for ico in "$src"/*.ico; do
    name=$(basename "$ico" .ico)
    convert "$ico[0]" "$out/$name-32.png"
    convert "$ico[1]" "$out/$name-16.png"
    convert "$ico[0]" -scale 800% "$out/$name-32x8.png"
    convert "$ico[1]" -scale 800% "$out/$name-16x8.png"
    large+=("$out/$name-32.png") small+=("$out/$name-16.png")
done
convert "$src/banner.bmp" "$out/banner.png"
convert "$src/banner.bmp" -scale 400% "$out/banner-x4.png"
# Sheets: the 32-pixel icons on one row, the 16-pixel ones below, on a task-bar grey.
convert -background '#c0c0c0' "${large[@]}" -gravity center -extent 36x36 +append "$out/row32.png"
convert -background '#c0c0c0' "${small[@]}" -gravity center -extent 36x20 +append "$out/row16.png"
convert "$out/row32.png" "$out/row16.png" -append "$out/sheet.png"
convert "$out/sheet.png" -scale 400% "$out/sheet-x4.png"
rm "$out/row32.png" "$out/row16.png"
