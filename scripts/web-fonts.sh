#!/usr/bin/env bash
# The Noto faces for the page: Noto Sans and Noto Naskh Arabic whole, the Japanese, Korean and Simplified
# Chinese faces of Noto Sans CJK cut down to the characters of the given text files.
#
#   web-fonts.sh OUTDIR TEXTFILE...
set -euo pipefail

out="$1"
shift
core=/usr/share/fonts/truetype/noto
cjk=/usr/share/fonts/opentype/noto
mkdir -p "$out"
texts="$out/texts.txt"
cat "$@" >"$texts"
for weight in Regular Bold; do
    cp "$core/NotoSans-$weight.ttf" "$core/NotoNaskhArabic-$weight.ttf" "$out/"
    # The faces of the collection in the order fontconfig lists them: JP, KR, SC.
    index=0
    for language in jp kr sc; do
        hb-subset --face-index="$index" --text-file="$texts" \
            --output-file="$out/NotoSansCJK$language-$weight.otf" "$cjk/NotoSansCJK-$weight.ttc"
        index=$((index + 1))
    done
done
rm "$texts"
