#!/usr/bin/env bash
# The pictures and sounds for the page: the generated assets without the application icons (the page
# has its own copies), every PNG turned into a palette PNG where that is smaller and looks the same,
# then into a lossless WebP of those pixels where that is smaller still, every WAV into Ogg Vorbis.
# The first screen needs none of the knife pictures: they go to LATER, which the page fetches once the
# game runs, and OUTDIR keeps only their first bytes, from which the game reads their sizes until the
# pictures arrive.
#
#   web-assets.sh ASSETS OUTDIR LATER
set -euo pipefail

assets="$1" out="$2" later="$3"
jobs="${KNIFECASE_JOBS:-$(nproc)}"
rm -rf "$out" "$later"
mkdir -p "$out" "$later"
cp -r "$assets/." "$out/"
rm -rf "$out/Icons" "$out/.stamp"
# Exit status 98/99 means "kept the original" (larger or below the quality): not a failure.
find "$out" -name '*.png' -print0 |
    xargs -0 -P "$jobs" -n 16 sh -c \
        'pngquant --quality=70-95 --speed 3 --skip-if-larger --strip --force --ext .png "$@"; s=$?; [ $s -eq 0 ] || [ $s -eq 98 ] || [ $s -eq 99 ]' pngquant
# -exact keeps the colour under clear pixels, which a scaled picture blends at its edges.
find "$out" -name '*.png' -print0 |
    xargs -0 -P "$jobs" -n 8 sh -c 'for png; do
        webp="${png%.png}.webp"
        cwebp -quiet -lossless -exact -z 6 "$png" -o "$webp"
        if [ "$(stat -c %s "$webp")" -lt "$(stat -c %s "$png")" ]; then rm "$png"; else rm "$webp"; fi
    done' webp
find "$out" -name '*.wav' -print0 |
    xargs -0 -P "$jobs" -n 4 sh -c 'for wav; do
        ogg="${wav%.wav}.ogg"
        oggenc -Q -q 3 "$wav" -o "$ogg"
        if [ "$(stat -c %s "$ogg")" -lt "$(stat -c %s "$wav")" ]; then rm "$wav"; else rm "$ogg"; fi
    done' ogg

# A PNG's signature and IHDR chunk (33 bytes) hold its size, a WebP's first 30 bytes.
mkdir -p "$later/Sprites"
for file in "$out"/Sprites/*; do
    header=33
    [ "${file##*.}" = webp ] && header=30
    mv "$file" "$later/Sprites/"
    head -c "$header" "$later/Sprites/${file##*/}" >"$file"
done
