#!/usr/bin/env bash
# The Noto faces for the page, cut down to the characters of the given text files: Noto Sans and Noto
# Naskh Arabic keep besides their whole Latin, Greek, Cyrillic and Arabic letters for the names players
# type; the Japanese, Korean and Simplified Chinese faces of Noto Sans CJK keep only the texts' own.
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
    hb-subset --text-file="$texts" --unicodes="20-7E,A0-24F,370-3FF,400-52F,1E00-1EFF,2000-206F,20A0-20CF" \
        --output-file="$out/NotoSans-$weight.ttf" "$core/NotoSans-$weight.ttf"
    hb-subset --text-file="$texts" --unicodes="20-7E,A0-FF,600-6FF,750-77F,FB50-FDFF,FE70-FEFF" \
        --output-file="$out/NotoNaskhArabic-$weight.ttf" "$core/NotoNaskhArabic-$weight.ttf"
    # The faces of the collection in the order fontconfig lists them: JP, KR, SC.
    index=0
    for language in jp kr sc; do
        hb-subset --face-index="$index" --text-file="$texts" \
            --output-file="$out/NotoSansCJK$language-$weight.otf" "$cjk/NotoSansCJK-$weight.ttc"
        index=$((index + 1))
    done
done
rm "$texts"
