#!/usr/bin/env bash
# The pictures and sounds for the page: the generated assets without the application icons (the page
# has its own copies), every PNG turned into a palette PNG where that is smaller and looks the same.
#
#   web-assets.sh ASSETS OUTDIR
set -euo pipefail

assets="$1" out="$2"
rm -rf "$out"
mkdir -p "$out"
cp -r "$assets/." "$out/"
rm -rf "$out/Icons" "$out/.stamp"
# Exit status 98/99 means "kept the original" (larger or below the quality): not a failure.
find "$out" -name '*.png' -print0 |
    xargs -0 -P "${KNIFECASE_JOBS:-$(nproc)}" -n 16 sh -c \
        'pngquant --quality=70-95 --speed 3 --skip-if-larger --strip --force --ext .png "$@"; s=$?; [ $s -eq 0 ] || [ $s -eq 98 ] || [ $s -eq 99 ]' pngquant
